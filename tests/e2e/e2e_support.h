// What the end-to-end tests share: the real `brevan` binary run as a person
// or a scheduled job would run it, small SQLite shops whose rows the test
// states, and looks at folders and files before and after a run.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// For strace's -E, in every run of brevan under strace: LeakSanitizer
// cannot work in a process that strace traces (it ends the program with a
// fatal error), so a sanitizer build's brevan leaves its leak check to the
// runs without strace. Without the sanitizers the setting does nothing.
inline const char* const kNoLeakCheckUnderStrace = "ASAN_OPTIONS=detect_leaks=0";

// A socket listening on a free loopback port, for the tests that stand a
// server of their own in for the shop's: the descriptor (-1 when none could
// be had) and the port it took.
int ListenOnLoopback(int& port);

struct BrevanRun {
  int status = -1;  // exit status; 128 + signal when killed by one
  std::string out;
  std::string err;
};

// A program run in the background without a display, its stdout and
// stderr kept, for the tests that act while it runs: `argv[0]` is found as
// a shell would find it; `environment` entries are added to this process's.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& folder,
               const std::vector<std::string>& environment);
  ~ChildProcess();  // a child still running is killed
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return m_pid; }
  bool Running();
  void Signal(int signo);
  // Waits for the end; a child still running after `timeoutSeconds` is
  // killed and reported with status -2.
  BrevanRun Wait(int timeoutSeconds);

 private:
  std::string m_logs;
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_ended = false;
};

// Runs `brevan` with the arguments (each passed as one argv entry, no
// shell) in `folder`, without a display, with the extra environment
// entries ("TZ=Europe/Moscow") added. Waits at most `timeoutSeconds`; a run
// that takes longer is killed and reported with status -2.
BrevanRun RunBrevan(const std::vector<std::string>& arguments, const std::string& folder,
                    const std::vector<std::string>& environment = {}, int timeoutSeconds = 120);

// A SQLite shop at `path`: the shop program's schema, then the statements.
// false with the library's message.
bool MakeSQLiteShop(const std::string& path, const std::vector<std::string>& rows, std::string* error);

// Runs statements on an existing SQLite file; false with the message.
bool ExecSQLite(const std::string& path, const std::string& script, std::string* error);

// The names in a folder (without "." and ".."), hidden ones included.
std::set<std::string> FolderNames(const std::string& folder);

// Every file of a folder with its bytes, for "nothing changed" checks.
std::map<std::string, std::string> FolderBytes(const std::string& folder);

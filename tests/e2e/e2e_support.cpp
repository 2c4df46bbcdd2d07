/*
 * Runs programs for the end-to-end tests and prepares and inspects the files they work on.
 * ChildProcess starts a program with its output going to two files in a private temporary folder;
 * Wait polls through Running until the child ends or time runs out, then turns the wait status and
 * those files into a BrevanRun. RunBrevan does both in one call. The remaining functions stand
 * alone: SQLite scripts, folder contents and a loopback listener.
 */
#include "tests/e2e/e2e_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/fixtures/shop_fixture.h"
#include "tests/common/temp_folder.h"

extern char** environ;

// When the log folder or the fork fails, m_pid stays -1 and Wait reports status -1. A child that
// cannot open its logs or enter the folder exits with 126, one that cannot start the program with
// 127.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& folder,
                           const std::vector<std::string>& environment) {
  char pattern[] = "/tmp/brevan-child-XXXXXX";
  if (!mkdtemp(pattern)) return;
  m_logs = pattern;
  std::string outPath = m_logs + "/out", errPath = m_logs + "/err";
  // Everything the child needs is made before fork.
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  // These pointers refer into args, which must not change from here until exec.
  for (std::string& a : args) argp.push_back(&a[0]);
  argp.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0) continue;
    env.push_back(*e);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  // If this process has other threads, one may hold the allocator's lock at the fork, so the child
  // should not allocate before exec.
  m_pid = fork();
  if (m_pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    // execvp takes no environment argument; it passes on environ.
    environ = envp.data();
    execvp(argp[0], argp.data());
    // Unlike exit, _exit neither runs the exit handlers inherited from the test nor flushes its
    // copied stdio buffers.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  // Once a child has been reaped its pid may belong to another process, hence the check of
  // m_ended.
  if (m_pid > 0 && !m_ended) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (!m_logs.empty()) {
    unlink((m_logs + "/out").c_str());
    unlink((m_logs + "/err").c_str());
    rmdir(m_logs.c_str());
  }
}

bool ChildProcess::Running() {
  if (m_pid <= 0 || m_ended) return false;
  // With WNOHANG the result is 0 while the child runs. A child can be reaped only once, so its
  // status and end are remembered for later calls.
  if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
  return !m_ended;
}

void ChildProcess::Signal(int signo) {
  if (m_pid > 0) kill(m_pid, signo);
}

BrevanRun ChildProcess::Wait(int timeoutSeconds) {
  BrevanRun run;
  if (m_pid <= 0) return run;
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (Running()) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole seconds are compared: with a limit of 120 the kill comes when the difference reaches
    // 121, after between 120 and 121 seconds.
    if (now.tv_sec - start.tv_sec > timeoutSeconds) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &m_status, 0);
      m_ended = true;
      run.status = -2;
      break;
    }
    usleep(2 * 1000);
  }
  // An exit with 1 gives 1; a death by SIGKILL, signal 9, gives 128 + 9 = 137.
  if (run.status != -2)
    run.status = WIFEXITED(m_status) ? WEXITSTATUS(m_status) : WIFSIGNALED(m_status) ? 128 + WTERMSIG(m_status) : -1;
  run.out = TempFolder::ReadFile(m_logs + "/out");
  run.err = TempFolder::ReadFile(m_logs + "/err");
  return run;
}

BrevanRun RunBrevan(const std::vector<std::string>& arguments, const std::string& folder,
                    const std::vector<std::string>& environment, int timeoutSeconds) {
  std::vector<std::string> argv = {BREVAN_EXECUTABLE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildProcess child(argv, folder, environment);
  return child.Wait(timeoutSeconds);
}

bool ExecSQLite(const std::string& path, const std::string& script, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    // SQLite usually supplies a handle even when opening fails; it carries the message and must
    // still be closed.
    if (error) *error = db ? sqlite3_errmsg(db) : "cannot open " + path;
    sqlite3_close(db);
    return false;
  }
  char* message = nullptr;
  bool ok = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
  // The text is copied before sqlite3_free releases it.
  if (!ok && error) *error = message ? message : "sqlite3_exec failed";
  sqlite3_free(message);
  sqlite3_close(db);
  return ok;
}

bool MakeSQLiteShop(const std::string& path, const std::vector<std::string>& rows, std::string* error) {
  return CreateSQLiteShop(path, rows, error);
}

std::set<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names = TempFolder::Entries(folder);
  return std::set<std::string>(names.begin(), names.end());
}

std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : FolderNames(folder)) files[name] = TempFolder::ReadFile(folder + "/" + name);
  return files;
}

int ListenOnLoopback(int& port) {
  port = 0;
  // SOCK_CLOEXEC keeps programs started by the tests from inheriting the listener and holding the
  // port open.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding to port 0 lets the system choose a free port; getsockname then tells which one.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return -1;
  }
  port = ntohs(address.sin_port);
  return listener;
}

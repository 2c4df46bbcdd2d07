#include "app/export_watchdog.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "db/database_activity.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the run has to reach its next progress notice after a signal
// before the watching thread ends it.
const std::chrono::milliseconds kSignalGrace(1000);
const int kPollMilliseconds = 50;

// Lock-free, so that the handler may set it and the thread read it.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets it");
int g_wake[2] = {-1, -1};  // the handler writes a byte, the thread reads it
std::atomic<int> g_timeout{0};
// Who ends the command: nobody yet, the run itself (from its save on, or
// once it settles its result), or the watching thread. Taken once.
enum EndedBy { kNobodyYet, kTheRun, kTheWatcher };
std::atomic<int> g_endedBy{kNobodyYet};

void OnSignal(int signo) {
  // One exchange: a SIGTERM that comes inside the handler of a SIGINT (or
  // on another thread) is the second signal, never a second first one.
  int none = 0;
  if (!g_signal.compare_exchange_strong(none, signo)) {
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signo, &byDefault, nullptr);
    raise(signo);
    return;
  }
  const int saved = errno;
  const char byte = 1;
  (void)!write(g_wake[1], &byte, 1);
  errno = saved;
}

// Ends the process from the watching thread: the run holds nothing that
// must be undone before the save, and nothing of it is at the output path.
[[noreturn]] void EndNow(const std::string& message, int status) {
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  _exit(status);
}

// The watching thread takes the ending; false when the run has it.
bool TakeEnd() {
  int nobody = kNobodyYet;
  return g_endedBy.compare_exchange_strong(nobody, kTheWatcher);
}

// The run takes the ending. When the watching thread has it already, the
// process is ending from there: the run goes no further (nothing of it may
// reach the output path) and waits for that.
void RunTakesEnd() {
  int nobody = kNobodyYet;
  if (g_endedBy.compare_exchange_strong(nobody, kTheRun) || nobody == kTheRun) return;
  for (;;) pause();
}

void Watch() {
  unsigned long answers = DatabaseAnswerCount();
  std::string server;
  Clock::time_point lastAnswer = Clock::now();
  Clock::time_point signalled{};
  for (;;) {
    pollfd wake = {g_wake[0], POLLIN, 0};
    if (poll(&wake, 1, kPollMilliseconds) > 0) {
      char bytes[16];
      (void)!read(g_wake[0], bytes, sizeof bytes);
    }
    const Clock::time_point now = Clock::now();
    if (g_signal) {
      if (signalled == Clock::time_point{}) signalled = now;
      if (now - signalled >= kSignalGrace && TakeEnd()) EndNow("brevan export: прервано\n", 128 + g_signal);
      continue;
    }
    // The clock starts anew with every answer and with every server the run
    // turns to; it runs only while a server is in use.
    const unsigned long count = DatabaseAnswerCount();
    const std::string current = DatabaseServerName();
    if (count != answers || current != server || current.empty()) {
      answers = count;
      server = current;
      lastAnswer = now;
      continue;
    }
    const int timeout = g_timeout.load();
    if (timeout > 0 && now - lastAnswer >= std::chrono::seconds(timeout) && TakeEnd()) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%d", timeout);
      EndNow("brevan export: сервер базы данных " + server + " не отвечает уже " + seconds +
                 " с (--timeout), выгрузка прервана\n",
             1);
    }
  }
}

bool g_installed = false;

void InstallHandlers() {
  if (g_installed) return;
  g_installed = true;
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// `brevan export` takes its signals from before the libraries' own
// initialisers, which take most of the start (tens of milliseconds): a
// signal then is the command's too. The C library hands an executable's
// pre-initialisers the command line.
void InstallHandlersForExport(int argc, char** argv, char** /*environment*/) {
  if (argc >= 2 && argv && argv[1] && std::strcmp(argv[1], "export") == 0) InstallHandlers();
}

__attribute__((section(".preinit_array"), used)) void (*g_installHandlersEarly)(int, char**, char**) =
    InstallHandlersForExport;

}  // namespace

namespace ExportWatchdog {

void Start() {
  InstallHandlers();
  static bool watching = false;
  if (watching) return;
  watching = true;
  // A thread that cannot start (a limit on threads, no memory for its
  // stack) leaves the run its own checks at every progress notice.
  try {
    std::thread(Watch).detach();
  } catch (const std::system_error&) {
  }
}

int Signal() { return g_signal; }

void SetTimeout(int seconds) { g_timeout = seconds; }

void EnterSave() { RunTakesEnd(); }

void Finish() { RunTakesEnd(); }

}  // namespace ExportWatchdog

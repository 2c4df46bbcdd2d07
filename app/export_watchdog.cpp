#include "app/export_watchdog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "db/database_activity.h"
#include "platform/win32/console_control.h"
#include "platform/win32/events.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/process.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the run has to reach its next progress notice after a signal
// before the watching thread ends it.
const std::chrono::milliseconds kSignalGrace(1000);
const int kPollMilliseconds = 50;

// The exit status of the first request to stop, or 0. Lock-free, so that
// the console control handler may set it and the thread read it.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a console control handler sets it");
HANDLE g_wake = nullptr;  // the handler sets it, the thread waits for it
std::atomic<int> g_timeout{0};
// Who ends the command: nobody yet, the run itself (from its save on, or
// once it settles its result), or the watching thread. Taken once.
enum EndedBy { kNobodyYet, kTheRun, kTheWatcher };
std::atomic<int> g_endedBy{kNobodyYet};
// Asks the watching thread to end (Stop).
std::atomic<bool> g_stopping{false};
// The watching thread while it runs; never destroyed unjoined.
std::thread* g_watcher = nullptr;

// Takes the first request to stop; a second one is left to the system,
// which ends the process as it does by default.
BOOL OnConsoleEvent(DWORD ctrlType) {
  // One exchange: a SIGTERM that comes inside the handler of a SIGINT (or
  // on another thread) is the second signal, never a second first one.
  int none = 0;
  if (!g_signal.compare_exchange_strong(none, ExitStatusOfConsoleEvent(ctrlType))) return FALSE;
  if (g_wake) SetEvent(g_wake);
  return TRUE;
}

// Ends the process from the watching thread: the run holds nothing that
// must be undone before the save, and nothing of it is at the output path.
[[noreturn]] void EndNow(const std::string& message, int status) {
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::abort();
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
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Just before a save puts its file in place: a signal that has come ends
// the process here, the output path as it was; otherwise the run takes the
// ending, and the save completes whatever comes after.
void BeforePutInPlace() {
  if (const int status = ExportWatchdog::Signal()) {
    if (TakeEnd()) EndNow("brevan export: прервано\n", status);
  }
  RunTakesEnd();
}

void Watch() {
  unsigned long answers = DatabaseAnswerCount();
  std::string server;
  Clock::time_point lastAnswer = Clock::now();
  Clock::time_point signalled{};
  for (;;) {
    if (!g_wake || WaitForSingleObject(g_wake, kPollMilliseconds) == WAIT_FAILED)
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    if (g_stopping.load()) return;
    const Clock::time_point now = Clock::now();
    if (g_signal) {
      if (signalled == Clock::time_point{}) signalled = now;
      if (now - signalled >= kSignalGrace && TakeEnd()) EndNow("brevan export: прервано\n", g_signal);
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
  // Without the event the thread looks every kPollMilliseconds all the same.
  g_wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace

// `brevan export` takes its requests to stop from before the libraries' own
// initialisers, which take most of the start (tens of milliseconds): a
// signal then is the command's too.
void OnEarliestStart(int argc, char** argv) {
  if (argc >= 2 && argv && argv[1] && std::strcmp(argv[1], "export") == 0) InstallHandlers();
}

namespace ExportWatchdog {

// Threads: the watching thread is made here, the only one of the command
// besides the run's own (and those the run makes: the workbook writer's
// deflate workers, a Firebird cursor's read-ahead, each joined by its
// owner). It reads atomics, the wake event and the database's activity
// (db/database_activity.h), and may end the process; it holds no lock the
// run takes. It is joined, not detached: it reads the server's name, a
// string that the destructors at exit destroy, so it must be gone before
// main returns (Stop).
void Start() {
  InstallHandlers();
  SetBeforePutInPlace(BeforePutInPlace);
  static bool watching = false;
  if (watching) return;
  watching = true;
  // A thread that cannot start (a limit on threads, no memory for its
  // stack) leaves the run its own checks at every progress notice.
  try {
    g_watcher = new std::thread(Watch);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

void Stop() {
  if (!g_watcher) return;
  g_stopping.store(true);
  if (g_wake) SetEvent(g_wake);
  // A thread that has begun to end the process does not come back: the
  // process ends while this waits.
  g_watcher->join();
  delete g_watcher;
  g_watcher = nullptr;
}

int Signal() {
  TakeThisThreadsConsoleEvents();
  return g_signal;
}

void SetTimeout(int seconds) { g_timeout = seconds; }

void Finish() { RunTakesEnd(); }

}  // namespace ExportWatchdog

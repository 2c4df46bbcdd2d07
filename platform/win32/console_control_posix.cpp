#include "platform/win32/console_control.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>

#include "platform/win32/lasterror.h"

// Defined by the program when it needs it.
void OnEarliestStart(int argc, char** argv) __attribute__((weak));

// The handlers run on a thread of their own, as on Windows. SIGINT and
// SIGTERM are kept out of every other thread: the first thread blocks them
// when the first handler is added (at the earliest start, before any other
// thread exists), every thread made afterwards inherits that, and one
// thread waits for them. So a signal sent to the process is taken at once
// even while every other thread is held in a call it cannot leave (a
// network or FUSE file system that stopped answering): the kernel hands it
// to the one thread that takes it. Where that thread cannot be had, the
// signal handler takes them on whatever thread they land, as before.

namespace {

const int kMaxHandlers = 8;
// Lock-free, so that the signal handler may read them.
std::atomic<PHANDLER_ROUTINE> g_handlers[kMaxHandlers];
static_assert(std::atomic<PHANDLER_ROUTINE>::is_always_lock_free, "the signal handler reads them");
std::atomic<bool> g_installed{false};
// Inside the earliest start no thread may be made yet (the libraries are
// not initialised): the signals are only blocked then, and the waiting
// thread starts with this file's own initialisation.
bool g_inEarliestStart = false;
bool g_blockedEarly = false;
std::atomic<bool> g_waiting{false};

sigset_t ControlSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// The handlers, the one added last first; false when none takes it.
bool Dispatch(int signo) {
  const DWORD type = signo == SIGINT ? CTRL_C_EVENT : CTRL_CLOSE_EVENT;
  for (int i = kMaxHandlers - 1; i >= 0; --i) {
    PHANDLER_ROUTINE handler = g_handlers[i].load();
    if (handler && handler(type)) return true;
  }
  return false;
}

// What the signal does by default, on a thread that keeps it out: the
// process ends by it at once.
void EndByDefault(int signo) {
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signo, &byDefault, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signo);
  raise(signo);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
}

void OnSignal(int signo) {
  const int saved = errno;
  if (!Dispatch(signo)) {
    // Nobody took it: what the signal does by default, once this handler
    // returns (the signal stays blocked until then).
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signo, &byDefault, nullptr);
    raise(signo);
  }
  errno = saved;
}

void* WaitForSignals(void*) {
  const sigset_t set = ControlSignals();
  for (;;) {
    int signo = sigwaitinfo(&set, nullptr);
    if (signo > 0 && !Dispatch(signo)) EndByDefault(signo);
  }
  return nullptr;
}

// Keeps the signals out of the calling thread (and of every thread it
// makes from now on) and starts the thread that waits for them; where no
// thread can be had, the calling thread takes them again.
void StartWaiting() {
  if (g_waiting.load()) return;
  const sigset_t set = ControlSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, WaitForSignals, nullptr) == 0) {
    pthread_detach(thread);
    g_waiting = true;
    return;
  }
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void InstallSignalHandlers() {
  if (g_installed.exchange(true)) return;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  if (g_inEarliestStart) {
    const sigset_t set = ControlSignals();
    g_blockedEarly = pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
  } else {
    StartWaiting();
  }
}

void CallEarliestStart(int argc, char** argv, char** /*environment*/) {
  g_inEarliestStart = true;
  if (OnEarliestStart) OnEarliestStart(argc, argv);
  g_inEarliestStart = false;
}

__attribute__((section(".preinit_array"), used)) void (*g_earliestStart)(int, char**, char**) = CallEarliestStart;

// After the earliest start, before main: the waiting thread for the
// handlers added then.
struct WaitingAfterEarliestStart {
  WaitingAfterEarliestStart() {
    if (g_blockedEarly) StartWaiting();
  }
} g_waitingAfterEarliestStart;

}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {

  if (!handler) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!add) {
    for (int i = kMaxHandlers - 1; i >= 0; --i) {
      PHANDLER_ROUTINE expected = handler;
      if (g_handlers[i].compare_exchange_strong(expected, nullptr)) return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The first free place above every handler in use, so that the one added
  // last is asked first.
  int top = kMaxHandlers;
  while (top > 0 && !g_handlers[top - 1].load()) --top;
  if (top == kMaxHandlers) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  g_handlers[top] = handler;
  InstallSignalHandlers();
  return TRUE;
}

int ExitStatusOfConsoleEvent(DWORD ctrlType) {
  return 128 + (ctrlType == CTRL_C_EVENT || ctrlType == CTRL_BREAK_EVENT ? SIGINT : SIGTERM);
}

void TakeThisThreadsConsoleEvents() {
  if (!g_waiting.load()) return;
  const sigset_t set = ControlSignals();
  const struct timespec now = {0, 0};
  for (int signo; (signo = sigtimedwait(&set, nullptr, &now)) > 0;)
    if (!Dispatch(signo)) EndByDefault(signo);
}

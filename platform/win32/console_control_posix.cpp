#include "platform/win32/console_control.h"

#include <signal.h>

#include <atomic>
#include <cerrno>

#include "platform/win32/lasterror.h"

// Defined by the program when it needs it.
void OnEarliestStart(int argc, char** argv) __attribute__((weak));

namespace {

const int kMaxHandlers = 8;
// Lock-free, so that the signal handler may read them.
std::atomic<PHANDLER_ROUTINE> g_handlers[kMaxHandlers];
static_assert(std::atomic<PHANDLER_ROUTINE>::is_always_lock_free, "the signal handler reads them");
std::atomic<bool> g_installed{false};

void OnSignal(int signo) {
  const DWORD type = signo == SIGINT ? CTRL_C_EVENT : CTRL_CLOSE_EVENT;
  const int saved = errno;
  for (int i = kMaxHandlers - 1; i >= 0; --i) {
    PHANDLER_ROUTINE handler = g_handlers[i].load();
    if (handler && handler(type)) {
      errno = saved;
      return;
    }
  }
  // Nobody took it: what the signal does by default, once this handler
  // returns (the signal stays blocked until then).
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signo, &byDefault, nullptr);
  raise(signo);
  errno = saved;
}

void InstallSignalHandlers() {
  if (g_installed.exchange(true)) return;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void CallEarliestStart(int argc, char** argv, char** /*environment*/) {
  if (OnEarliestStart) OnEarliestStart(argc, argv);
}

__attribute__((section(".preinit_array"), used)) void (*g_earliestStart)(int, char**, char**) = CallEarliestStart;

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

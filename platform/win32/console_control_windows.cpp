// Console control on Windows: the system's own SetConsoleCtrlHandler, on a
// thread of the system's, handing the program's handlers the event as it
// comes (Ctrl+C, Ctrl+Break, the console closed, log-off, shut-down).
#include <atomic>

#include "platform/win32/console_control.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/windows_calls.h"

namespace {

const int kMaxHandlers = 8;
std::atomic<PHANDLER_ROUTINE> g_handlers[kMaxHandlers];
std::atomic<bool> g_installed{false};

bool OnEvent(uint32_t type) {
  for (int i = kMaxHandlers - 1; i >= 0; --i) {
    PHANDLER_ROUTINE handler = g_handlers[i].load();
    if (handler && handler(type)) return true;
  }
  return false;
}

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
  int top = kMaxHandlers;
  while (top > 0 && !g_handlers[top - 1].load()) --top;
  if (top == kMaxHandlers) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  g_handlers[top] = handler;
  if (!g_installed.exchange(true)) wincall::OnConsoleControl(OnEvent);
  return TRUE;
}

int ExitStatusOfConsoleEvent(DWORD ctrlType) {
  // As a shell reports SIGINT and SIGTERM on Linux, so that scripts read
  // the same status on both systems.
  return ctrlType == CTRL_C_EVENT || ctrlType == CTRL_BREAK_EVENT ? 130 : 143;
}

// Events come to a thread of their own here: none wait on another one.
void TakeThisThreadsConsoleEvents() {}

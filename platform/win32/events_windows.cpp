// Events on Windows: the system's own auto-reset events.
#include "platform/win32/events.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/windows_calls.h"

HANDLE CreateEventA(LPVOID /*securityAttributes*/, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (manualReset || name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  uint32_t error = 0;
  HANDLE event = wincall::CreateAutoResetEvent(initialState != FALSE, &error);
  if (!event) SetLastError(error);
  return event;
}

// The call below reports only success or failure, so any failure becomes ERROR_INVALID_HANDLE.
BOOL SetEvent(HANDLE event) {
  if (wincall::SetEventHandle(event)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  uint32_t error = 0;
  // 0 means the handle was signaled and 1 that the time ran out; any other result counts as a
  // failed wait, and only then is `error` passed on as the last error.
  switch (wincall::WaitHandle(handle, milliseconds, &error)) {
    case 0: return WAIT_OBJECT_0;
    case 1: return WAIT_TIMEOUT;
    default: SetLastError(error); return WAIT_FAILED;
  }
}

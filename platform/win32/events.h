// Events, as Win32 has them: a flag that one thread sets (a console control
// handler among them) and another waits for. Only auto-reset events here:
// a wait that sees the event set clears it again. CloseHandle (file_io.h)
// ends one.
#pragma once

#include "platform/win32/types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// A new unnamed event; manual reset is refused (ERROR_NOT_SUPPORTED).
// Null with the last error on failure.
HANDLE CreateEventA(LPVOID securityAttributes, BOOL manualReset, BOOL initialState, LPCSTR name);

// Sets the event. Safe inside a console control handler.
BOOL SetEvent(HANDLE event);

// Waits until the event is set (WAIT_OBJECT_0, the event cleared again) or
// the time has passed (WAIT_TIMEOUT); WAIT_FAILED with the last error.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

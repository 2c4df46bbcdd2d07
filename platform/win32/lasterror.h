// The calling thread's last-error value, as Win32 keeps it.
#pragma once

#include "platform/win32/types.h"

void SetLastError(DWORD error);
DWORD GetLastError();

// The Win32 error code that stands for a C library errno value.
DWORD Win32ErrorFromErrno(int err);

// The system's description of a Win32 error code, as FormatMessage gives
// it, without the line break at the end.
const char* SystemErrorText(DWORD error);

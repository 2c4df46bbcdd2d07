// The calling thread's last-error value, as Win32 keeps it.
#pragma once

#include "platform/win32/types.h"

void SetLastError(DWORD error);
DWORD GetLastError();

// The Win32 error code that stands for a C library errno value.
DWORD Win32ErrorFromErrno(int err);

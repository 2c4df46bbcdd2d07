// The process's environment and current folder, as Win32 gives them.
#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// Copies the variable's value with its terminator and returns its length
// without it. When the buffer is too small, returns the size it needs
// (terminator included) and copies nothing. 0 with ERROR_ENVVAR_NOT_FOUND
// when the variable is not set.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);

// Copies the current folder with its terminator and returns its length
// without it; when the buffer is too small, the size it needs. 0 with the
// last error when it cannot be had (it was removed, or a folder above it
// cannot be read).
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

// The value of an environment variable; empty when it is not set (an empty
// value reads the same).
CString GetEnvironmentText(LPCSTR name);

// The current folder; empty when it cannot be had.
CString GetCurrentFolder();

// `path` as an absolute path: a relative one is taken from the current
// folder, joined as it is ("." and ".." are not resolved, links are not
// followed). A path that cannot be made absolute comes back as it is.
CString AbsolutePathOf(const CString& path);

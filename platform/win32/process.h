// The process itself: how the system reports failures to it, and ending it
// at once.
#pragma once

#include "platform/win32/types.h"

// Makes the system hand failures to the call that meets them instead of
// ending the process without a word, as Win32's SetErrorMode does for its
// error boxes: here a write to a closed pipe or beyond the file-size limit
// fails with its error (SIGPIPE and SIGXFSZ are ignored), and a standard
// handle (0, 1, 2) that was closed gets the null device, opened for
// reading only, so that no file opened later becomes stdout and a write to
// it still fails. TRUE when every part took effect.
BOOL SetProcessErrorMode();

// The process's own handle.
HANDLE GetCurrentProcess();

// Ends the process at once with the exit code: no handler, destructor or
// buffered output runs. Only the process's own handle is taken (FALSE with
// ERROR_ACCESS_DENIED otherwise); for it the call does not return.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

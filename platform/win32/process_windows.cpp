// The process on Windows: no error boxes of the system, and the real
// TerminateProcess.
#include "platform/win32/lasterror.h"
#include "platform/win32/process.h"
#include "platform/win32/windows_calls.h"

namespace {
// The pseudo handle that Windows gives for the process itself.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}  // namespace

BOOL SetProcessErrorMode() {
  // A closed standard handle stays closed on Windows: the C library's
  // write to it fails, and a file opened later never takes its place.
  return wincall::SetQuietErrorMode() ? TRUE : FALSE;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  if (process != kCurrentProcess) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  wincall::TerminateSelf(exitCode);
}

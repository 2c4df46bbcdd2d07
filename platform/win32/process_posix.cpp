#include "platform/win32/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/lasterror.h"

namespace {
// As Windows gives it: a pseudo handle that every call takes for the
// process itself.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}  // namespace

BOOL SetProcessErrorMode() {
  bool ok = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one.
    int taken = open("/dev/null", O_RDONLY);
    if (taken < 0) ok = false;
    if (taken >= 0 && taken != fd) close(taken);
  }
  ok = signal(SIGPIPE, SIG_IGN) != SIG_ERR && ok;
  ok = signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ok;
  return ok ? TRUE : FALSE;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  if (process != kCurrentProcess) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  _exit(static_cast<int>(exitCode));
}

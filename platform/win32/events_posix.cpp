#include "platform/win32/events.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/win32/lasterror.h"

// An event is an eventfd, so that CloseHandle ends it as it ends a file and
// a signal handler may set it (write is async-signal-safe).
namespace {
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }
int DescriptorOf(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }
}  // namespace

HANDLE CreateEventA(LPVOID /*securityAttributes*/, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (manualReset || name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  int fd = eventfd(initialState ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
  // An event made before program entry has taken the closed standard
  // descriptors (SetProcessErrorMode, process.h) may come as one of them: it
  // moves above them, so that a write to a closed stdout still fails as
  // such instead of setting the event.
  if (fd >= 0 && fd <= 2) {
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    fd = high;
  }
  if (fd < 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return nullptr;
  }
  return HandleOf(fd);
}

BOOL SetEvent(HANDLE event) {
  const int saved = errno;
  const uint64_t one = 1;
  ssize_t n;
  do n = write(DescriptorOf(event), &one, sizeof one);
  while (n < 0 && errno == EINTR);
  // A counter at its limit is set all the same.
  const bool set = n == sizeof one || (n < 0 && errno == EAGAIN);
  errno = saved;
  if (!set) SetLastError(ERROR_INVALID_HANDLE);
  return set ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const int fd = DescriptorOf(handle);
  pollfd wait = {fd, POLLIN, 0};
  const int timeout =
      milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds > 0x7fffffffu ? 0x7fffffffu : milliseconds);
  for (;;) {
    int ready = poll(&wait, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;  // the time starts again: a signal is rare here
    if (ready < 0 || (ready > 0 && !(wait.revents & POLLIN))) {
      SetLastError(ready < 0 ? Win32ErrorFromErrno(errno) : ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (ready == 0) return WAIT_TIMEOUT;
    uint64_t count;
    // Another waiter may have cleared it first: wait on.
    if (read(fd, &count, sizeof count) == sizeof count) return WAIT_OBJECT_0;
    if (errno != EAGAIN && errno != EINTR) {
      SetLastError(Win32ErrorFromErrno(errno));
      return WAIT_FAILED;
    }
  }
}

/*
 * Tallies each umask call in an atomic, then makes the raw system call, as calling umask would
 * recurse.
 */
#include "tests/win32/umask_watch.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<long> g_calls{0};
}

long UmaskCalls() { return g_calls.load(); }

extern "C" mode_t umask(mode_t mask) noexcept {
  g_calls.fetch_add(1);
  return static_cast<mode_t>(syscall(SYS_umask, mask));
}

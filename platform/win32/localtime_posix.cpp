/*
 * Wraps the C library's localtime_r, mktime and time, and applies one range check to the moment
 * going in or coming out of a conversion.
 */
#include "platform/win32/localtime.h"

#include <cerrno>
#include <cstring>

namespace {
bool InRange(__time64_t t) { return t >= 0 && t <= kMaxTime64; }
}  // namespace

int _localtime64_s(struct tm* out, const __time64_t* t) {
  if (!out) return EINVAL;
  if (!t || !InRange(*t)) {
    std::memset(out, 0xff, sizeof *out);
    return EINVAL;
  }
  time_t value = static_cast<time_t>(*t);
  if (!localtime_r(&value, out)) {
    std::memset(out, 0xff, sizeof *out);
    return EINVAL;
  }
  return 0;
}

struct tm* _localtime64(const __time64_t* t) {
  static thread_local struct tm buffer;
  // A null t is refused by this call too, so it needs no check here.
  if (_localtime64_s(&buffer, t) != 0) {
    errno = EINVAL;
    return nullptr;
  }
  return &buffer;
}

__time64_t _mktime64(struct tm* fields) {
  if (!fields) return -1;
  // mktime rewrites its argument, so it gets a copy: a refused result leaves the caller's fields
  // unchanged.
  struct tm copy = *fields;
  errno = 0;
  time_t result = mktime(&copy);
  if (result == static_cast<time_t>(-1) && errno != 0) return -1;
  if (!InRange(static_cast<__time64_t>(result))) return -1;
  *fields = copy;
  return static_cast<__time64_t>(result);
}

__time64_t _time64(__time64_t* out) {
  __time64_t now = static_cast<__time64_t>(time(nullptr));
  if (out) *out = now;
  return now;
}

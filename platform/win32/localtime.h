// 64-bit local time with the Windows run-time library's range: moments
// before 1970-01-01 00:00:00 UTC or after 3000-12-31 23:59:59 UTC are
// refused. The time zone is the process's (TZ).
#pragma once

#include <ctime>
#include <cstdint>

typedef int64_t __time64_t;

// The Windows C library has functions of these names, which take TZ in a
// syntax of its own; ours link under names of their own on both systems.
#define _localtime64 BrevanLocalTime64
#define _localtime64_s BrevanLocalTime64S
#define _mktime64 BrevanMakeTime64
#define _time64 BrevanTime64

// Last moment the conversions accept: 3000-12-31 23:59:59 UTC.
constexpr __time64_t kMaxTime64 = 32535215999LL;

// Local calendar fields of t, in a per-thread buffer; null when t is out of
// range.
struct tm* _localtime64(const __time64_t* t);
// The same into a caller's buffer: 0 on success, EINVAL when out of range
// (the buffer is then filled with -1 in every field, as Windows does).
int _localtime64_s(struct tm* out, const __time64_t* t);
// Seconds since 1970 for local calendar fields (tm_isdst < 0: let the
// conversion decide). Normalises the fields as mktime does. -1 when the
// result is out of range.
__time64_t _mktime64(struct tm* fields);
// The current time.
__time64_t _time64(__time64_t* out);

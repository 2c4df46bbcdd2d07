// Local time from the system's time zone (windows_calls_time_windows.cpp),
// with the Windows run-time library's range. TZ is not read: the Windows C
// library would take it in a syntax of its own.
#include <cerrno>
#include <cstring>

#include "platform/win32/localtime.h"
#include "platform/win32/windows_calls.h"

namespace {

bool InRange(__time64_t t) { return t >= 0 && t <= kMaxTime64; }

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

int DayOfYear(int y, int m, int d) { return static_cast<int>(DaysFromCivil(y, m, d) - DaysFromCivil(y, 1, 1)); }

}  // namespace

int _localtime64_s(struct tm* out, const __time64_t* t) {
  if (!out) return EINVAL;
  wincall::Fields f;
  if (!t || !InRange(*t) || !wincall::LocalFieldsOf(*t, &f)) {
    std::memset(out, 0xff, sizeof *out);
    return EINVAL;
  }
  std::memset(out, 0, sizeof *out);
  out->tm_year = f.year - 1900;
  out->tm_mon = f.month - 1;
  out->tm_mday = f.day;
  out->tm_hour = f.hour;
  out->tm_min = f.minute;
  out->tm_sec = f.second;
  out->tm_wday = f.weekday;
  out->tm_yday = DayOfYear(f.year, f.month, f.day);
  out->tm_isdst = f.daylight ? 1 : 0;
  return 0;
}

struct tm* _localtime64(const __time64_t* t) {
  static thread_local struct tm buffer;
  if (_localtime64_s(&buffer, t) != 0) {
    errno = EINVAL;
    return nullptr;
  }
  return &buffer;
}

__time64_t _mktime64(struct tm* fields) {
  if (!fields) return -1;
  // The fields normalised as mktime does (a 32nd of January is the first of
  // February), then read as the local time they name.
  int64_t month = fields->tm_mon;
  int64_t year = fields->tm_year + 1900LL + (month >= 0 ? month / 12 : (month - 11) / 12);
  month = ((month % 12) + 12) % 12;
  int64_t seconds = (DaysFromCivil(year, month + 1, 1) + fields->tm_mday - 1) * 86400LL + fields->tm_hour * 3600LL +
                    fields->tm_min * 60LL + fields->tm_sec;
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t rest = seconds - days * 86400;
  wincall::Fields local;
  CivilFromDays(days, &local.year, &local.month, &local.day);
  if (local.year < 1601 || local.year > 30827) return -1;
  local.hour = static_cast<int>(rest / 3600);
  local.minute = static_cast<int>(rest / 60 % 60);
  local.second = static_cast<int>(rest % 60);
  local.weekday = 0;
  local.daylight = false;
  int64_t utc = 0;
  if (!wincall::UtcOfLocalFields(local, &utc) || !InRange(utc)) return -1;
  __time64_t result = utc;
  if (_localtime64_s(fields, &result) != 0) return -1;
  return result;
}

__time64_t _time64(__time64_t* out) {
  __time64_t now = wincall::Now();
  if (out) *out = now;
  return now;
}

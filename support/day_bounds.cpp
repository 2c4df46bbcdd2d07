#include "support/day_bounds.h"

#include <ctime>

#include "platform/win32/comerror.h"

namespace {
__time64_t LocalDayAt(__time64_t t, int hour, int minute, int second) {
  struct tm fields;
  if (_localtime64_s(&fields, &t) != 0) _com_issue_error(E_FAIL);
  struct tm bound = {};
  bound.tm_year = fields.tm_year;
  bound.tm_mon = fields.tm_mon;
  bound.tm_mday = fields.tm_mday;
  bound.tm_hour = hour;
  bound.tm_min = minute;
  bound.tm_sec = second;
  bound.tm_isdst = -1;
  __time64_t result = _mktime64(&bound);
  if (result == -1) _com_issue_error(E_INVALIDARG);
  return result;
}
}  // namespace

__time64_t StartOfDay(__time64_t t) { return LocalDayAt(t, 0, 0, 0); }

__time64_t EndOfDay(__time64_t t) { return LocalDayAt(t, 23, 59, 59); }

CString DateToText(__time64_t t) {
  struct tm fields;
  if (_localtime64_s(&fields, &t) != 0) _com_issue_error(E_INVALIDARG);
  char text[64];
  size_t n = strftime(text, sizeof text, "%d.%m.%Y", &fields);
  return n == 0 ? CString() : CString(text, static_cast<int>(n));
}

/*
 * Turns local calendar fields into a count of seconds and back, through _mktime64 and
 * _localtime64_s. The getters share Field, which converts the moment anew at each call, and
 * GetCurrentTime prefers the override to the system clock.
 */
#include "platform/win32/ctime.h"

namespace {
bool g_hasOverride = false;
__time64_t g_override = 0;
}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  struct tm fields = {};
  // struct tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = dst;
  m_time = _mktime64(&fields);
}

int CTime::Field(int tm::*field, int offset) const {
  struct tm fields;
  // Returned without the offset, so a failed GetYear gives 0, not 1900.
  if (_localtime64_s(&fields, &m_time) != 0) return 0;
  return fields.*field + offset;
}

int CTime::GetYear() const { return Field(&tm::tm_year, 1900); }
int CTime::GetMonth() const { return Field(&tm::tm_mon, 1); }
int CTime::GetDay() const { return Field(&tm::tm_mday, 0); }
int CTime::GetHour() const { return Field(&tm::tm_hour, 0); }
int CTime::GetMinute() const { return Field(&tm::tm_min, 0); }
int CTime::GetSecond() const { return Field(&tm::tm_sec, 0); }

CTime CTime::GetCurrentTime() { return CTime(g_hasOverride ? g_override : _time64(nullptr)); }

void SetCurrentTimeOverride(const __time64_t* now) {
  g_hasOverride = now != nullptr;
  g_override = now ? *now : 0;
}

#include "support/day_bounds.h"

#include <ctime>

#include "platform/win32/comerror.h"

namespace {

// A local calendar day.
struct Day {
  int year;   // since 1900, as in struct tm
  int month;  // 0 to 11
  int day;    // 1 to 31
};

Day LocalDay(const struct tm& fields) { return {fields.tm_year, fields.tm_mon, fields.tm_mday}; }

// The local day of t; E_FAIL when t has none.
Day LocalDayOf(__time64_t t) {
  struct tm fields;
  if (_localtime64_s(&fields, &t) != 0) _com_issue_error(E_FAIL);
  return LocalDay(fields);
}

// The clock of t: hour, minute and second.
bool ClockReads(__time64_t t, int hour, int minute, int second) {
  struct tm fields;
  return _localtime64_s(&fields, &t) == 0 && fields.tm_hour == hour && fields.tm_min == minute &&
         fields.tm_sec == second;
}

// The moment that calendar fields name when read as UTC: calendar
// arithmetic (the Gregorian calendar counted back and forth from 1970), so
// neither the zone nor the C library's range plays a part. Fields outside
// their range carry over, as with mktime.
__time64_t UtcMomentOf(const struct tm& fields) {
  long long year = 1900LL + fields.tm_year + fields.tm_mon / 12;
  int month = fields.tm_mon % 12;  // 0 to 11
  if (month < 0) {
    month += 12;
    --year;
  }
  // Days from 1970-01-01 to the first of the month, with the years counted
  // from March so that the leap day ends a year.
  const long long y = month < 2 ? year - 1 : year;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  const long long dayOfYear = (153LL * (month < 2 ? month + 10 : month - 2) + 2) / 5;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long long days = era * 146097 + dayOfEra - 719468 + (fields.tm_mday - 1);
  return static_cast<__time64_t>(days * 86400 + fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec);
}

// How far the local clock is ahead of UTC at t, in seconds.
__time64_t OffsetAt(__time64_t t) {
  struct tm fields;
  if (_localtime64_s(&fields, &t) != 0) _com_issue_error(E_FAIL);
  return UtcMomentOf(fields) - t;
}

// The first moment after `from` whose offset is not `offset`, when the
// offset changes at most once up to `to`; `to` when that is the first.
__time64_t NextChange(__time64_t from, __time64_t to, __time64_t offset) {
  while (to - from > 1) {
    __time64_t middle = from + (to - from) / 2;
    if (OffsetAt(middle) == offset)
      from = middle;
    else
      to = middle;
  }
  return to;
}

// The first moment from 0 to kMaxTime64 whose local date is `day` or later;
// kMaxTime64 + 1 when there is none.
//
// Not the conversion of the day's 00:00:00: where the clocks go back from
// 01:00 to 00:00 (Havana) that picks the second midnight and leaves the
// first hour of the day in no day at all; where they go forward from 00:00
// the day has no 00:00; and where they went back from 00:01 (St. John's
// until 2011) the date itself went back, to the day before, for an hour.
// So the window of four days around the day's midnight read as UTC (no
// zone's offset reaches a day away from it) is walked by the stretches of
// one offset, found hour by hour: within a stretch the local clock runs
// with UTC, and the day begins where it reads the day's midnight.
__time64_t FirstMomentFrom(Day day) {
  struct tm midnight = {};
  midnight.tm_year = day.year;
  midnight.tm_mon = day.month;
  midnight.tm_mday = day.day;
  const __time64_t utcMidnight = UtcMomentOf(midnight);
  const __time64_t first = utcMidnight - 2 * 86400 < 0 ? 0 : utcMidnight - 2 * 86400;
  const __time64_t last = utcMidnight + 2 * 86400 > kMaxTime64 ? kMaxTime64 : utcMidnight + 2 * 86400;
  for (__time64_t stretch = first; stretch <= last;) {
    const __time64_t offset = OffsetAt(stretch);
    // The stretch ends at the first moment of another offset, or past `last`.
    __time64_t end = last + 1;
    for (__time64_t known = stretch; known < last;) {
      const __time64_t probe = known + 3600 < last ? known + 3600 : last;
      if (OffsetAt(probe) != offset) {
        end = NextChange(known, probe, offset);
        break;
      }
      known = probe;
    }
    const __time64_t reads = utcMidnight - offset;  // where this offset reads the day's midnight
    const __time64_t start = reads > stretch ? reads : stretch;
    if (start < end) return start;
    stretch = end;
  }
  return kMaxTime64 + 1;
}

}  // namespace

// Throws E_INVALIDARG when the day began before 1970.
__time64_t StartOfDay(__time64_t t) {
  __time64_t start = FirstMomentFrom(LocalDayOf(t));
  if (start == 0 && !ClockReads(0, 0, 0, 0)) _com_issue_error(E_INVALIDARG);
  return start;
}

// The moment before the next day's first. Throws E_INVALIDARG when the day
// ends past the range.
__time64_t EndOfDay(__time64_t t) {
  Day next = LocalDayOf(t);
  ++next.day;
  __time64_t nextStart = FirstMomentFrom(next);
  if (nextStart > kMaxTime64) {
    if (!ClockReads(kMaxTime64, 23, 59, 59)) _com_issue_error(E_INVALIDARG);
    return kMaxTime64;
  }
  return nextStart - 1;
}

CString DateToText(__time64_t t) {
  struct tm fields;
  if (_localtime64_s(&fields, &t) != 0) _com_issue_error(E_INVALIDARG);
  char text[64];
  size_t n = strftime(text, sizeof text, "%d.%m.%Y", &fields);
  return n == 0 ? CString() : CString(text, static_cast<int>(n));
}

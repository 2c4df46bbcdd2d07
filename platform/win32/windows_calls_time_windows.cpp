// Local time from the system's time-zone rules (the zone of each year, as
// Windows keeps it); TZ plays no part.
#include <windows.h>

#include "platform/win32/windows_calls.h"

namespace wincall {

namespace {

// 100-nanosecond intervals from 1601 to 1970.
const int64_t kEpochIntervals = 116444736000000000LL;

FILETIME FileTimeOf(int64_t utc) {
  uint64_t intervals = static_cast<uint64_t>(utc * 10000000LL + kEpochIntervals);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(intervals & 0xffffffffu);
  ft.dwHighDateTime = static_cast<DWORD>(intervals >> 32);
  return ft;
}

int64_t SecondsOf(const FILETIME& ft) {
  uint64_t intervals = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (static_cast<int64_t>(intervals) - kEpochIntervals) / 10000000LL;
}

bool ZoneOfYear(int year, DYNAMIC_TIME_ZONE_INFORMATION* dynamic, TIME_ZONE_INFORMATION* zone) {
  if (GetDynamicTimeZoneInformation(dynamic) == TIME_ZONE_ID_INVALID) return false;
  // The rules of that year where the system keeps a history of them.
  if (GetTimeZoneInformationForYear(static_cast<USHORT>(year), dynamic, zone)) return true;
  return GetTimeZoneInformation(zone) != TIME_ZONE_ID_INVALID;
}

}  // namespace

bool LocalFieldsOf(int64_t utc, Fields* fields) {
  FILETIME ft = FileTimeOf(utc);
  SYSTEMTIME universal, local;
  if (!FileTimeToSystemTime(&ft, &universal)) return false;
  DYNAMIC_TIME_ZONE_INFORMATION dynamic;
  TIME_ZONE_INFORMATION zone;
  if (!ZoneOfYear(universal.wYear, &dynamic, &zone)) return false;
  if (!SystemTimeToTzSpecificLocalTime(&zone, &universal, &local)) return false;
  // A local time whose difference from UTC is the zone's daylight bias.
  FILETIME localFt;
  if (!SystemTimeToFileTime(&local, &localFt)) return false;
  int64_t offsetMinutes = (SecondsOf(localFt) - utc) / 60;
  fields->year = local.wYear;
  fields->month = local.wMonth;
  fields->day = local.wDay;
  fields->hour = local.wHour;
  fields->minute = local.wMinute;
  fields->second = local.wSecond;
  fields->weekday = local.wDayOfWeek;
  fields->daylight = zone.DaylightDate.wMonth != 0 && offsetMinutes == -(zone.Bias + zone.DaylightBias) &&
                     zone.DaylightBias != zone.StandardBias;
  return true;
}

bool UtcOfLocalFields(const Fields& fields, int64_t* utc) {
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(fields.year);
  local.wMonth = static_cast<WORD>(fields.month);
  local.wDay = static_cast<WORD>(fields.day);
  local.wHour = static_cast<WORD>(fields.hour);
  local.wMinute = static_cast<WORD>(fields.minute);
  local.wSecond = static_cast<WORD>(fields.second);
  DYNAMIC_TIME_ZONE_INFORMATION dynamic;
  TIME_ZONE_INFORMATION zone;
  if (!ZoneOfYear(fields.year, &dynamic, &zone)) return false;
  SYSTEMTIME universal;
  if (!TzSpecificLocalTimeToSystemTime(&zone, &local, &universal)) return false;
  FILETIME ft;
  if (!SystemTimeToFileTime(&universal, &ft)) return false;
  *utc = SecondsOf(ft);
  return true;
}

int64_t Now() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return SecondsOf(ft);
}

}  // namespace wincall

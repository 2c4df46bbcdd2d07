// Local time from the system's time-zone rules (the zone of each year, as
// Windows keeps it); TZ plays no part.
#include <windows.h>

#include <map>
#include <mutex>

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

// The zone's rules of a year, as the system keeps them (its history where it
// has one). They come from the registry, which is slow to read for every
// date of a report, so each year's are read once per run.
bool ZoneOfYear(int year, TIME_ZONE_INFORMATION* zone) {
  static std::mutex lock;
  static std::map<int, TIME_ZONE_INFORMATION> years;
  std::lock_guard<std::mutex> hold(lock);
  auto known = years.find(year);
  if (known != years.end()) {
    *zone = known->second;
    return true;
  }
  DYNAMIC_TIME_ZONE_INFORMATION dynamic;
  if (GetDynamicTimeZoneInformation(&dynamic) == TIME_ZONE_ID_INVALID) return false;
  if (!GetTimeZoneInformationForYear(static_cast<USHORT>(year), &dynamic, zone) &&
      GetTimeZoneInformation(zone) == TIME_ZONE_ID_INVALID)
    return false;
  years[year] = *zone;
  return true;
}

}  // namespace

bool LocalFieldsOf(int64_t utc, Fields* fields) {
  FILETIME ft = FileTimeOf(utc);
  SYSTEMTIME universal, local;
  if (!FileTimeToSystemTime(&ft, &universal)) return false;
  TIME_ZONE_INFORMATION zone;
  if (!ZoneOfYear(universal.wYear, &zone)) return false;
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
  TIME_ZONE_INFORMATION zone;
  if (!ZoneOfYear(fields.year, &zone)) return false;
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

// CTime: the framework's moment, a 64-bit count of seconds since 1970 UTC,
// with its local calendar fields.
#pragma once

#include "platform/win32/localtime.h"
#include "platform/win32/types.h"

class CTime {
 public:
  CTime() = default;
  CTime(__time64_t time) : m_time(time) {}  // NOLINT: implicit as in MFC
  // Local date and clock; daylight saving as `dst` says (-1: let the
  // conversion decide). A date the conversion refuses gives the moment -1.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

  __time64_t GetTime() const { return m_time; }
  // Local calendar fields; 0 when the moment has no local date.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;

  // The current moment: the system clock, or the moment that tests fixed
  // with SetCurrentTimeOverride.
  static CTime GetCurrentTime();

  friend bool operator==(const CTime& a, const CTime& b) { return a.m_time == b.m_time; }
  friend bool operator!=(const CTime& a, const CTime& b) { return a.m_time != b.m_time; }

 private:
  int Field(int tm::*field, int offset) const;
  __time64_t m_time = 0;
};

// Fixes "now" for every later CTime::GetCurrentTime (null: the system clock
// again). For tests that need a known today.
void SetCurrentTimeOverride(const __time64_t* now);

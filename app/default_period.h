// Periods of the local calendar: the one the main dialog offers when none
// is stored, and the named periods and months of `brevan export`.
#pragma once

#include <string>

#include "platform/win32/localtime.h"

// The calendar quarter before the one that holds `now`, each bound at local
// 00:00:00 of its day (daylight saving decided by the conversion).
void PreviousQuarter(__time64_t now, __time64_t* firstDay, __time64_t* lastDay);

// A day of the calendar.
struct CalendarDay {
  int year = 0, month = 0, day = 0;  // month 1 to 12
};

// The named period relative to the local date of `now`: previous-month,
// current-month, previous-quarter, current-quarter, previous-year,
// current-year. False for another name.
bool NamedPeriod(const std::string& name, __time64_t now, CalendarDay* first, CalendarDay* last);
// The names NamedPeriod takes, ", " between them.
extern const char kNamedPeriods[];

// The first and last day of a month.
void MonthDays(int year, int month, CalendarDay* first, CalendarDay* last);

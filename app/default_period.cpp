/*
 * Works out calendar periods as first and last days. NamedPeriod turns the local date into a year,
 * a starting month and a length, and Months resolves them across year ends. PreviousQuarter uses
 * the same path and converts both days to local midnights, so its end is the start of the last
 * day, not its close.
 */
#include "app/default_period.h"

#include "platform/ui/date_fields.h"
#include "platform/win32/ctime.h"

const char kNamedPeriods[] =
    "previous-month, current-month, previous-quarter, current-quarter, previous-year, current-year";

namespace {

// The months from `firstMonth` (counted from January of `year`, so 0 is
// December of the year before) for `count` months.
void Months(int year, int firstMonth, int count, CalendarDay* first, CalendarDay* last) {
  // Counting months from year 0 makes year borders plain division. In February 2024 the previous
  // quarter has firstMonth = 1 - 3 = -2: start is 24285, which is October 2023, and end is 24287,
  // December 2023.
  int start = year * 12 + firstMonth - 1;  // months since year 0
  int end = start + count - 1;
  CalendarDay ignored;
  MonthDays(start / 12, start % 12 + 1, first, &ignored);
  MonthDays(end / 12, end % 12 + 1, &ignored, last);
}

}  // namespace

void MonthDays(int year, int month, CalendarDay* first, CalendarDay* last) {
  *first = CalendarDay{year, month, 1};
  *last = CalendarDay{year, month, DaysInMonth(year, month)};
}

bool NamedPeriod(const std::string& name, __time64_t now, CalendarDay* first, CalendarDay* last) {
  CTime today(now);
  int year = today.GetYear(), month = today.GetMonth();
  // Integer division drops to the quarter's first month: August gives 7 / 3 * 3 + 1 = 7.
  int quarterStart = (month - 1) / 3 * 3 + 1;
  if (name == "current-month") Months(year, month, 1, first, last);
  else if (name == "previous-month") Months(year, month - 1, 1, first, last);
  else if (name == "current-quarter") Months(year, quarterStart, 3, first, last);
  else if (name == "previous-quarter") Months(year, quarterStart - 3, 3, first, last);
  else if (name == "current-year") Months(year, 1, 12, first, last);
  else if (name == "previous-year") Months(year - 1, 1, 12, first, last);
  else return false;
  return true;
}

// The dialog's default period is the export's previous-quarter.
void PreviousQuarter(__time64_t now, __time64_t* firstDay, __time64_t* lastDay) {
  CalendarDay first, last;
  NamedPeriod("previous-quarter", now, &first, &last);
  *firstDay = CTime(first.year, first.month, first.day, 0, 0, 0).GetTime();
  *lastDay = CTime(last.year, last.month, last.day, 0, 0, 0).GetTime();
}

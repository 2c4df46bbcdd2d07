#include "app/default_period.h"

#include "platform/win32/ctime.h"

void PreviousQuarter(__time64_t now, __time64_t* firstDay, __time64_t* lastDay) {
  CTime today(now);
  int year = today.GetYear();
  int quarter = (today.GetMonth() - 1) / 3;  // 0 for January to March
  int firstMonth = quarter == 0 ? 10 : (quarter - 1) * 3 + 1;
  if (quarter == 0) --year;
  *firstDay = CTime(year, firstMonth, 1, 0, 0, 0).GetTime();
  // Day 0 of the month after the quarter is the quarter's last day.
  *lastDay = CTime(year, firstMonth + 3, 0, 0, 0, 0).GetTime();
}

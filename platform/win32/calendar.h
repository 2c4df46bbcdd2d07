// The Gregorian calendar's one rule for the length of a month, shared by
// the date picker and the typing of cell texts.
#pragma once

// Days in the month (1 to 12) of the year; February has 29 in a year that
// divides by 4 but not by 100, or by 400.
inline int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

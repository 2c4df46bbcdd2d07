// The named periods of `brevan export` on the local calendar, at the turns
// of months, quarters and years.
#include <gtest/gtest.h>

#include <string>

#include "app/default_period.h"
#include "platform/win32/ctime.h"

namespace {

// Zero-padded DD.MM.YYYY, ten characters for a four-digit year, so the 16-byte buffer has room;
// the expected periods in the table are spelled the same way.
std::string Text(const CalendarDay& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day, d.month, d.year);
  return text;
}

TEST(CalendarPeriodTest, NamedPeriodsFollowTheLocalDateOfToday) {
  struct Case {
    int year, month, day;  // today
    const char* name;
    const char* period;
  };
  // Both ends of a period are inclusive. For 30.09.2024 the current quarter is July to September,
  // so the previous one runs 01.04 to 30.06; February ends on 29 in 2024 and on 28 in 2023.
  const Case cases[] = {
      {2024, 1, 15, "previous-month", "01.12.2023–31.12.2023"},
      {2024, 3, 1, "previous-month", "01.02.2024–29.02.2024"},
      {2023, 3, 31, "previous-month", "01.02.2023–28.02.2023"},
      {2024, 12, 31, "current-month", "01.12.2024–31.12.2024"},
      {2024, 2, 10, "current-month", "01.02.2024–29.02.2024"},
      {2024, 1, 1, "previous-quarter", "01.10.2023–31.12.2023"},
      {2024, 4, 1, "previous-quarter", "01.01.2024–31.03.2024"},
      {2024, 9, 30, "previous-quarter", "01.04.2024–30.06.2024"},
      {2024, 12, 31, "previous-quarter", "01.07.2024–30.09.2024"},
      {2024, 3, 31, "current-quarter", "01.01.2024–31.03.2024"},
      {2024, 11, 5, "current-quarter", "01.10.2024–31.12.2024"},
      {2024, 1, 1, "previous-year", "01.01.2023–31.12.2023"},
      {2024, 12, 31, "current-year", "01.01.2024–31.12.2024"},
  };
  for (const Case& c : cases) {
    CalendarDay first, last;
    // CTime takes local fields, and noon stays clear of midnight, where a clock change could move
    // the day. A refused name ends the test here, before its days are compared.
    ASSERT_TRUE(NamedPeriod(c.name, CTime(c.year, c.month, c.day, 12, 0, 0).GetTime(), &first, &last)) << c.name;
    EXPECT_EQ(Text(first) + "–" + Text(last), c.period) << c.name << " on " << c.day << "." << c.month << "." << c.year;
  }
  CalendarDay first, last;
  // An unknown name must be refused, not replaced by some default period.
  EXPECT_FALSE(NamedPeriod("last-week", CTime(2024, 1, 1, 12, 0, 0).GetTime(), &first, &last));
}

}  // namespace

/*
 * Checks the conversions between seconds since 1970 and local calendar time at the edges of their
 * range. The tests set the time zone themselves, as the results depend on it.
 */
#include "platform/win32/localtime.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/common/time_zone.h"

TEST(LocalTime, RangeIsFrom1970ToTheEndOfYear3000) {
  TimeZoneGuard utc("UTC");
  struct Case {
    __time64_t t;
    bool ok;
  } cases[] = {{-1, false}, {0, true}, {kMaxTime64, true}, {kMaxTime64 + 1, false}, {-86400LL * 365, false}};
  for (const Case& c : cases) {
    struct tm fields;
    EXPECT_EQ(_localtime64_s(&fields, &c.t) == 0, c.ok) << c.t;
    EXPECT_EQ(_localtime64(&c.t) != nullptr, c.ok) << c.t;
  }
  struct tm last;
  _localtime64_s(&last, &kMaxTime64);
  EXPECT_EQ(last.tm_year + 1900, 3000);
  EXPECT_EQ(last.tm_mon, 11);
  EXPECT_EQ(last.tm_mday, 31);
}

TEST(LocalTime, MakeTimeRefusesWhatLiesOutsideTheRange) {
  TimeZoneGuard moscow("Europe/Moscow");
  struct tm before1970 = {};
  before1970.tm_year = 69;
  before1970.tm_mon = 11;
  before1970.tm_mday = 31;
  before1970.tm_hour = 23;
  before1970.tm_isdst = -1;
  EXPECT_EQ(_mktime64(&before1970), -1);  // 1969-12-31 23:00 MSK is 20:00 UTC

  struct tm past3000 = {};
  past3000.tm_year = 3001 - 1900;
  // Day 2, because midnight of 1 January 3001 in Moscow is still 21:00 UTC on 31 December 3000.
  past3000.tm_mday = 2;
  past3000.tm_isdst = -1;
  EXPECT_EQ(_mktime64(&past3000), -1);

  struct tm normal = {};
  normal.tm_year = 124;
  normal.tm_mon = 1;
  normal.tm_mday = 30;  // 30 February normalises to 1 March
  normal.tm_isdst = -1;
  // February 2024 has 29 days, so day 30 is one past its end. Midnight in Moscow is 21:00 UTC of
  // the day before.
  EXPECT_EQ(_mktime64(&normal), 1709240400);
  EXPECT_EQ(normal.tm_mon, 2);
  EXPECT_EQ(normal.tm_mday, 1);
}

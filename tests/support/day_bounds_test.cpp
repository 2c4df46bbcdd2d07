#include "support/day_bounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/comerror.h"
#include "tests/common/time_zone.h"

namespace {
// Runs a test in a named time zone and restores the old one after it.
class DayBounds : public ::testing::Test {
 protected:
  void UseZone(const char* tz) { TimeZoneGuard::Use(tz); }

  static std::string Local(__time64_t t) {
    struct tm f;
    _localtime64_s(&f, &t);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &f);
    return text;
  }

  static __time64_t Utc(const std::string& text) {
    struct tm f = {};
    strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &f);
    return static_cast<__time64_t>(timegm(&f));
  }

  static std::string UtcText(__time64_t t) {
    time_t value = static_cast<time_t>(t);
    struct tm f;
    gmtime_r(&value, &f);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &f);
    return text;
  }

  static HRESULT ErrorOf(void (*call)()) {
    try {
      call();
    } catch (const _com_error& e) {
      return e.Error();
    }
    return S_OK;
  }

 private:
  TimeZoneGuard m_zone;
};
}  // namespace

TEST_F(DayBounds, BoundsOfOrdinaryAndDaylightSavingDays) {
  UseZone("Europe/Berlin");
  struct Case {
    __time64_t t;
    const char* start;
    const char* end;
    __time64_t length;  // seconds from start to end, plus one
  } cases[] = {
      {1709294400, "2024-03-01 00:00:00", "2024-03-01 23:59:59", 86400},  // 2024-03-01 13:00 CET
      {1711846800, "2024-03-31 00:00:00", "2024-03-31 23:59:59", 82800},  // clocks go forward
      {1729987200, "2024-10-27 00:00:00", "2024-10-27 23:59:59", 90000},  // clocks go back
      {1729990800, "2024-10-27 00:00:00", "2024-10-27 23:59:59", 90000},  // the repeated hour
  };
  for (const Case& c : cases) {
    __time64_t start = StartOfDay(c.t), end = EndOfDay(c.t);
    EXPECT_EQ(Local(start), c.start) << c.t;
    EXPECT_EQ(Local(end), c.end) << c.t;
    EXPECT_EQ(end - start + 1, c.length) << c.t;
  }
}

// Days whose clocks jump at or across midnight. Every bound is given in
// UTC; the day's length is in the last column.
TEST_F(DayBounds, DaysBeginWhereTheirDateBeginsAndEndBeforeTheNext) {
  const struct {
    const char* zone;
    const char* noonUtc;  // a moment of the day
    const char* start;    // UTC
    const char* end;      // UTC
    __time64_t length;
  } cases[] = {
      // Back from 01:00 CDT to 00:00 CST: the day holds both midnights.
      {"America/Havana", "2024-11-03 17:00:00", "2024-11-03 04:00:00", "2024-11-04 04:59:59", 90000},
      {"America/Havana", "2024-11-02 17:00:00", "2024-11-02 04:00:00", "2024-11-03 03:59:59", 86400},
      // Forward from 00:00 CST to 01:00 CDT: the day begins at 01:00.
      {"America/Havana", "2024-03-10 17:00:00", "2024-03-10 05:00:00", "2024-03-11 03:59:59", 82800},
      // Back from 24:00 to 23:00: the last hour comes twice, both in the day.
      {"Asia/Beirut", "2024-10-26 10:00:00", "2024-10-25 21:00:00", "2024-10-26 21:59:59", 90000},
      {"Asia/Beirut", "2024-10-27 10:00:00", "2024-10-26 22:00:00", "2024-10-27 21:59:59", 86400},
      {"Asia/Beirut", "2024-03-31 10:00:00", "2024-03-30 22:00:00", "2024-03-31 20:59:59", 82800},
      {"America/Santiago", "2024-04-06 17:00:00", "2024-04-06 03:00:00", "2024-04-07 03:59:59", 90000},
      {"America/Santiago", "2024-04-07 17:00:00", "2024-04-07 04:00:00", "2024-04-08 03:59:59", 86400},
      {"America/Santiago", "2024-09-08 17:00:00", "2024-09-08 04:00:00", "2024-09-09 02:59:59", 82800},
      // Back from 00:01 NDT to 23:01 NST: Sunday's first minute came before
      // Saturday's repeated last hour, which therefore belongs to Sunday.
      {"America/St_Johns", "2010-11-07 17:00:00", "2010-11-07 02:30:00", "2010-11-08 03:29:59", 90000},
      {"America/St_Johns", "2010-11-06 17:00:00", "2010-11-06 02:30:00", "2010-11-07 02:29:59", 86400},
      {"Europe/Berlin", "2024-10-27 12:00:00", "2024-10-26 22:00:00", "2024-10-27 22:59:59", 90000},
      {"Europe/Berlin", "2024-03-31 12:00:00", "2024-03-30 23:00:00", "2024-03-31 21:59:59", 82800},
      {"Europe/Moscow", "2024-03-05 12:00:00", "2024-03-04 21:00:00", "2024-03-05 20:59:59", 86400},
      // Moscow's last change of clocks, back to +03 from 02:00 +04.
      {"Europe/Moscow", "2014-10-26 12:00:00", "2014-10-25 20:00:00", "2014-10-26 20:59:59", 90000},
  };
  for (const auto& c : cases) {
    UseZone(c.zone);
    __time64_t t = Utc(c.noonUtc);
    __time64_t start = StartOfDay(t), end = EndOfDay(t);
    EXPECT_EQ(UtcText(start), c.start) << c.zone << " " << c.noonUtc;
    EXPECT_EQ(UtcText(end), c.end) << c.zone << " " << c.noonUtc;
    EXPECT_EQ(end - start + 1, c.length) << c.zone << " " << c.noonUtc;
  }
}

// Every day of a year, side by side: each day ends the second before the
// next begins, each bound carries its day's date, and no earlier minute
// within a day before the start carries it.
TEST_F(DayBounds, DaysOfAYearFollowEachOtherWithoutGapOrOverlap) {
  const struct {
    const char* zone;
    const char* year;
  } zones[] = {{"America/Havana", "2024"},   {"Asia/Beirut", "2024"},   {"America/Santiago", "2024"},
               {"Europe/Berlin", "2024"},    {"Europe/Moscow", "2024"}, {"America/St_Johns", "2010"},
               {"Australia/Lord_Howe", "2024"}};
  for (const auto& z : zones) {
    UseZone(z.zone);
    __time64_t t = Utc(std::string(z.year) + "-01-01 12:00:00");
    __time64_t previousEnd = EndOfDay(t - 86400);
    for (int day = 0; day < 366; ++day, t += 86400) {
      __time64_t start = StartOfDay(t), end = EndOfDay(t);
      ASSERT_EQ(start, previousEnd + 1) << z.zone << " " << Local(t);
      EXPECT_EQ(DateToText(start), DateToText(t)) << z.zone << " " << Local(t);
      EXPECT_EQ(DateToText(end), DateToText(t)) << z.zone << " " << Local(t);
      if (end - start + 1 != 86400) {
        for (__time64_t earlier = start - 60; earlier > start - 26 * 3600; earlier -= 60)
          ASSERT_NE(DateToText(earlier), DateToText(t)) << z.zone << " " << Local(t) << " at " << Local(earlier);
      }
      previousEnd = end;
    }
  }
}

TEST_F(DayBounds, DateTextIsDayMonthYear) {
  UseZone("Europe/Moscow");
  EXPECT_EQ(DateToText(1614945600), "05.03.2021");  // 2021-03-05 15:00 MSK
  EXPECT_EQ(DateToText(1704056400), "01.01.2024");  // local midnight
  EXPECT_EQ(DateToText(0), "01.01.1970");
  UseZone("UTC");
  EXPECT_EQ(DateToText(1704056400), "31.12.2023");
}

TEST_F(DayBounds, MomentsOutsideTheRangeRaiseTheirErrors) {
  UseZone("America/New_York");
  EXPECT_EQ(ErrorOf([] { StartOfDay(-1); }), E_FAIL);
  EXPECT_EQ(ErrorOf([] { EndOfDay(-86400); }), E_FAIL);
  EXPECT_EQ(ErrorOf([] { StartOfDay(kMaxTime64 + 1); }), E_FAIL);
  EXPECT_EQ(ErrorOf([] { DateToText(-1); }), E_INVALIDARG);
  // The first moment 1970-01-01 00:00 UTC is 1969-12-31 19:00 in New York:
  // a local day whose start lies before 1970 cannot be converted back.
  EXPECT_EQ(ErrorOf([] { StartOfDay(0); }), E_INVALIDARG);
  // The last day: 3000-12-31 23:59:59 New York time is past the range.
  EXPECT_EQ(ErrorOf([] { EndOfDay(kMaxTime64); }), E_INVALIDARG);
  EXPECT_EQ(ErrorOf([] { StartOfDay(kMaxTime64); }), S_OK);
}

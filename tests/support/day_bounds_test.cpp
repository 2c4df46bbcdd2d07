#include "support/day_bounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/comerror.h"

namespace {
// Runs a test in a named time zone and restores the old one after it.
class DayBounds : public ::testing::Test {
 protected:
  void UseZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  void SetUp() override {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old) m_old = old;
  }
  void TearDown() override {
    if (m_had) setenv("TZ", m_old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  static std::string Local(__time64_t t) {
    struct tm f;
    _localtime64_s(&f, &t);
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
  bool m_had = false;
  std::string m_old;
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

// Which values of TZ name a zone the machine knows: a zone file under
// TZDIR (a folder of the test here), an absolute zone file, a POSIX rule,
// UTC; and which fall through to the C library's silent UTC.
#include "platform/win32/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/common/temp_folder.h"

namespace {

class TimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TZ", "TZDIR"}) {
      const char* value = std::getenv(name);
      saved.push_back(value ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string()));
    }
    ASSERT_EQ(std::system(("mkdir -p '" + zones.Path("Europe") + "'").c_str()), 0);
    zones.Write("Europe/Moscow", "TZif");
    setenv("TZDIR", zones.path().c_str(), 1);
  }
  void TearDown() override {
    const char* names[] = {"TZ", "TZDIR"};
    for (int i = 0; i < 2; ++i) {
      if (saved[i].first) setenv(names[i], saved[i].second.c_str(), 1);
      else unsetenv(names[i]);
    }
  }

  std::vector<std::pair<bool, std::string>> saved;
  TempFolder zones;
};

TEST_F(TimeZoneTest, KnownZonesAndTheOnesThatWouldSilentlyBeUtc) {
  const std::string moscow = zones.Path("Europe/Moscow");
  struct Case {
    const char* tz;  // null: unset
    bool known;
    std::string file;  // looked for, when unknown
  } cases[] = {
      {nullptr, true, ""},
      {"", true, ""},
      {"Europe/Moscow", true, ""},
      {":Europe/Moscow", true, ""},
      {moscow.c_str(), true, ""},
      {"MSK-3", true, ""},
      {"<+03>-3", true, ""},
      {"EST5EDT,M3.2.0,M11.1.0", true, ""},
      {"UTC", true, ""},
      {"Europe/Nowhere", false, zones.Path("Europe/Nowhere")},
      {":Europe/Nowhere", false, zones.Path("Europe/Nowhere")},
      {"/nowhere/Moscow", false, "/nowhere/Moscow"},
      {"Europe", false, zones.Path("Europe")},  // a folder is no zone
      {":MSK-3", false, zones.Path("MSK-3")},   // ":" names a file only
  };
  for (const Case& c : cases) {
    if (c.tz) setenv("TZ", c.tz, 1);
    else unsetenv("TZ");
    CString zone = "untouched", file = "untouched";
    EXPECT_EQ(IsTimeZoneKnown(&zone, &file), c.known ? TRUE : FALSE) << (c.tz ? c.tz : "(unset)");
    if (!c.known) {
      EXPECT_EQ(std::string(zone.GetString()), c.tz);
      EXPECT_EQ(std::string(file.GetString()), c.file) << c.tz;
    } else {
      EXPECT_EQ(std::string(zone.GetString()), "untouched");
    }
  }
}

}  // namespace

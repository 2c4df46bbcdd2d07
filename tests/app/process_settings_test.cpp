// The process-wide settings of program entry, made under the locale of a
// Russian desktop, where the decimal separator is a comma.
#include "app/process_settings.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/com/com.h"
#include "tests/common/components.h"
#include "tests/common/locale_guard.h"

namespace {

// Proves first that the guard's locale really writes a decimal comma, then calls
// ApplyProcessSettings and checks its effects on the process: numbers are written and read with a
// point, the character set is UTF-8, and Excel's class can be found by name.
TEST(ProcessSettingsTest, RussianDesktopLocaleStillGivesPointsUtf8AndTheServer) {
  LocaleGuard russian("ru_RU.UTF-8");
  if (!russian.ok()) BREVAN_MISSING_COMPONENT("the ru_RU.UTF-8 locale is missing (locales-all)");
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 30.51);
  ASSERT_STREQ(text, "30,51") << "the Russian locale writes a comma, so the check below means something";
  // Removed beforehand, so the lookup at the end can succeed only through ApplyProcessSettings.
  UnregisterComClass(u"Excel.Application");

  EXPECT_TRUE(ApplyProcessSettings());

  std::snprintf(text, sizeof text, "%.2f", 30.51);
  EXPECT_STREQ(text, "30.51");
  // With a comma as separator, strtod would stop at the point and return 2.
  EXPECT_DOUBLE_EQ(std::strtod("2.5", nullptr), 2.5);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
}

}  // namespace

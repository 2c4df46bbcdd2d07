// The one table of written dates: each text read by every use, so that what
// the command line takes and what a paste takes are seen side by side.
#include "platform/win32/date_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a use makes of a text: "yyyy-mm-dd", or "-" for a refusal.
std::string Read(const std::string& text, unsigned uses) {
  int year = 0, month = 0, day = 0;
  if (!ParseDateText(text, uses, &year, &month, &day)) return "-";
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
  return date;
}

TEST(DateFormsTest, EachUseTakesItsFormsAndNoOther) {
  struct Case {
    const char* text;
    const char* commandLine;
    const char* paste;
    const char* pasteWithTwoDigitYears;
  };
  const Case cases[] = {
      {"2024-03-05", "2024-03-05", "2024-03-05", "2024-03-05"},
      {"05.03.2024", "2024-03-05", "2024-03-05", "2024-03-05"},
      {"2024-3-5", "-", "2024-03-05", "2024-03-05"},
      {"5.3.2024", "-", "2024-03-05", "2024-03-05"},
      {"05/03/2024", "-", "2024-03-05", "2024-03-05"},
      {"05-03-2024", "-", "2024-03-05", "2024-03-05"},
      // Two separators of one kind.
      {"05.03-2024", "-", "-", "-"},
      {"2024.03.05", "-", "-", "-"},
      {"2024/03/05", "-", "-", "-"},
      // Two-digit years: only a use that asks for them, by the window
      // 1930-2029.
      {"05.03.24", "-", "-", "2024-03-05"},
      {"5.3.29", "-", "-", "2029-03-05"},
      {"01/01/30", "-", "-", "1930-01-01"},
      {"31.12.99", "-", "-", "1999-12-31"},
      {"01.01.00", "-", "-", "2000-01-01"},
      {"24-03-05", "-", "-", "-"},
      {"05-03-24", "-", "-", "-"},
      // Dates that do not exist, in every form.
      {"2024-02-29", "2024-02-29", "2024-02-29", "2024-02-29"},
      {"2023-02-29", "-", "-", "-"},
      {"31.02.2024", "-", "-", "-"},
      {"29.02.00", "-", "-", "2000-02-29"},
      {"29.02.2100", "-", "-", "-"},
      {"00.01.2024", "-", "-", "-"},
      {"01.13.2024", "-", "-", "-"},
      {"2024-00-10", "-", "-", "-"},
      {"0000-01-01", "0000-01-01", "0000-01-01", "0000-01-01"},
      // The year's range is the caller's: a picker holds 1970 to 3000.
      {"01.01.1969", "1969-01-01", "1969-01-01", "1969-01-01"},
      {"9999-12-31", "9999-12-31", "9999-12-31", "9999-12-31"},
      // Anything else.
      {"", "-", "-", "-"},
      {" 2024-03-05", "-", "-", "-"},
      {"2024-03-05 ", "-", "-", "-"},
      {"2024-03-05T12:00", "-", "-", "-"},
      {"05.03.2024 12:00", "-", "-", "-"},
      {"005.03.2024", "-", "-", "-"},
      {"05.03.20245", "-", "-", "-"},
      {"2024-003-05", "-", "-", "-"},
      {"+2024-03-05", "-", "-", "-"},
      {"5.3", "-", "-", "-"},
      {"2024-03", "-", "-", "-"},
      {"завтра", "-", "-", "-"},
      {"２０２４-03-05", "-", "-", "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text, kCommandLineDate), c.commandLine) << "command line: " << c.text;
    EXPECT_EQ(Read(c.text, kPastedDate), c.paste) << "paste: " << c.text;
    EXPECT_EQ(Read(c.text, kPastedDate | kTwoDigitYearDate), c.pasteWithTwoDigitYears) << "two digits: " << c.text;
  }
  // The bit alone is no use.
  EXPECT_EQ(Read("05.03.24", kTwoDigitYearDate), "-");
  EXPECT_EQ(Read("05.03.24", kCommandLineDate | kTwoDigitYearDate), "-");
}

TEST(DateFormsTest, MessagesNameTheFormsAUseTakes) {
  EXPECT_EQ(DateFormsText(kCommandLineDate), "ГГГГ-ММ-ДД или ДД.ММ.ГГГГ");
  EXPECT_EQ(DateFormsText(kPastedDate), "ГГГГ-М-Д или Д.М.ГГГГ");
  EXPECT_EQ(DateFormsText(kPastedDate | kTwoDigitYearDate), "ГГГГ-М-Д или Д.М.ГГГГ или Д.М.ГГ");
}

TEST(DateFormsTest, TwoDigitYearsFallInTheWindowFrom1930To2029) {
  const struct {
    int twoDigits, year;
  } cases[] = {{0, 2000}, {24, 2024}, {29, 2029}, {30, 1930}, {99, 1999}};
  for (const auto& c : cases) EXPECT_EQ(CompleteTwoDigitYear(c.twoDigits), c.year) << c.twoDigits;
}

}  // namespace

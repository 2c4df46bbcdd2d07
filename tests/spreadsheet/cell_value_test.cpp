/*
 * Checks how ClassifyCellText decides whether a cell's text is stored as a number, a date or plain
 * text. The table pairs each text with the expected kind and, for numbers, the value and the count
 * of decimals to show; a separate test checks the parts of a date. The rule running through the
 * rows is that text becomes a number only when its value and its written form can both be kept,
 * and otherwise stays text.
 */
#include "platform/spreadsheet/cell_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace spreadsheet;

namespace {

struct ValueCase {
  const char16_t* text;
  CellValueKind kind;
  double number;
  // Counts the decimals as written, trailing zeros included: "-1234.500" has the value -1234.5 and
  // 3 decimals.
  int decimals;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  for (const char16_t* p = c.text; *p; ++p) *os << (*p < 0x80 ? static_cast<char>(*p) : '?');
}

class ClassifyCellTextTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ClassifyCellTextTest, DecidesTheCellType) {
  const ValueCase& c = GetParam();
  std::u16string text = c.text;
  CellValue value = ClassifyCellText(text.data(), text.size());
  EXPECT_EQ(c.kind, value.kind);
  // The number and decimals of Text and Date rows are fillers and are not compared.
  if (c.kind == CellValueKind::Number) {
    EXPECT_DOUBLE_EQ(c.number, value.number);
    // EXPECT_DOUBLE_EQ takes 0.0 and -0.0 as equal, so the sign needs its own check: "-0.00" must
    // give a positive zero.
    EXPECT_EQ(std::signbit(c.number), std::signbit(value.number));  // no "-0" in the file
    EXPECT_EQ(c.decimals, value.decimals);
  }
}

// The limit is 15 significant digits, counted without leading zeros and without the zeros that end
// the decimals. "12345678901234.50" has 16 digits, but dropping the last zero leaves 15, so it is
// a number. "1.0000000000000010" still has 16 after its last zero is dropped, so it stays text.
// Zeros that end a whole number do count, which makes "1000000000000000" text. Dates need
// two-digit days and months, a four-digit year from 1900 to 9999 and a day that exists: 1900 was
// not a leap year, so "29.02.1900" is text.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyCellTextTest,
    ::testing::Values(
        ValueCase{u"30.51", CellValueKind::Number, 30.51, 2},
        ValueCase{u"-1234.500", CellValueKind::Number, -1234.5, 3},
        ValueCase{u"0", CellValueKind::Number, 0, 0},
        ValueCase{u"0.05", CellValueKind::Number, 0.05, 2},
        ValueCase{u"-0.00", CellValueKind::Number, 0, 2},
        ValueCase{u"-0", CellValueKind::Number, 0, 0},
        // a number format shows at most 30 decimals
        ValueCase{u"0.000000000000000000000000000001", CellValueKind::Number, 1e-30, 30},
        ValueCase{u"0.0000000000000000000000000000001", CellValueKind::Text, 0, 0},
        ValueCase{u"123456789012345", CellValueKind::Number, 123456789012345.0, 0},
        ValueCase{u"0.000123456789012345", CellValueKind::Number, 0.000123456789012345, 18},
        // 16 significant digits would not survive as a number
        ValueCase{u"1234567890123456", CellValueKind::Text, 0, 0},
        ValueCase{u"1000000000000000", CellValueKind::Text, 0, 0},
        ValueCase{u"12345678901234.56", CellValueKind::Text, 0, 0},
        ValueCase{u"1234567890123.456", CellValueKind::Text, 0, 0},
        // zeros that end the decimals are how the number is shown, not digits
        // of its value
        ValueCase{u"12345678901234.50", CellValueKind::Number, 12345678901234.5, 2},
        ValueCase{u"2.250000000000000", CellValueKind::Number, 2.25, 15},
        ValueCase{u"-123456789012345.000", CellValueKind::Number, -123456789012345.0, 3},
        ValueCase{u"0.000000000000000", CellValueKind::Number, 0, 15},
        ValueCase{u"100.000000000000000000000000000000", CellValueKind::Number, 100, 30},
        ValueCase{u"1234567890123456.0", CellValueKind::Text, 0, 0},
        ValueCase{u"1.0000000000000010", CellValueKind::Text, 0, 0},
        // document numbers and codes with leading zeros stay text
        ValueCase{u"000123", CellValueKind::Text, 0, 0},
        ValueCase{u"00.5", CellValueKind::Text, 0, 0},
        ValueCase{u"-05", CellValueKind::Text, 0, 0},
        ValueCase{u"", CellValueKind::Text, 0, 0},
        ValueCase{u"-", CellValueKind::Text, 0, 0},
        ValueCase{u"5.", CellValueKind::Text, 0, 0},
        ValueCase{u".5", CellValueKind::Text, 0, 0},
        ValueCase{u"+5", CellValueKind::Text, 0, 0},
        ValueCase{u"1e5", CellValueKind::Text, 0, 0},
        ValueCase{u" 5", CellValueKind::Text, 0, 0},
        ValueCase{u"5 ", CellValueKind::Text, 0, 0},
        ValueCase{u"30,51", CellValueKind::Text, 0, 0},
        ValueCase{u"1.2.3", CellValueKind::Text, 0, 0},
        ValueCase{u"=1+2", CellValueKind::Text, 0, 0},
        ValueCase{u"0x10", CellValueKind::Text, 0, 0},
        ValueCase{u"inf", CellValueKind::Text, 0, 0},
        ValueCase{u"NaN", CellValueKind::Text, 0, 0},
        ValueCase{u"١٢", CellValueKind::Text, 0, 0},  // digits of another script
        ValueCase{u"15.03.2024", CellValueKind::Date, 0, 0},
        ValueCase{u"29.02.2024", CellValueKind::Date, 0, 0},
        ValueCase{u"01.01.1900", CellValueKind::Date, 0, 0},
        ValueCase{u"31.12.9999", CellValueKind::Date, 0, 0},
        ValueCase{u"29.02.2023", CellValueKind::Text, 0, 0},
        ValueCase{u"29.02.1900", CellValueKind::Text, 0, 0},
        ValueCase{u"31.04.2024", CellValueKind::Text, 0, 0},
        ValueCase{u"00.01.2024", CellValueKind::Text, 0, 0},
        ValueCase{u"01.13.2024", CellValueKind::Text, 0, 0},
        ValueCase{u"31.12.1899", CellValueKind::Text, 0, 0},
        ValueCase{u"1.03.2024", CellValueKind::Text, 0, 0},
        ValueCase{u"15.03.24", CellValueKind::Text, 0, 0},
        ValueCase{u"2024-03-15", CellValueKind::Text, 0, 0},
        ValueCase{u"15.03.2024 10:00", CellValueKind::Text, 0, 0}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return "Case" + std::to_string(info.index); });

// The table checks only the kind of a date, so the parts are compared here. A leap day shows that
// the day is not moved to 1 March, and the values 2 and 29 would expose a swapped day and month.
TEST(ClassifyCellTextDateTest, KeepsTheCalendarDate) {
  std::u16string text = u"29.02.2024";
  CellValue value = ClassifyCellText(text.data(), text.size());
  ASSERT_EQ(CellValueKind::Date, value.kind);
  EXPECT_EQ(2024, value.year);
  EXPECT_EQ(2, value.month);
  EXPECT_EQ(29, value.day);
}

}  // namespace

/*
 * Checks that ParseA1Range turns addresses such as "AB10" or "A1:N1" into a rectangle of
 * zero-based rows and columns, and refuses text that is malformed or lies outside the sheet. One
 * table feeds one parameterized test, which compares the returned flag first and the rectangle
 * only for valid rows. Small helpers build the expected rectangles and print the address when a
 * case fails.
 */
#include "platform/spreadsheet/a1_address.h"

#include <gtest/gtest.h>

#include <string>

using namespace spreadsheet;

namespace {

struct AddressCase {
  const char16_t* text;
  bool valid;
  // Both corners belong to the rectangle, so a single cell has equal first and last values. Not
  // compared when the text is invalid.
  CellRect rect;
};

std::string Utf8Of(const char16_t* text) {
  std::string s;
  // Code units outside ASCII become '?', which is enough to recognise a case in the test output.
  for (; *text; ++text) s += *text < 0x80 ? static_cast<char>(*text) : '?';
  return s;
}

void PrintTo(const AddressCase& c, std::ostream* os) { *os << '"' << Utf8Of(c.text) << '"'; }

CellRect Rect(uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow, uint32_t lastColumn) {
  CellRect r;
  r.firstRow = firstRow;
  r.firstColumn = firstColumn;
  r.lastRow = lastRow;
  r.lastColumn = lastColumn;
  return r;
}

class ParseA1RangeTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseA1RangeTest, ReadsTheAddress) {
  const AddressCase& c = GetParam();
  std::u16string text = c.text;
  CellRect rect;
  ASSERT_EQ(c.valid ? TRUE : FALSE, ParseA1Range(text.data(), text.size(), &rect));
  if (c.valid) {
    EXPECT_TRUE(c.rect == rect);
  }
}

// Letters count in base 26 with A as 1: "AB" is 1*26 + 2 = 28, so column 27 from zero, and "zz" is
// 26*26 + 26 = 702, so column 701. Corners given in reverse are put in order: "B5:A1" covers rows
// 0 to 4 and columns 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseA1RangeTest,
    ::testing::Values(
        AddressCase{u"A1", true, Rect(0, 0, 0, 0)},
        AddressCase{u"AB10", true, Rect(9, 27, 9, 27)},
        AddressCase{u"zz1", true, Rect(0, 701, 0, 701)},
        AddressCase{u"$C$3", true, Rect(2, 2, 2, 2)},
        AddressCase{u"A1:N1", true, Rect(0, 0, 0, 13)},
        AddressCase{u"B5:A1", true, Rect(0, 0, 4, 1)},
        AddressCase{u"XFD1048576", true, Rect(1048575, 16383, 1048575, 16383)},
        // outside the sheet
        AddressCase{u"XFE1", false, {}},
        AddressCase{u"A1048577", false, {}},
        AddressCase{u"A1:A1048577", false, {}},
        AddressCase{u"AAAA1", false, {}},
        AddressCase{u"A99999999", false, {}},
        // not an address
        AddressCase{u"", false, {}},
        AddressCase{u"A", false, {}},
        AddressCase{u"1", false, {}},
        AddressCase{u"A0", false, {}},
        AddressCase{u"A01", false, {}},
        AddressCase{u"A1:", false, {}},
        AddressCase{u":A1", false, {}},
        AddressCase{u"A1:B2:C3", false, {}},
        AddressCase{u"A 1", false, {}},
        AddressCase{u"A1 ", false, {}},
        AddressCase{u"Ж1", false, {}}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace

// The streaming writer against libxlsxwriter (reference_sheet_writer.h): the
// same calls, made on both, give workbooks that openpyxl reads back equal,
// cell by cell (value, type, number format, font) and width by width.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/spreadsheet/sheet_writer.h"
#include "tests/spreadsheet/reference_sheet_writer.h"
#include "tests/spreadsheet/writer_calls.h"
#include "tests/spreadsheet/server_session.h"
#include "tests/spreadsheet/workbook_reader.h"

using namespace spreadsheet;
using namespace spreadsheet_testing;

namespace {

// Makes the calls in order and stops at the first failure, with its index in the message, so a
// refused call is told apart from workbooks that differ. The template lets both writers go through
// the same code without a common base class.
template <typename Writer>
::testing::AssertionResult Write(Writer* writer, const std::vector<Call>& calls, const std::string& path) {
  HRESULT hr = writer->Create();
  if (FAILED(hr)) return ::testing::AssertionFailure() << "Create: " << hr;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (FAILED(hr = MakeCall(writer, calls[i]))) return ::testing::AssertionFailure() << "call " << i << ": " << hr;
  }
  hr = writer->SaveAs(path);
  if (FAILED(hr)) return ::testing::AssertionFailure() << "SaveAs: " << hr;
  return ::testing::AssertionSuccess();
}

// The ASSERTs leave only this function, which is enough because the test body does nothing after
// calling it. The reference is the expected side throughout.
void ExpectSameWorkbooks(const std::vector<Call>& calls) {
  CScratchFolder folder;
  std::string ours = folder.File("streamed.xlsx"), theirs = folder.File("reference.xlsx");
  CSheetWriter writer;
  CReferenceSheetWriter reference;
  ASSERT_TRUE(Write(&writer, calls, ours));
  ASSERT_TRUE(Write(&reference, calls, theirs));
  WorkbookContent a, b;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(ours, &a, &error)) << error;
  ASSERT_TRUE(ReadWorkbook(theirs, &b, &error)) << error;
  // Sizes are compared before the loops because a.cells[...] below inserts an empty entry for a
  // cell that ours lacks, which makes the map grow.
  EXPECT_EQ(b.cells.size(), a.cells.size());
  // A cell missing from ours shows up here as an empty string against the reference's content. The
  // entry this inserts has a key that b holds, so the next loop does not report it again.
  for (const auto& cell : b.cells) EXPECT_EQ(cell.second, a.cells[cell.first]) << cell.first;
  for (const auto& cell : a.cells) EXPECT_EQ(1u, b.cells.count(cell.first)) << cell.first << " only in ours";
  EXPECT_EQ(b.widths, a.widths);
}

struct ComparisonCase {
  const char* name;
  // A function and not a ready vector: the calls are built when the test runs, not while the tests
  // are being registered.
  std::vector<Call> (*calls)();
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const ComparisonCase& c, std::ostream* os) { *os << c.name; }

class WriterComparisonTest : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(WriterComparisonTest, BothWritersGiveTheSameWorkbook) {
  REQUIRE_WORKBOOK_READER();
  ExpectSameWorkbooks(GetParam().calls());
}

// The cells of the server's own tests, and a report as the export run writes
// it (header, header font, widths, rows).
std::vector<Call> TypedValues() {
  // Each text gets a row of its own in column A, so a mismatch names its text by the cell:
  // "15.03.2024", the fifth, is A5. Many stand in pairs on either side of a limit: 15 digits and
  // 16, 29.02.2024 and the impossible 31.02.2024, 28.02.1900 and 01.03.1900 around the leap day
  // that Excel wrongly counts.
  const char* texts[] = {"30.51", "-7", "123456789012345", "0.500", "15.03.2024", "000123", "1234567890123456",
                         "ООО «Ромашка»", "31.02.2024", "=SUM(A1:A2)", "  padded  ", "_x0041_ stays",
                         "😀 emoji", "01.01.1900", "28.02.1900", "01.03.1900", "180.00", "-0.00",
                         "100000000000000", "0.000000000000001", "-999999999999.999", "29.02.2024", "31.12.9999"};
  std::vector<Call> calls;
  uint32_t row = 0;
  for (const char* t : texts) calls.push_back(TextCall(row++, 0, Utf16(t)));
  return calls;
}

std::vector<Call> FontsBeforeAndAfter() {
  // Row 0 is written partly before its fonts and partly after: C1 comes later but lies inside the
  // range, D1 lies outside it. Rows 1 to 3 get their fonts while still empty, row 2 with a colour
  // on top of the underline, and some of their cells never get a text.
  return {TextCall(0, 0, u"Дата"),
          TextCall(0, 1, u"12.50"),
          FontCall(Rect(0, 0, 0, 2), FontProperty::Name, 0, "Arial"),
          FontCall(Rect(0, 0, 0, 2), FontProperty::Bold, 1),
          FontCall(Rect(0, 0, 0, 2), FontProperty::Color, 0x0000C8),
          FontCall(Rect(0, 0, 0, 2), FontProperty::Size, 12),
          FontCall(Rect(0, 1, 0, 1), FontProperty::Italic, 1),
          FontCall(Rect(0, 1, 0, 1), FontProperty::Underline, static_cast<long>(UnderlineStyle::Single)),
          FontCall(Rect(0, 0, 0, 0), FontProperty::Strikethrough, 1),
          TextCall(0, 2, u"later"),
          TextCall(0, 3, u"outside"),
          FontCall(Rect(1, 0, 3, 3), FontProperty::Underline, static_cast<long>(UnderlineStyle::DoubleAccounting)),
          FontCall(Rect(2, 0, 2, 3), FontProperty::Color, 0),
          TextCall(1, 0, u"01.02.2023"),
          TextCall(2, 1, u"7"),
          TextCall(3, 2, u""),
          TextCall(3, 3, u"x")};
}

std::vector<Call> EmptiedAndOverwrittenCells() {
  // A1 is emptied, B1 turns from a number into a text, C1 is empty from the start. In row 1 the
  // italic goes on and off again around an emptied B2, C2 is written after both, and D2 has only
  // fonts.
  return {TextCall(0, 0, u"old"), TextCall(0, 0, u""),     TextCall(0, 1, u"12.50"), TextCall(0, 1, u"text"),
          TextCall(0, 2, u""),    TextCall(1, 0, u"kept"), FontCall(Rect(1, 0, 1, 3), FontProperty::Italic, 1),
          TextCall(1, 1, u""),    FontCall(Rect(1, 0, 1, 3), FontProperty::Italic, 0), TextCall(1, 2, u"later")};
}

std::vector<Call> TextsXmlCannotHold() {
  // The literal is cut into pieces because a hex escape takes every hex digit that follows:
  // unsplit, \x01 and b would be read as \x01b.
  std::u16string text = u"a\x01" u"b\x0b" u"c\r" u"d\x1f" u"e";
  // Added as a single character, since a NUL inside the literal would end the string when it is
  // built from a pointer.
  text += u'\0';
  text += u"f\xFFFE" u"g";
  // Half of a surrogate pair on its own, which has no valid UTF-8 form.
  text += static_cast<char16_t>(0xD800);
  // The later texts are ones XML can hold but a writer may spoil: markup, a leading line feed, and
  // literal text shaped like the _xHHHH_ escapes. The last has 32767 characters, the most an Excel
  // cell takes.
  return {TextCall(0, 0, text), TextCall(1, 0, u"tab\tand\nnew line"), TextCall(2, 0, u"<a href=\"x\">&amp;</a>"),
          TextCall(3, 0, u"\n leading line feed"), TextCall(4, 0, u"_x005F_ and _xD83D_"),
          TextCall(5, 0, std::u16string(32767, u'я'))};
}

std::vector<Call> Widths() {
  // Column 0 is set twice, 8 and then 13. Columns 2 and 3 share one call, columns 1 and 4 get
  // none, and 0 and 255 are the smallest and largest widths used here. Two texts follow width
  // calls, so widths also arrive between rows.
  return {TextCall(0, 0, u"x"), WidthCall(0, 0, 8),   WidthCall(0, 0, 13),  WidthCall(2, 3, 44),
          WidthCall(5, 5, 0),   WidthCall(6, 6, 1),   WidthCall(7, 7, 255), TextCall(1, 0, u"after the widths"),
          WidthCall(8, 8, 22),  TextCall(2, 8, u"y")};
}

std::vector<Call> ExportReport() {
  std::vector<Call> calls;
  const char* header[] = {"Дата", "Номер документа", "Поставщик", "Сумма", "Количество", "Код"};
  const int widths[] = {13, 17, 44, 13, 8, 22};
  for (uint32_t c = 0; c < 6; ++c) calls.push_back(TextCall(0, c, Utf16(header[c])));
  CellRect head = Rect(0, 0, 0, 5);
  calls.push_back(FontCall(head, FontProperty::Name, 0, "Calibri"));
  calls.push_back(FontCall(head, FontProperty::Bold, 1));
  // Italic, underline and strikethrough are set to off on purpose: a property given its plain
  // value must leave the same font as in the reference.
  calls.push_back(FontCall(head, FontProperty::Italic, 0));
  calls.push_back(FontCall(head, FontProperty::Underline, static_cast<long>(UnderlineStyle::None)));
  calls.push_back(FontCall(head, FontProperty::Strikethrough, 0));
  calls.push_back(FontCall(head, FontProperty::Color, 0x0000C8));
  calls.push_back(FontCall(head, FontProperty::Size, 12));
  for (uint32_t c = 0; c < 6; ++c) calls.push_back(WidthCall(c, c, widths[c]));
  for (uint32_t r = 1; r <= 50; ++r) {
    std::string n = std::to_string(r);
    // Row 7 gives "007", "7.51" and "7": the same digits once with leading zeros, once with
    // decimals and once as a whole number.
    const std::string row[] = {"15.03.2024", "00" + n, "ООО «Ромашка " + n + "»", n + ".51", n, "4601234567890"};
    for (uint32_t c = 0; c < 6; ++c) calls.push_back(TextCall(r, c, Utf16(row[c])));
  }
  return calls;
}

// Random cells, top down, with fonts set on ranges ahead and on the row
// being written: texts (Cyrillic, leading zeros, spaces), numbers with
// decimals, dates valid and not, empty texts.
std::vector<Call> RandomCells(unsigned seed, uint32_t rows, uint32_t columns) {
  // A fixed seed makes a failing case come back on the next run.
  std::mt19937 random(seed);
  auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const char* words[] = {"Поставщик", "ООО «Вектор»", "ИП Сидоров", "Чай чёрный", "руб.", "RUB", " пробел", "№ 17"};
  std::vector<Call> calls;
  for (uint32_t r = 0; r < rows; ++r) {
    if (pick(10) == 0) {
      // The range starts at the current row or up to two rows below, never above it, and spans one
      // to four rows. It may reach two columns past the last one written.
      uint32_t first = r + pick(3), firstColumn = pick(columns);
      CellRect rect = Rect(first, firstColumn, first + pick(4), firstColumn + pick(3));
      switch (pick(5)) {
        case 0: calls.push_back(FontCall(rect, FontProperty::Bold, pick(2))); break;
        case 1: calls.push_back(FontCall(rect, FontProperty::Italic, pick(2))); break;
        case 2: calls.push_back(FontCall(rect, FontProperty::Size, 8 + pick(10))); break;
        case 3: calls.push_back(FontCall(rect, FontProperty::Color, static_cast<long>(random() & 0xFFFFFF))); break;
        default: calls.push_back(FontCall(rect, FontProperty::Name, 0, pick(2) ? "Arial" : "Times New Roman"));
      }
    }
    for (uint32_t c = 0; c < columns; ++c) {
      // A skipped cell gets no call at all, unlike the empty text of case 5, which is a call with
      // nothing in it.
      if (pick(6) == 0) continue;
      std::string text;
      switch (pick(7)) {
        case 0: text = words[pick(8)]; break;
        case 1: text = std::string(1 + pick(3), '0') + std::to_string(pick(100000)); break;
        case 2: {
          int decimals = static_cast<int>(pick(5));
          text = (pick(4) == 0 ? "-" : "") + std::to_string(pick(1000000));
          if (decimals > 0) {
            text += '.';
            for (int d = 0; d < decimals; ++d) text += static_cast<char>('0' + pick(10));
          }
          break;
        }
        case 3: {
          char date[16];
          // Day and month are drawn apart, so impossible dates such as 31.02 turn up among the
          // valid ones. Years run from 1899 to 2098, which takes in some before Excel's first
          // date.
          snprintf(date, sizeof date, "%02u.%02u.%04u", 1 + pick(31), 1 + pick(12), 1899 + pick(200));
          text = date;
          break;
        }
        // The number differs for every cell: row 2, column 3 of 8 gives 19. These texts therefore
        // do not repeat, while the bare words of case 0 do.
        case 4: text = std::string(words[pick(8)]) + " " + std::to_string(r * columns + c); break;
        case 5: text = ""; break;
        default: text = std::to_string(pick(1000));
      }
      calls.push_back(TextCall(r, c, Utf16(text)));
    }
    // Comes after the row's cells, so the bold falls on texts already written in the row still
    // being worked on.
    if (pick(8) == 0) {
      uint32_t column = pick(columns);
      calls.push_back(FontCall(Rect(r, column, r, column + pick(2)), FontProperty::Bold, 1));
    }
    if (pick(20) == 0) {
      uint32_t column = pick(columns + 2);
      calls.push_back(WidthCall(column, column + pick(2), static_cast<long>(pick(256))));
    }
  }
  return calls;
}

// Enough for several chunks of the sheet and blocks of the texts' table.
std::vector<Call> ManyRows() {
  std::vector<Call> calls;
  for (uint32_t r = 0; r < 12000; ++r) {
    std::string n = std::to_string(r);
    // Column 0 has a new text in every row, while column 3 runs through only 300 different ones,
    // so the texts' table both grows and finds old entries again.
    calls.push_back(TextCall(r, 0, Utf16("Оплата по счёту №" + n + " от 15.03.2024, поставщик ООО «Ромашка»")));
    calls.push_back(TextCall(r, 1, Utf16(n + ".25")));
    calls.push_back(TextCall(r, 2, u"15.03.2024"));
    calls.push_back(TextCall(r, 3, Utf16("0" + std::to_string(r % 300))));
    calls.push_back(TextCall(r, 4, Utf16(std::to_string(r * 7919 % 100000))));
  }
  return calls;
}

// The lambdas capture nothing, so they convert to the plain function pointer in ComparisonCase.
// The last argument turns the case's name into the test's suffix, which GoogleTest requires to be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, WriterComparisonTest,
    ::testing::Values(ComparisonCase{"TypedValues", TypedValues}, ComparisonCase{"FontsBeforeAndAfter", FontsBeforeAndAfter},
                      ComparisonCase{"EmptiedAndOverwrittenCells", EmptiedAndOverwrittenCells},
                      ComparisonCase{"TextsXmlCannotHold", TextsXmlCannotHold}, ComparisonCase{"Widths", Widths},
                      ComparisonCase{"ExportReport", ExportReport},
                      ComparisonCase{"RandomCells1", [] { return RandomCells(1, 300, 8); }},
                      ComparisonCase{"RandomCells2", [] { return RandomCells(2, 200, 14); }},
                      ComparisonCase{"ManyRows", ManyRows}),
    [](const ::testing::TestParamInfo<ComparisonCase>& info) { return std::string(info.param.name); });

}  // namespace

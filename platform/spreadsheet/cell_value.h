// How a text put into a cell's "Value" is stored, as a spreadsheet reads
// typed input, without losing anything:
// - a plain decimal number (optional minus, no leading zeros, optional point
//   followed by digits, at most 15 significant digits, zeros that end the
//   decimals not counted) is a number shown with as many decimals as the
//   text has;
// - a valid calendar date dd.mm.yyyy (years 1900 to 9999, the range a
//   workbook holds) is a date;
// - anything else, the empty text included, stays text exactly as given.
// Nothing is ever a formula.
#pragma once

#include <cstddef>
#include <cstdint>

namespace spreadsheet {

enum class CellValueKind { Text, Number, Date };

struct CellValue {
  CellValueKind kind = CellValueKind::Text;
  double number = 0;  // Number
  int decimals = 0;   // Number: digits after the point
  int year = 0;       // Date
  int month = 0;
  int day = 0;
};

// Numbers with more decimals than a number format can show stay text.
const int kMaxCellDecimals = 30;

CellValue ClassifyCellText(const char16_t* text, size_t length);

// A date's serial in the 1900 date system that workbooks store: 1 is
// 1900-01-01, and the serials count a 29th of February 1900 (60) that never
// was, so every later day is one more.
uint32_t DateSerial(int year, int month, int day);

}  // namespace spreadsheet

// The worksheet part's text around its rows: the head (the used area and
// the column widths, known only when the workbook is saved) and the tail.
// The rows between them come from row_records.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/spreadsheet/a1_address.h"

namespace spreadsheet {

// The used area of a sheet, grown row by row as rows are written out.
struct UsedArea {
  bool any = false;
  CellRect rect;
  void Extend(uint32_t row, uint32_t firstColumn, uint32_t lastColumn);
};

// Everything up to <sheetData>: the dimension of `used` (A1 for an empty
// sheet) and one <col> per column of `widths` (column -> width in
// characters).
std::string SheetPartHead(const UsedArea& used, const std::map<uint32_t, long>& widths);
// Everything after the last row.
const char* SheetPartTail();

// The stored width of a column `width` characters wide: with the padding of
// a cell in the default font, in whole pixels of its digit width, in 1/256
// of a character (13 is stored as 13.7109375).
double StoredColumnWidth(long width);

}  // namespace spreadsheet

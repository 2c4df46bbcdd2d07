// Cell and range addresses in A1 notation, as "Range" takes them: "B7",
// "A1:N1", letters in either case, each part optionally absolute ("$A$1").
// A range given corner to corner in any order covers the same rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"

namespace spreadsheet {

// A worksheet's size.
const uint32_t kSheetRows = 1048576;
const uint32_t kSheetColumns = 16384;

// Zero-based, both corners inclusive.
struct CellRect {
  uint32_t firstRow = 0;
  uint32_t firstColumn = 0;
  uint32_t lastRow = 0;
  uint32_t lastColumn = 0;

  bool Contains(uint32_t row, uint32_t column) const {
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
  }
  bool operator==(const CellRect& o) const {
    return firstRow == o.firstRow && firstColumn == o.firstColumn && lastRow == o.lastRow &&
           lastColumn == o.lastColumn;
  }
};

// FALSE for text that is no address or that lies outside the sheet.
BOOL ParseA1Range(const char16_t* text, size_t length, CellRect* rect);

}  // namespace spreadsheet

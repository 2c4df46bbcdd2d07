// Calls on a workbook writer, written down as data, for the tests that
// make the same calls on several writers or replay them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/spreadsheet/sheet_writer.h"

namespace spreadsheet_testing {

using spreadsheet::CellRect;
using spreadsheet::FontEdit;
using spreadsheet::FontProperty;

// One call on a writer.
struct Call {
  enum Kind { Text, Font, Width } kind = Text;
  uint32_t row = 0, column = 0;
  std::u16string text;
  CellRect rect;
  FontEdit edit;
  long width = 0;
};

inline Call TextCall(uint32_t row, uint32_t column, const std::u16string& text) {
  Call c;
  c.row = row;
  c.column = column;
  c.text = text;
  return c;
}

inline Call FontCall(CellRect rect, FontProperty property, long number, const std::string& name = "") {
  Call c;
  c.kind = Call::Font;
  c.rect = rect;
  c.edit.property = property;
  c.edit.number = number;
  c.edit.name = name;
  return c;
}

inline Call WidthCall(uint32_t first, uint32_t last, long width) {
  Call c;
  c.kind = Call::Width;
  c.column = first;
  c.rect.firstColumn = first;
  c.rect.lastColumn = last;
  c.width = width;
  return c;
}

inline CellRect Rect(uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow, uint32_t lastColumn) {
  return CellRect{firstRow, firstColumn, lastRow, lastColumn};
}

// Makes the call on any writer with the CSheetWriter calls.
template <typename Writer>
HRESULT MakeCall(Writer* writer, const Call& c) {
  switch (c.kind) {
    case Call::Text: return writer->WriteText(c.row, c.column, c.text.data(), c.text.size());
    case Call::Font: return writer->SetFont(c.rect, c.edit);
    case Call::Width: return writer->SetColumnWidth(c.rect.firstColumn, c.rect.lastColumn, c.width);
  }
  return E_UNEXPECTED;
}

}  // namespace spreadsheet_testing

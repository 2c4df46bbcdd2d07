// CReferenceSheetWriter: the same calls as CSheetWriter, written with
// libxlsxwriter the way that library is meant to be used: the cells are
// kept as they were last written, and at SaveAs each one is written once,
// in a format that holds its number format and the font that the font
// settings covering it give, each property from the last setting of it.
// libxlsxwriter itself makes the styles part from those formats. The tests
// write the same cells with both writers and compare what openpyxl reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/com_types.h"
#include "platform/spreadsheet/a1_address.h"
#include "platform/spreadsheet/sheet_writer.h"

struct lxw_workbook;
struct lxw_format;

class CReferenceSheetWriter {
  using FontEdit = spreadsheet::FontEdit;
  using CellRect = spreadsheet::CellRect;

 public:
  CReferenceSheetWriter() = default;
  ~CReferenceSheetWriter() = default;
  CReferenceSheetWriter(const CReferenceSheetWriter&) = delete;
  CReferenceSheetWriter& operator=(const CReferenceSheetWriter&) = delete;

  // A new, empty workbook with one worksheet.
  HRESULT Create();

  // Stores the text as a number, date or text (cell_value.h). Refuses
  // positions outside the sheet (DISP_E_BADINDEX) and texts longer than a
  // cell holds (DISP_E_OVERFLOW). An empty text empties the cell.
  HRESULT WriteText(uint32_t row, uint32_t column, const char16_t* text, size_t length);
  // Applies the setting to the cells of the range, those written already and
  // those written later.
  HRESULT SetFont(const CellRect& rect, const FontEdit& edit);
  HRESULT SetColumnWidth(uint32_t firstColumn, uint32_t lastColumn, long width);

  // Writes the workbook to a temporary file beside `path` and renames it
  // into place; E_FAIL on any failure. After the call the workbook is gone.
  HRESULT SaveAs(const std::string& path);
  // Drops the workbook without writing it.
  void Discard();

 private:
  enum class Kind { Blank, Number, Date, Text };
  struct Value {
    Kind kind = Kind::Blank;
    double number = 0;
    int decimals = 0;
    int year = 0, month = 0, day = 0;
    std::string text;  // UTF-8, as CellTextUtf8 gives it
  };
  struct FontRangeEdit {
    CellRect rect;
    FontEdit edit;
  };

  lxw_format* FormatOf(lxw_workbook* workbook, uint32_t row, uint32_t column, const Value& value,
                       std::map<std::string, lxw_format*>* formats) const;

  bool m_open = false;
  std::map<std::pair<uint32_t, uint32_t>, Value> m_cells;  // (row, column)
  std::vector<FontRangeEdit> m_edits;                       // in the order they were made
  std::map<uint32_t, long> m_columnWidths;
};

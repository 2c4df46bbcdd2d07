// CReferenceSheetWriter: the same calls as CSheetWriter, written with
// libxlsxwriter, which keeps the whole sheet and writes cells in any order.
// The tests write the same cells with both and compare what openpyxl reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/com_types.h"
#include "platform/spreadsheet/a1_address.h"
#include "platform/spreadsheet/sheet_writer.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class CReferenceSheetWriter {
  using FontEdit = spreadsheet::FontEdit;
  using CellRect = spreadsheet::CellRect;

 public:
  CReferenceSheetWriter() = default;
  ~CReferenceSheetWriter();  // an unsaved workbook is discarded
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
  struct RefFontStyle {
    std::string name;  // empty: the workbook's default font
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    uint8_t underline = 0;
    bool hasColor = false;
    uint32_t color = 0;
    long size = 0;  // 0: default size
    bool operator==(const RefFontStyle& o) const;
  };
  struct FontRangeEdit {
    CellRect rect;
    FontEdit edit;
  };
  struct FormatKey {
    int kind;   // kKindText, kKindDate or kKindNumber + decimals
    int style;  // index into m_styles
  };

  static const int kKindText = 0;
  static const int kKindDate = 1;
  static const int kKindNumber = 2;
  static const int kKinds = kKindNumber + 31;

  int StyleAt(uint32_t row, uint32_t column);
  int StyleIndex(const RefFontStyle& style);
  static void ApplyEdit(RefFontStyle* style, const FontEdit& edit);
  lxw_format* FormatFor(int kind, int style);
  FormatKey KeyOf(lxw_format* format) const;
  HRESULT EmptyCell(uint32_t row, uint32_t column, int style);
  void Reset();

  lxw_workbook* m_workbook = nullptr;
  lxw_worksheet* m_sheet = nullptr;
  std::vector<RefFontStyle> m_styles;       // [0] is the default font
  std::vector<FontRangeEdit> m_edits;    // in the order they were made
  CellRect m_editBounds;                 // covers every edit
  std::vector<lxw_format*> m_formats;    // [style * kKinds + kind], null until needed
  std::unordered_map<lxw_format*, FormatKey> m_formatKeys;
  lxw_format* m_blankFormat = nullptr;   // lets a cell be emptied
  std::map<uint32_t, long> m_columnWidths;
  std::string m_utf8;                    // conversion buffer, reused for every text
};


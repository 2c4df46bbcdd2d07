// CSheetWriter: the one worksheet of a workbook as libxlsxwriter holds it.
// Cells go straight into libxlsxwriter's worksheet as they are written (no
// cell table of our own); fonts and column widths are kept as edits because
// libxlsxwriter fixes a cell's format when the cell is written.
//
// Trap: libxlsxwriter writes and frees the whole workbook in one call, so a
// saved workbook can no longer be changed or saved again (E_UNEXPECTED).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/com_types.h"
#include "platform/spreadsheet/a1_address.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace spreadsheet {

// A cell holds at most this many characters (UTF-16 units).
const size_t kMaxCellTextLength = 32767;

enum class FontProperty { Name, Bold, Italic, Underline, Strikethrough, Color, Size };

// One font setting put on a range. Underline holds libxlsxwriter's style
// (LXW_UNDERLINE_*), Color is 0xRRGGBB.
struct FontEdit {
  FontProperty property = FontProperty::Bold;
  long number = 0;   // every property but Name
  std::string name;  // Name, UTF-8
};

class CSheetWriter {
 public:
  CSheetWriter() = default;
  ~CSheetWriter();  // an unsaved workbook is discarded
  CSheetWriter(const CSheetWriter&) = delete;
  CSheetWriter& operator=(const CSheetWriter&) = delete;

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

  // Writes the workbook to a temporary file beside `path`, reads it back
  // whole (package_check.h), flushes it to the disk and renames it into
  // place; on failure nothing is left at the path or beside it. Disk errors
  // come back as HRESULT_FROM_WIN32 of the Win32 code (access denied, path
  // not found, disk full, file too large). After the call, successful or
  // not once the writing began, the workbook is gone.
  HRESULT SaveAs(const std::string& path);
  // Drops the workbook without writing it.
  void Discard();

 private:
  struct FontStyle {
    std::string name;  // empty: the workbook's default font
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    uint8_t underline = 0;
    bool hasColor = false;
    uint32_t color = 0;
    long size = 0;  // 0: default size
    bool operator==(const FontStyle& o) const;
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
  int StyleIndex(const FontStyle& style);
  static void ApplyEdit(FontStyle* style, const FontEdit& edit);
  lxw_format* FormatFor(int kind, int style);
  FormatKey KeyOf(lxw_format* format) const;
  HRESULT EmptyCell(uint32_t row, uint32_t column, int style);
  void Reset();

  lxw_workbook* m_workbook = nullptr;
  lxw_worksheet* m_sheet = nullptr;
  std::vector<FontStyle> m_styles;       // [0] is the default font
  std::vector<FontRangeEdit> m_edits;    // in the order they were made
  CellRect m_editBounds;                 // covers every edit
  std::vector<lxw_format*> m_formats;    // [style * kKinds + kind], null until needed
  std::unordered_map<lxw_format*, FormatKey> m_formatKeys;
  lxw_format* m_blankFormat = nullptr;   // lets a cell be emptied
  std::map<uint32_t, long> m_columnWidths;
  std::string m_utf8;                    // conversion buffer, reused for every text
};

}  // namespace spreadsheet

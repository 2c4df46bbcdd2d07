// CSheetWriter: the one worksheet of a workbook, streamed. Rows go out in
// order: writing a cell writes out every row above it that holds cells, so
// the writer keeps only the rows not written out yet (for a caller that
// fills rows top down, the row written last: its cells can still change,
// its font be set) and the texts of the shared-strings table. A row written
// out can no longer change. A row written out becomes a record
// (row_records.h), then XML on worker threads (deflate_chunks.h), and waits,
// deflated, in a spool (spool.h) until SaveAs knows where the workbook goes.
// The sheet part's head (sheet_part.h: its dimension and the column widths)
// is made by SaveAs and put in front of the spooled rows, so widths can be
// set at any time; package_writer.h writes the file.
//
// Failures: a call refused for its arguments (a position outside the
// sheet, a row written out already, a target that cannot be written)
// changes nothing and the workbook goes on. A failure of the writer itself
// (memory, the spool, a worker) goes through Fail, which remembers it:
// every later call, SaveAs included, answers it until the workbook is
// discarded. Each step either completes or leaves the writer as it was.
//
// One thread calls an object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/com_types.h"
#include "platform/spreadsheet/a1_address.h"
#include "platform/spreadsheet/package_writer.h"
#include "platform/spreadsheet/shared_strings.h"
#include "platform/spreadsheet/sheet_part.h"
#include "platform/spreadsheet/styles.h"

namespace spreadsheet {

class CDeflateWorkers;

// A cell holds at most this many characters (UTF-16 units).
const size_t kMaxCellTextLength = 32767;

// A cell or font setting aimed at a row that has been written out already.
#define XL_E_ROW_WRITTEN_OUT (static_cast<HRESULT>(0x8000000EL))  // E_ILLEGAL_METHOD_CALL

enum class FontProperty { Name, Bold, Italic, Underline, Strikethrough, Color, Size };

// One font setting put on a range. Underline holds an UnderlineStyle, Color
// is 0xRRGGBB.
struct FontEdit {
  FontProperty property = FontProperty::Bold;
  long number = 0;   // every property but Name
  std::string name;  // Name, UTF-8
};

class CSheetWriter {
 public:
  CSheetWriter();
  ~CSheetWriter();  // an unsaved workbook is discarded
  CSheetWriter(const CSheetWriter&) = delete;
  CSheetWriter& operator=(const CSheetWriter&) = delete;

  // A new, empty workbook with one worksheet.
  HRESULT Create();

  // Stores the text as a number, date or text (cell_value.h). Refuses
  // positions outside the sheet (DISP_E_BADINDEX), texts longer than a
  // cell holds (DISP_E_OVERFLOW) and rows written out already
  // (XL_E_ROW_WRITTEN_OUT). An empty text empties the cell. A disk error of
  // the spool comes back as its HRESULT from SaveAs.
  HRESULT WriteText(uint32_t row, uint32_t column, const char16_t* text, size_t length);
  // Applies the setting to the cells of the range, those written already and
  // those written later; XL_E_ROW_WRITTEN_OUT when the range reaches a row
  // written out already.
  HRESULT SetFont(const CellRect& rect, const FontEdit& edit);
  // Any time before SaveAs; DISP_E_BADINDEX for columns outside the sheet.
  HRESULT SetColumnWidth(uint32_t firstColumn, uint32_t lastColumn, long width);

  // Writes the workbook to a temporary file beside `path`, flushes it to
  // the disk and renames it into place; on failure nothing is left at the
  // path or beside it, and the workbook stays as it was (it can be saved
  // elsewhere, and rows after the last one still written). Disk errors come
  // back as HRESULT_FROM_WIN32 of the Win32 code (access denied, path not
  // found, disk full, file too large). After a successful save the
  // workbook is gone (E_UNEXPECTED).
  HRESULT SaveAs(const std::string& path, ExistingFile existing = ExistingFile::Refuse);
  // Drops the workbook without writing it.
  void Discard();

 private:
  struct FontRangeEdit {
    CellRect rect;
    FontEdit edit;
  };
  enum class CellType : uint8_t { Blank, Number, Date, Text };
  struct Cell {
    uint32_t column = 0;
    CellType type = CellType::Blank;
    int numberFormat = kFormatText;  // kFormatText, kFormatDate or kFormatNumber0 + decimals
    int font = 0;
    double number = 0;
    uint32_t serial = 0;
    std::string text;  // Text: as CellTextUtf8 gives it
  };

  // A row not written out yet; cells[0, count) are in use, ordered by
  // column, the rest keep their text buffers for reuse.
  struct Row {
    std::vector<Cell> cells;
    size_t count = 0;
  };

  // Remembers a failure of the writer itself; returns it.
  HRESULT Fail(HRESULT hr);
  // The remembered failure, or E_UNEXPECTED without a workbook.
  HRESULT State() const;

  int FontAt(uint32_t row, uint32_t column);
  static void ApplyEdit(FontStyle* style, const FontEdit& edit);
  static Cell* CellFor(Row* row, uint32_t column);
  static void RemoveCell(Row* row, uint32_t column);
  // Appends the row's record to `batch`, adding its texts to the table;
  // when it throws, the batch and the count are as they were.
  void EncodeRow(uint32_t index, const Row& row, std::string* batch, uint64_t* textCells);
  // Writes out every row above `row`; hands a full batch to the workers.
  HRESULT WriteOutRowsAbove(uint32_t row);
  // Hands the full blocks of the texts' table to the workers.
  void SubmitStringBlocks();
  // Spools the deflated chunks that are done, in order, waiting while
  // more than `keep` are pending.
  HRESULT TakeChunks(size_t keep);
  HRESULT SaveTo(const std::string& path, ExistingFile existing);

  bool m_open = false;
  HRESULT m_failure = S_OK;  // see Fail
  // A disk failure of the spool. The spool lies on the disk that is to take
  // the workbook, so it is the save's failure: SaveAs answers it, and the
  // cells go on being taken (the spool drops them).
  HRESULT m_spoolDiskFailure = S_OK;
  CCellStyles m_styles;
  CSharedStrings m_strings;
  std::vector<FontRangeEdit> m_edits;  // in the order they were made
  CellRect m_editBounds;               // covers every edit
  std::map<uint32_t, long> m_columnWidths;

  std::map<uint32_t, Row> m_rows;  // not written out yet
  Row m_spare;                     // the buffers of the row written out last
  bool m_wroteOutAny = false;
  uint32_t m_lastWrittenOutRow = 0;  // every row up to it is written out
  UsedArea m_used;                   // rows written out only

  std::string m_batch;       // rows written out, encoded, not submitted yet
  uint64_t m_textCells = 0;  // text cells written out
  std::unique_ptr<CDeflateWorkers> m_workers;
  SpooledStream m_sheet;    // the sheet part's rows, deflated, in order
  SpooledStream m_texts;    // the shared-strings part's full blocks, deflated
  size_t m_stringBlocksSubmitted = 0;
  std::string m_utf8;              // conversion buffer, reused for every text
  std::vector<uint32_t> m_hashes;  // EncodeRow: the texts' hashes of a row
  std::vector<int> m_newFonts;     // SetFont: the cells' fonts with the edit
};

}  // namespace spreadsheet

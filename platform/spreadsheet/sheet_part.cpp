/*
 * Builds the fixed and late-known text around a sheet's rows. UsedArea collects the extent while
 * rows are written out; at save time SheetPartHead turns it and the column widths into the opening
 * markup, ending inside the row list that SheetPartTail closes.
 */
#include "platform/spreadsheet/sheet_part.h"

#include <charconv>

#include "platform/spreadsheet/row_records.h"

namespace spreadsheet {

namespace {

const char kSheetHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
const char kSheetTail[] =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/></worksheet>";

void AppendCellName(std::string* out, uint32_t row, uint32_t column) {
  AppendColumnName(out, column);
  // Zero-based in, one-based out: row 0, column 27 gives "AB1".
  AppendNumber(out, uint64_t(row) + 1);
}

}  // namespace

void UsedArea::Extend(uint32_t row, uint32_t firstColumn, uint32_t lastColumn) {
  if (!any) {
    // The first row sets the rectangle outright, as there is nothing yet to compare with. Row 2
    // with columns 1 to 3, then row 5 with column 0, ends as A3:D6.
    rect = CellRect{row, firstColumn, row, lastColumn};
    any = true;
    return;
  }
  if (row < rect.firstRow) rect.firstRow = row;
  if (row > rect.lastRow) rect.lastRow = row;
  if (firstColumn < rect.firstColumn) rect.firstColumn = firstColumn;
  if (lastColumn > rect.lastColumn) rect.lastColumn = lastColumn;
}

double StoredColumnWidth(long width) {
  const double kDigitWidth = 7, kPadding = 5;
  double w = static_cast<double>(width);
  // A width of 0 stays 0; the padding would otherwise make it visible.
  if (w <= 0) return 0;
  uint16_t pixels = static_cast<uint16_t>(w * kDigitWidth + 0.5);
  // Cut down, not rounded: 13 gives 91 pixels, 96 / 7 * 256 = 3510.86, so 3510 / 256 = 13.7109375.
  // At 255 the product is 65462, still within 16 bits; 256 would pass the limit.
  return static_cast<uint16_t>((pixels + kPadding) / kDigitWidth * 256.0) / 256.0;
}

std::string SheetPartHead(const UsedArea& used, const std::map<uint32_t, long>& widths) {
  std::string raw = kSheetHead;
  raw += "<dimension ref=\"";
  if (!used.any) {
    raw += "A1";
  } else {
    const CellRect& r = used.rect;
    AppendCellName(&raw, r.firstRow, r.firstColumn);
    if (!(r.firstRow == r.lastRow && r.firstColumn == r.lastColumn)) {
      raw += ':';
      AppendCellName(&raw, r.lastRow, r.lastColumn);
    }
  }
  raw += "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
         "<sheetFormatPr defaultRowHeight=\"15\"/>";
  // The format does not allow a column list without entries, so it is left out when no width was
  // set.
  if (!widths.empty()) {
    raw += "<cols>";
    char number[32];
    // The map yields ascending columns, each written as a span of one.
    for (const auto& w : widths) {
      std::string column = std::to_string(w.first + 1);
      auto r = std::to_chars(number, number + sizeof number, StoredColumnWidth(w.second));
      raw += "<col min=\"" + column + "\" max=\"" + column + "\" width=\"" +
             std::string(number, static_cast<size_t>(r.ptr - number)) + "\" customWidth=\"1\"/>";
    }
    raw += "</cols>";
  }
  raw += "<sheetData>";
  return raw;
}

const char* SheetPartTail() { return kSheetTail; }

}  // namespace spreadsheet

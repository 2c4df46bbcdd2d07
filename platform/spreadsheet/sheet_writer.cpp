#include "platform/spreadsheet/sheet_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>

#include <zlib.h>

#include "platform/spreadsheet/cell_value.h"
#include "platform/spreadsheet/deflate_chunks.h"
#include "platform/spreadsheet/package_parts.h"
#include "platform/spreadsheet/utf8_text.h"
#include "platform/spreadsheet/writer_error.h"
#include "platform/spreadsheet/zip_writer.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/lasterror.h"

namespace spreadsheet {

namespace {

// Rows written out are encoded into a batch of about this size before they
// go to a worker; a batch makes some four times as much XML.
const size_t kBatchBytes = 256 * 1024;

// Which spool a deflated chunk goes to.
const int kSheetStream = 0;
const int kStringsStream = 1;

const char kSheetHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
const char kSheetTail[] =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/></worksheet>";

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The 1900 date system: 1 is 1900-01-01, and the serials count a 29th of
// February 1900 (60) that never was, so every later day is one more.
uint32_t DateSerial(int year, int month, int day) {
  long serial = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 31);
  if (serial >= 60) ++serial;
  return static_cast<uint32_t>(serial);
}

void AppendColumnName(std::string* out, uint32_t column) {
  char letters[4];
  int n = 0;
  for (uint32_t c = column + 1; c > 0; c = (c - 1) / 26) letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  while (n > 0) out->push_back(letters[--n]);
}

void AppendNumber(std::string* out, uint64_t value) {
  char buffer[24];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out->append(buffer, static_cast<size_t>(r.ptr - buffer));
}

std::string CellName(uint32_t row, uint32_t column) {
  std::string name;
  AppendColumnName(&name, column);
  AppendNumber(&name, uint64_t(row) + 1);
  return name;
}

// The stored width of a column `width` characters wide: with the padding of
// a cell in the default font, in whole pixels of its digit width, in 1/256
// of a character (13 is stored as 13.7109375).
double StoredWidth(long width) {
  const double kDigitWidth = 7, kPadding = 5;
  double w = static_cast<double>(width);
  if (w <= 0) return 0;
  uint16_t pixels = static_cast<uint16_t>(w * kDigitWidth + 0.5);
  return static_cast<uint16_t>((pixels + kPadding) / kDigitWidth * 256.0) / 256.0;
}

// Encoded rows: the row (u32) and the number of cells (u16), then per cell
// its type (u8), column (u16), format (u32) and value (a double for a
// number, a u32 serial or text index for a date or text, nothing for a
// blank).
template <typename T>
void Put(std::string* out, T value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <typename T>
T Get(const char*& p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  p += sizeof value;
  return value;
}

enum : uint8_t { kEncodedBlank, kEncodedNumber, kEncodedDate, kEncodedText };

// The sheet XML of encoded rows. Runs on the workers.
void AppendRowsXml(const std::string& batch, std::string* out) {
  out->reserve(out->size() + batch.size() * 4);
  const char* p = batch.data();
  const char* end = p + batch.size();
  char rowText[12], number[64];
  while (p < end) {
    uint32_t row = Get<uint32_t>(p);
    uint16_t count = Get<uint16_t>(p);
    size_t rowLength = static_cast<size_t>(std::to_chars(rowText, rowText + sizeof rowText, row + 1).ptr - rowText);
    out->append("<row r=\"", 8);
    out->append(rowText, rowLength);
    out->append("\">", 2);
    for (uint16_t i = 0; i < count; ++i) {
      uint8_t type = Get<uint8_t>(p);
      uint16_t column = Get<uint16_t>(p);
      uint32_t format = Get<uint32_t>(p);
      out->append("<c r=\"", 6);
      AppendColumnName(out, column);
      out->append(rowText, rowLength);
      out->push_back('"');
      if (format != 0) {
        out->append(" s=\"", 4);
        AppendNumber(out, format);
        out->push_back('"');
      }
      switch (type) {
        case kEncodedBlank:
          out->append("/>", 2);
          break;
        case kEncodedNumber: {
          // The shortest decimal that reads back as the same double: the
          // text the number came from, without exponent, whatever the
          // locale.
          double value = Get<double>(p);
          auto r = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed);
          out->append("><v>", 4);
          out->append(number, static_cast<size_t>(r.ptr - number));
          out->append("</v></c>", 8);
          break;
        }
        case kEncodedDate:
          out->append("><v>", 4);
          AppendNumber(out, Get<uint32_t>(p));
          out->append("</v></c>", 8);
          break;
        default:
          out->append(" t=\"s\"><v>", 10);
          AppendNumber(out, Get<uint32_t>(p));
          out->append("</v></c>", 8);
          break;
      }
    }
    out->append("</row>", 6);
  }
}

void Extend(CellRect* rect, bool* have, uint32_t row, uint32_t firstColumn, uint32_t lastColumn) {
  if (!*have) {
    *rect = CellRect{row, firstColumn, row, lastColumn};
    *have = true;
    return;
  }
  if (row < rect->firstRow) rect->firstRow = row;
  if (row > rect->lastRow) rect->lastRow = row;
  if (firstColumn < rect->firstColumn) rect->firstColumn = firstColumn;
  if (lastColumn > rect->lastColumn) rect->lastColumn = lastColumn;
}

uint32_t CombineCrc(uint32_t crc, uint32_t next, uint64_t nextSize) {
  if (nextSize == 0) return crc;
  return static_cast<uint32_t>(crc32_combine64(crc, next, static_cast<z_off64_t>(nextSize)));
}

}  // namespace

CSheetWriter::CSheetWriter() : m_spoolCrc(0), m_stringsCrc(0) {}

CSheetWriter::~CSheetWriter() { Discard(); }

void CSheetWriter::Discard() {
  // The workers first: their chunks read the texts' blocks.
  m_workers.reset();
  m_open = false;
  m_failure = S_OK;
  m_spoolFailure = S_OK;
  m_styles = CCellStyles();
  m_strings.Clear();
  m_edits.clear();
  m_columnWidths.clear();
  m_rows.clear();
  m_spare = Row();
  m_flushedAny = false;
  m_lastFlushedRow = 0;
  m_haveDimension = false;
  std::string().swap(m_batch);
  m_textCells = 0;
  m_spool.Clear();
  m_spoolCrc = 0;
  m_spoolRawSize = 0;
  m_stringsSpool.Clear();
  m_stringsCrc = 0;
  m_stringsRawSize = 0;
  m_stringBlocksSubmitted = 0;
}

HRESULT CSheetWriter::Create() {
  Discard();
  try {
    m_workers.reset(new CDeflateWorkers());
  } catch (const std::exception&) {
    return E_OUTOFMEMORY;
  }
  m_open = true;
  return S_OK;
}

void CSheetWriter::ApplyEdit(FontStyle* style, const FontEdit& edit) {
  switch (edit.property) {
    case FontProperty::Name: style->name = edit.name; break;
    case FontProperty::Bold: style->bold = edit.number != 0; break;
    case FontProperty::Italic: style->italic = edit.number != 0; break;
    case FontProperty::Strikethrough: style->strikethrough = edit.number != 0; break;
    case FontProperty::Underline: style->underline = static_cast<UnderlineStyle>(edit.number); break;
    case FontProperty::Color:
      style->hasColor = true;
      style->color = static_cast<uint32_t>(edit.number);
      break;
    case FontProperty::Size: style->size = edit.number; break;
  }
}

int CSheetWriter::FontAt(uint32_t row, uint32_t column) {
  if (m_edits.empty() || !m_editBounds.Contains(row, column)) return 0;
  FontStyle style;
  bool touched = false;
  for (const FontRangeEdit& e : m_edits) {
    if (e.rect.Contains(row, column)) {
      ApplyEdit(&style, e.edit);
      touched = true;
    }
  }
  return touched ? m_styles.FontIndex(style) : 0;
}

CSheetWriter::Cell* CSheetWriter::CellFor(Row* row, uint32_t column) {
  std::vector<Cell>& cells = row->cells;
  // Cells mostly come column after column: the new one goes to the end.
  size_t at = row->count;
  while (at > 0 && cells[at - 1].column >= column) --at;
  if (at < row->count && cells[at].column == column) return &cells[at];
  if (row->count == cells.size()) cells.emplace_back();
  // The slot past the end keeps its text buffer; it moves into place.
  for (size_t k = row->count; k > at; --k) std::swap(cells[k], cells[k - 1]);
  ++row->count;
  cells[at].column = column;
  return &cells[at];
}

void CSheetWriter::RemoveCell(Row* row, uint32_t column) {
  std::vector<Cell>& cells = row->cells;
  for (size_t at = 0; at < row->count; ++at) {
    if (cells[at].column != column) continue;
    for (size_t k = at; k + 1 < row->count; ++k) std::swap(cells[k], cells[k + 1]);
    --row->count;
    return;
  }
}

void CSheetWriter::EncodeRow(uint32_t index, const Row& row, std::string* batch, uint64_t* textCells) {
  size_t begin = batch->size();
  Put<uint32_t>(batch, index);
  Put<uint16_t>(batch, static_cast<uint16_t>(row.count));
  // The texts' slots in the table are asked for first, all together.
  m_hashes.resize(row.count);
  for (size_t i = 0; i < row.count; ++i) {
    const Cell& cell = row.cells[i];
    if (cell.type != CellType::Text) continue;
    m_hashes[i] = CSharedStrings::Hash(cell.text.data(), cell.text.size());
    m_strings.Prefetch(m_hashes[i]);
  }
  // The cells are written in place: room for the longest record each, cut
  // back to what they took.
  const size_t kMaxRecord = 1 + 2 + 4 + 8;
  size_t start = batch->size();
  batch->resize(start + row.count * kMaxRecord);
  char* out = &(*batch)[start];
  auto put = [&out](auto value) {
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
  };
  for (size_t i = 0; i < row.count; ++i) {
    const Cell& cell = row.cells[i];
    uint32_t format = m_styles.FormatIndex(cell.kind, cell.font);
    uint8_t type = kEncodedBlank;
    switch (cell.type) {
      case CellType::Blank: type = kEncodedBlank; break;
      case CellType::Number: type = kEncodedNumber; break;
      case CellType::Date: type = kEncodedDate; break;
      case CellType::Text: type = kEncodedText; break;
    }
    put(type);
    put(static_cast<uint16_t>(cell.column));
    put(format);
    switch (cell.type) {
      case CellType::Blank:
        break;
      case CellType::Number:
        put(cell.number);
        break;
      case CellType::Date:
        put(cell.serial);
        break;
      case CellType::Text: {
        uint32_t index;
        try {
          index = m_strings.Add(cell.text.data(), cell.text.size(), m_hashes[i]);
        } catch (const std::bad_alloc&) {
          batch->resize(begin);  // no half-written row stays behind
          throw;
        }
        put(index);
        ++*textCells;
        break;
      }
    }
  }
  batch->resize(static_cast<size_t>(out - batch->data()));
}

void CSheetWriter::SubmitStringBlocks() {
  // Every block but the last is full and never changes again.
  while (m_stringBlocksSubmitted + 1 < m_strings.Blocks()) {
    CSharedStrings::Block block = m_strings.BlockAt(m_stringBlocksSubmitted++);
    m_workers->Submit([block](std::string* raw) { CSharedStrings::AppendBlockXml(block, raw); },
                      ChunkEnd::ByteBoundary, kStringsStream);
  }
}

HRESULT CSheetWriter::TakeChunks(size_t keep) {
  DeflatedChunk chunk;
  while (m_workers->Pending() > 0) {
    if (!m_workers->TakeOldest(&chunk, m_workers->Pending() > keep)) break;
    if (chunk.failed) return m_failure = E_OUTOFMEMORY;
    bool sheet = chunk.tag == kSheetStream;
    CSpool& spool = sheet ? m_spool : m_stringsSpool;
    int err = spool.Append(chunk.data);
    if (err != 0 && SUCCEEDED(m_spoolFailure)) m_spoolFailure = HResultFromErrno(err);
    uint32_t& crc = sheet ? m_spoolCrc : m_stringsCrc;
    uint64_t& size = sheet ? m_spoolRawSize : m_stringsRawSize;
    crc = CombineCrc(crc, chunk.crc, chunk.size);
    size += chunk.size;
  }
  return S_OK;
}

HRESULT CSheetWriter::FlushRowsBelow(uint32_t below) {
  while (!m_rows.empty() && m_rows.begin()->first < below) {
    auto it = m_rows.begin();
    uint32_t index = it->first;
    Row& row = it->second;
    if (row.count > 0) {
      EncodeRow(index, row, &m_batch, &m_textCells);
      Extend(&m_dimension, &m_haveDimension, index, row.cells[0].column, row.cells[row.count - 1].column);
    }
    m_flushedAny = true;
    m_lastFlushedRow = index;
    row.count = 0;
    m_spare = std::move(row);
    m_rows.erase(it);
  }
  if (m_batch.size() < kBatchBytes) return S_OK;

  auto batch = std::make_shared<std::string>();
  batch->reserve(kBatchBytes + 1024);
  batch->swap(m_batch);
  m_workers->Submit([batch](std::string* raw) { AppendRowsXml(*batch, raw); }, ChunkEnd::ByteBoundary,
                    kSheetStream);
  SubmitStringBlocks();
  return TakeChunks(m_workers->Capacity());
}

HRESULT CSheetWriter::WriteText(uint32_t row, uint32_t column, const char16_t* text, size_t length) {
  if (!m_open) return E_UNEXPECTED;
  if (FAILED(m_failure)) return m_failure;
  if (row >= kSheetRows || column >= kSheetColumns) return DISP_E_BADINDEX;
  if (length > kMaxCellTextLength) return DISP_E_OVERFLOW;
  if (m_flushedAny && row <= m_lastFlushedRow) return XL_E_ROW_WRITTEN_OUT;
  try {
    HRESULT hr = FlushRowsBelow(row);
    if (FAILED(hr)) return hr;
    auto it = m_rows.find(row);
    if (it == m_rows.end()) {
      it = m_rows.emplace(row, std::move(m_spare)).first;
      m_spare = Row();
    }
    Row* pending = &it->second;
    int font = FontAt(row, column);
    if (length == 0) {
      // A blank keeps its font; without one it is no cell at all.
      if (font == 0) {
        RemoveCell(pending, column);
        return S_OK;
      }
      Cell* cell = CellFor(pending, column);
      cell->type = CellType::Blank;
      cell->kind = kFormatText;
      cell->font = font;
      return S_OK;
    }
    CellValue value = ClassifyCellText(text, length);
    Cell* cell = CellFor(pending, column);
    cell->font = font;
    switch (value.kind) {
      case CellValueKind::Number:
        cell->type = CellType::Number;
        cell->kind = kFormatNumber0 + value.decimals;
        cell->number = value.number;
        break;
      case CellValueKind::Date:
        cell->type = CellType::Date;
        cell->kind = kFormatDate;
        cell->serial = DateSerial(value.year, value.month, value.day);
        break;
      default:
        cell->type = CellType::Text;
        cell->kind = kFormatText;
        CellTextUtf8(text, length, &cell->text);
        break;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSheetWriter::SetFont(const CellRect& rect, const FontEdit& edit) {
  if (!m_open) return E_UNEXPECTED;
  if (FAILED(m_failure)) return m_failure;
  if (m_flushedAny && rect.firstRow <= m_lastFlushedRow) return XL_E_ROW_WRITTEN_OUT;
  try {
    if (m_edits.empty()) {
      m_editBounds = rect;
    } else {
      if (rect.firstRow < m_editBounds.firstRow) m_editBounds.firstRow = rect.firstRow;
      if (rect.firstColumn < m_editBounds.firstColumn) m_editBounds.firstColumn = rect.firstColumn;
      if (rect.lastRow > m_editBounds.lastRow) m_editBounds.lastRow = rect.lastRow;
      if (rect.lastColumn > m_editBounds.lastColumn) m_editBounds.lastColumn = rect.lastColumn;
    }
    m_edits.push_back(FontRangeEdit{rect, edit});
    // The cells of rows not written out yet take the setting in place.
    for (auto it = m_rows.lower_bound(rect.firstRow); it != m_rows.end() && it->first <= rect.lastRow; ++it) {
      Row& row = it->second;
      for (size_t i = 0; i < row.count; ++i) {
        Cell& cell = row.cells[i];
        if (cell.column < rect.firstColumn || cell.column > rect.lastColumn) continue;
        FontStyle style = m_styles.Font(cell.font);
        ApplyEdit(&style, edit);
        cell.font = m_styles.FontIndex(style);
      }
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSheetWriter::SetColumnWidth(uint32_t firstColumn, uint32_t lastColumn, long width) {
  if (!m_open) return E_UNEXPECTED;
  if (lastColumn >= kSheetColumns || firstColumn > lastColumn) return DISP_E_BADINDEX;
  // Written by SaveAs: one width per column, however often it was set.
  for (uint32_t c = firstColumn; c <= lastColumn; ++c) m_columnWidths[c] = width;
  return S_OK;
}

HRESULT CSheetWriter::SaveAs(const std::string& path, ExistingFile existing) {
  if (!m_open) return E_UNEXPECTED;
  if (FAILED(m_failure)) return m_failure;
  if (FAILED(m_spoolFailure)) return m_spoolFailure;
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
  HRESULT hr;
  try {
    hr = SaveTo(path, existing);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (SUCCEEDED(hr)) Discard();
  return hr;
}

// Leaves the workbook as it was, but for texts and cell formats that the
// rows not written out add to their tables, where they are needed later
// anyway.
HRESULT CSheetWriter::SaveTo(const std::string& path, ExistingFile existing) {
  // The rows not submitted yet and those not written out end the sheet part.
  std::string tailRows = m_batch;
  uint64_t textCells = m_textCells;
  CellRect dimension = m_dimension;
  bool haveDimension = m_haveDimension;
  for (const auto& pending : m_rows) {
    const Row& row = pending.second;
    if (row.count == 0) continue;
    EncodeRow(pending.first, row, &tailRows, &textCells);
    Extend(&dimension, &haveDimension, pending.first, row.cells[0].column, row.cells[row.count - 1].column);
  }
  SubmitStringBlocks();
  HRESULT hr = TakeChunks(0);
  if (FAILED(hr)) return hr;

  std::string raw = kSheetHead;
  raw += "<dimension ref=\"";
  if (!haveDimension) {
    raw += "A1";
  } else {
    raw += CellName(dimension.firstRow, dimension.firstColumn);
    if (!(dimension.firstRow == dimension.lastRow && dimension.firstColumn == dimension.lastColumn))
      raw += ":" + CellName(dimension.lastRow, dimension.lastColumn);
  }
  raw += "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
         "<sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!m_columnWidths.empty()) {
    raw += "<cols>";
    char number[32];
    for (const auto& w : m_columnWidths) {
      std::string column = std::to_string(w.first + 1);
      auto r = std::to_chars(number, number + sizeof number, StoredWidth(w.second));
      raw += "<col min=\"" + column + "\" max=\"" + column + "\" width=\"" +
             std::string(number, static_cast<size_t>(r.ptr - number)) + "\" customWidth=\"1\"/>";
    }
    raw += "</cols>";
  }
  raw += "<sheetData>";
  DeflatedChunk sheetHead, sheetTail;
  if (!DeflateChunk(raw, ChunkEnd::ByteBoundary, &sheetHead)) return E_OUTOFMEMORY;
  raw.clear();
  AppendRowsXml(tailRows, &raw);
  raw += kSheetTail;
  if (!DeflateChunk(raw, ChunkEnd::StreamEnd, &sheetTail)) return E_OUTOFMEMORY;

  DeflatedChunk stringsHead, stringsTail;
  raw = CSharedStrings::PartHead(textCells, m_strings.Unique());
  if (!DeflateChunk(raw, ChunkEnd::ByteBoundary, &stringsHead)) return E_OUTOFMEMORY;
  raw.clear();
  if (m_stringBlocksSubmitted < m_strings.Blocks())
    CSharedStrings::AppendBlockXml(m_strings.BlockAt(m_stringBlocksSubmitted), &raw);
  raw += CSharedStrings::PartTail();
  if (!DeflateChunk(raw, ChunkEnd::StreamEnd, &stringsTail)) return E_OUTOFMEMORY;
  std::string().swap(raw);

  struct SmallPart {
    const char* name;
    std::string text;
  };
  const SmallPart smallParts[] = {
      {"[Content_Types].xml", kContentTypesPart},
      {"_rels/.rels", kRootRelationshipsPart},
      {"docProps/app.xml", kAppPropertiesPart},
      {"docProps/core.xml", CorePropertiesPart(std::time(nullptr))},
      {"xl/workbook.xml", kWorkbookPart},
      {"xl/_rels/workbook.xml.rels", kWorkbookRelationshipsPart},
      {"xl/theme/theme1.xml", kThemePart},
      {"xl/styles.xml", m_styles.Part()},
  };

  CFileReplacement file;
  if (!file.Create(path, existing)) return HResultFromReplacement(GetLastError());
  CZipWriter zip(&file);
  auto failed = [] { return HResultFromReplacement(GetLastError()); };
  for (const SmallPart& part : smallParts) {
    DeflatedChunk chunk;
    if (!DeflateChunk(part.text, ChunkEnd::StreamEnd, &chunk)) return E_OUTOFMEMORY;
    if (!zip.BeginEntry(part.name, chunk.crc, chunk.data.size(), chunk.size) ||
        !zip.WriteData(chunk.data.data(), chunk.data.size()))
      return failed();
  }
  // A spooled part: its head, the spool, its tail, one deflate stream.
  auto writeSpooled = [&](const char* name, const DeflatedChunk& head, const CSpool& spool, uint32_t spoolCrc,
                          uint64_t spoolRawSize, const DeflatedChunk& tail) {
    uint32_t crc = CombineCrc(CombineCrc(head.crc, spoolCrc, spoolRawSize), tail.crc, tail.size);
    uint64_t size = head.size + spoolRawSize + tail.size;
    uint64_t compressed = head.data.size() + spool.Size() + tail.data.size();
    if (!zip.BeginEntry(name, crc, compressed, size) || !zip.WriteData(head.data.data(), head.data.size()))
      return failed();
    int err = spool.ReadAll([&zip](const char* p, size_t n) { return zip.WriteData(p, n); });
    if (err == -1) return failed();
    if (err != 0) return HResultFromErrno(err);
    if (!zip.WriteData(tail.data.data(), tail.data.size())) return failed();
    return S_OK;
  };
  hr = writeSpooled("xl/sharedStrings.xml", stringsHead, m_stringsSpool, m_stringsCrc, m_stringsRawSize,
                    stringsTail);
  if (FAILED(hr)) return hr;
  hr = writeSpooled("xl/worksheets/sheet1.xml", sheetHead, m_spool, m_spoolCrc, m_spoolRawSize, sheetTail);
  if (FAILED(hr)) return hr;
  if (!zip.Finish()) return failed();
  if (!file.Commit()) return failed();
  return S_OK;
}

}  // namespace spreadsheet

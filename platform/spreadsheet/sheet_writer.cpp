#include "platform/spreadsheet/sheet_writer.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/spreadsheet/cell_value.h"
#include "platform/spreadsheet/deflate_chunks.h"
#include "platform/spreadsheet/row_records.h"
#include "platform/spreadsheet/utf8_text.h"
#include "platform/spreadsheet/writer_error.h"

namespace spreadsheet {

namespace {

// Rows written out are encoded into a batch of about this size before they
// go to a worker; a batch makes some four times as much XML.
const size_t kBatchBytes = 256 * 1024;

// Which spool a deflated chunk goes to.
const int kSheetStream = 0;
const int kStringsStream = 1;

void AppendRowsXmlOrThrow(const std::string& batch, std::string* out) {
  if (!AppendRowsXml(batch, out)) throw std::length_error("row records cut short");
}

// Room for one more element, grown by doubling, so that the push_back
// after it cannot throw.
template <typename Vector>
void RoomForOneMore(Vector* v) {
  if (v->size() == v->capacity()) v->reserve(v->empty() ? 16 : v->size() * 2);
}

}  // namespace

CSheetWriter::CSheetWriter() = default;

CSheetWriter::~CSheetWriter() { Discard(); }

// Allocates nothing, so that it cannot fail after a save; the styles are
// made new by Create.
void CSheetWriter::Discard() {
  // The workers first: their chunks read the texts' blocks.
  m_workers.reset();
  m_open = false;
  m_failure = S_OK;
  m_spoolDiskFailure = S_OK;
  m_strings.Clear();
  m_edits.clear();
  m_columnWidths.clear();
  m_rows.clear();
  m_spare = Row();
  m_wroteOutAny = false;
  m_lastWrittenOutRow = 0;
  m_used = UsedArea();
  std::string().swap(m_batch);
  m_textCells = 0;
  m_sheet.Clear();
  m_texts.Clear();
  m_stringBlocksSubmitted = 0;
}

HRESULT CSheetWriter::Create() {
  Discard();
  try {
    m_styles = CCellStyles();
    m_workers.reset(new CDeflateWorkers());
  } catch (const std::exception&) {
    return E_OUTOFMEMORY;
  }
  m_open = true;
  return S_OK;
}

HRESULT CSheetWriter::Fail(HRESULT hr) {
  if (SUCCEEDED(m_failure)) m_failure = hr;
  return m_failure;
}

HRESULT CSheetWriter::State() const { return m_open ? m_failure : E_UNEXPECTED; }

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
  // The texts' slots in the table are asked for first, all together.
  m_hashes.resize(row.count);
  for (size_t i = 0; i < row.count; ++i) {
    const Cell& cell = row.cells[i];
    if (cell.type != CellType::Text) continue;
    m_hashes[i] = CSharedStrings::Hash(cell.text.data(), cell.text.size());
    m_strings.Prefetch(m_hashes[i]);
  }
  CRowRecordEncoder record(batch, index, row.count);
  uint64_t texts = 0;
  for (size_t i = 0; i < row.count; ++i) {
    const Cell& cell = row.cells[i];
    uint32_t format = m_styles.FormatIndex(cell.numberFormat, cell.font);
    switch (cell.type) {
      case CellType::Blank:
        record.Blank(cell.column, format);
        break;
      case CellType::Number:
        record.Number(cell.column, format, cell.number);
        break;
      case CellType::Date:
        record.Date(cell.column, format, cell.serial);
        break;
      case CellType::Text:
        record.Text(cell.column, format, m_strings.Add(cell.text.data(), cell.text.size(), m_hashes[i]));
        ++texts;
        break;
    }
  }
  record.Finish();
  *textCells += texts;
}

void CSheetWriter::SubmitStringBlocks() {
  // Every block but the last is full and never changes again.
  while (m_stringBlocksSubmitted + 1 < m_strings.Blocks()) {
    CSharedStrings::Block block = m_strings.BlockAt(m_stringBlocksSubmitted);
    m_workers->Submit([block](std::string* raw) { CSharedStrings::AppendBlockXml(block, raw); },
                      ChunkEnd::ByteBoundary, kStringsStream);
    ++m_stringBlocksSubmitted;
  }
}

HRESULT CSheetWriter::TakeChunks(size_t keep) {
  while (m_workers->Pending() > 0) {
    DeflatedChunk* chunk = m_workers->Oldest(m_workers->Pending() > keep);
    if (!chunk) break;
    if (chunk->failed) return Fail(E_OUTOFMEMORY);
    // The chunk stays pending until its spool holds it.
    int err = (chunk->tag == kSheetStream ? m_sheet : m_texts).Append(*chunk);
    if (err == ENOMEM) return Fail(HResultFromErrno(err));
    if (err != 0 && SUCCEEDED(m_spoolDiskFailure)) m_spoolDiskFailure = HResultFromErrno(err);
    m_workers->DropOldest();
  }
  return S_OK;
}

HRESULT CSheetWriter::WriteOutRowsAbove(uint32_t below) {
  while (!m_rows.empty() && m_rows.begin()->first < below) {
    auto it = m_rows.begin();
    uint32_t index = it->first;
    Row& row = it->second;
    if (row.count > 0) {
      EncodeRow(index, row, &m_batch, &m_textCells);
      m_used.Extend(index, row.cells[0].column, row.cells[row.count - 1].column);
    }
    m_wroteOutAny = true;
    m_lastWrittenOutRow = index;
    row.count = 0;
    m_spare = std::move(row);
    m_rows.erase(it);
  }
  if (m_batch.size() < kBatchBytes) return S_OK;

  auto batch = std::make_shared<std::string>();
  batch->reserve(kBatchBytes + 1024);
  // The batch goes to the job only once the job is queued; until then it
  // stays the writer's.
  batch->swap(m_batch);
  try {
    m_workers->Submit([batch](std::string* raw) { AppendRowsXmlOrThrow(*batch, raw); }, ChunkEnd::ByteBoundary,
                      kSheetStream);
  } catch (...) {
    batch->swap(m_batch);
    throw;
  }
  SubmitStringBlocks();
  return TakeChunks(m_workers->Capacity());
}

HRESULT CSheetWriter::WriteText(uint32_t row, uint32_t column, const char16_t* text, size_t length) {
  HRESULT hr = State();
  if (FAILED(hr)) return hr;
  if (row >= kSheetRows || column >= kSheetColumns) return DISP_E_BADINDEX;
  if (length > kMaxCellTextLength) return DISP_E_OVERFLOW;
  if (m_wroteOutAny && row <= m_lastWrittenOutRow) return XL_E_ROW_WRITTEN_OUT;
  try {
    // What can fail comes first; the cell changes only when nothing can.
    int font = FontAt(row, column);
    CellValue value;
    if (length > 0) {
      value = ClassifyCellText(text, length);
      if (value.kind == CellValueKind::Text) CellTextUtf8(text, length, &m_utf8);
    }
    if (FAILED(hr = WriteOutRowsAbove(row))) return hr;
    auto it = m_rows.find(row);
    if (it == m_rows.end()) {
      it = m_rows.emplace(row, std::move(m_spare)).first;
      m_spare = Row();
    }
    Row* pending = &it->second;
    // A blank keeps its font; without one it is no cell at all.
    if (length == 0 && font == 0) {
      RemoveCell(pending, column);
      return S_OK;
    }
    Cell* cell = CellFor(pending, column);
    cell->font = font;
    if (length == 0) {
      cell->type = CellType::Blank;
      cell->numberFormat = kFormatText;
      return S_OK;
    }
    switch (value.kind) {
      case CellValueKind::Number:
        cell->type = CellType::Number;
        cell->numberFormat = kFormatNumber0 + value.decimals;
        cell->number = value.number;
        break;
      case CellValueKind::Date:
        cell->type = CellType::Date;
        cell->numberFormat = kFormatDate;
        cell->serial = DateSerial(value.year, value.month, value.day);
        break;
      default:
        cell->type = CellType::Text;
        cell->numberFormat = kFormatText;
        cell->text.swap(m_utf8);
        break;
    }
    return S_OK;
  } catch (const std::exception&) {
    return Fail(E_OUTOFMEMORY);
  }
}

HRESULT CSheetWriter::SetFont(const CellRect& rect, const FontEdit& edit) {
  HRESULT hr = State();
  if (FAILED(hr)) return hr;
  if (m_wroteOutAny && rect.firstRow <= m_lastWrittenOutRow) return XL_E_ROW_WRITTEN_OUT;
  try {
    // The cells of rows not written out yet take the setting in place:
    // their new fonts are found first, then the edit is kept and they
    // change, which cannot fail.
    m_newFonts.clear();
    auto first = m_rows.lower_bound(rect.firstRow);
    for (auto it = first; it != m_rows.end() && it->first <= rect.lastRow; ++it) {
      const Row& row = it->second;
      for (size_t i = 0; i < row.count; ++i) {
        const Cell& cell = row.cells[i];
        if (cell.column < rect.firstColumn || cell.column > rect.lastColumn) continue;
        FontStyle style = m_styles.Font(cell.font);
        ApplyEdit(&style, edit);
        m_newFonts.push_back(m_styles.FontIndex(style));
      }
    }
    RoomForOneMore(&m_edits);
    m_edits.push_back(FontRangeEdit{rect, edit});
    size_t next = 0;
    for (auto it = first; it != m_rows.end() && it->first <= rect.lastRow; ++it) {
      Row& row = it->second;
      for (size_t i = 0; i < row.count; ++i) {
        Cell& cell = row.cells[i];
        if (cell.column < rect.firstColumn || cell.column > rect.lastColumn) continue;
        cell.font = m_newFonts[next++];
      }
    }
    if (m_edits.size() == 1) {
      m_editBounds = rect;
    } else {
      if (rect.firstRow < m_editBounds.firstRow) m_editBounds.firstRow = rect.firstRow;
      if (rect.firstColumn < m_editBounds.firstColumn) m_editBounds.firstColumn = rect.firstColumn;
      if (rect.lastRow > m_editBounds.lastRow) m_editBounds.lastRow = rect.lastRow;
      if (rect.lastColumn > m_editBounds.lastColumn) m_editBounds.lastColumn = rect.lastColumn;
    }
    return S_OK;
  } catch (const std::exception&) {
    return Fail(E_OUTOFMEMORY);
  }
}

HRESULT CSheetWriter::SetColumnWidth(uint32_t firstColumn, uint32_t lastColumn, long width) {
  HRESULT hr = State();
  if (FAILED(hr)) return hr;
  if (lastColumn >= kSheetColumns || firstColumn > lastColumn) return DISP_E_BADINDEX;
  try {
    // Written by SaveAs: one width per column, however often it was set.
    // The new widths go into a copy, so that a failure keeps the old ones.
    std::map<uint32_t, long> widths = m_columnWidths;
    for (uint32_t c = firstColumn; c <= lastColumn; ++c) widths[c] = width;
    m_columnWidths.swap(widths);
    return S_OK;
  } catch (const std::exception&) {
    return Fail(E_OUTOFMEMORY);
  }
}

HRESULT CSheetWriter::SaveAs(const std::string& path, ExistingFile existing) {
  HRESULT hr = State();
  if (FAILED(hr)) return hr;
  if (FAILED(m_spoolDiskFailure)) return m_spoolDiskFailure;
  size_t slash = path.rfind('/');
  const char* base = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  if (*base == 0 || std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0)
    return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
  try {
    hr = SaveTo(path, existing);
  } catch (const std::exception&) {
    hr = Fail(E_OUTOFMEMORY);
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
  UsedArea used = m_used;
  for (const auto& pending : m_rows) {
    const Row& row = pending.second;
    if (row.count == 0) continue;
    EncodeRow(pending.first, row, &tailRows, &textCells);
    used.Extend(pending.first, row.cells[0].column, row.cells[row.count - 1].column);
  }
  SubmitStringBlocks();
  HRESULT hr = TakeChunks(0);
  if (FAILED(hr)) return hr;

  DeflatedChunk sheetHead, sheetTail;
  std::string raw = SheetPartHead(used, m_columnWidths);
  if (!DeflateChunk(raw, ChunkEnd::ByteBoundary, &sheetHead)) return Fail(E_OUTOFMEMORY);
  raw.clear();
  AppendRowsXmlOrThrow(tailRows, &raw);
  raw += SheetPartTail();
  if (!DeflateChunk(raw, ChunkEnd::StreamEnd, &sheetTail)) return Fail(E_OUTOFMEMORY);

  DeflatedChunk stringsHead, stringsTail;
  raw = CSharedStrings::PartHead(textCells, m_strings.Unique());
  if (!DeflateChunk(raw, ChunkEnd::ByteBoundary, &stringsHead)) return Fail(E_OUTOFMEMORY);
  raw.clear();
  if (m_stringBlocksSubmitted < m_strings.Blocks())
    CSharedStrings::AppendBlockXml(m_strings.BlockAt(m_stringBlocksSubmitted), &raw);
  raw += CSharedStrings::PartTail();
  if (!DeflateChunk(raw, ChunkEnd::StreamEnd, &stringsTail)) return Fail(E_OUTOFMEMORY);
  std::string().swap(raw);

  PackageFailure failure;
  hr = WritePackage(path, existing, m_styles.Part(), SpooledPart{"xl/sharedStrings.xml", &stringsHead, &m_texts, &stringsTail},
                    SpooledPart{"xl/worksheets/sheet1.xml", &sheetHead, &m_sheet, &sheetTail}, &failure);
  // A target that cannot be written leaves the workbook to be saved
  // elsewhere; a failure of its own data does not.
  if (failure == PackageFailure::Data) return Fail(hr);
  return hr;
}

}  // namespace spreadsheet

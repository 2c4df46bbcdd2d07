/*
 * Packs finished rows into a byte batch and later turns such a batch into sheet XML. The encoder
 * reserves the worst case for a row, fills it cell by cell and trims the batch in Finish;
 * AppendRowsXml walks the same layout with a bounds-checked reader. Both sides must agree on field
 * order, field sizes and type codes, which are defined only here. Rows and columns are zero-based
 * in the records and become one-based names in the XML.
 */
#include "platform/spreadsheet/row_records.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace spreadsheet {

namespace {

enum : uint8_t { kRecordBlank, kRecordNumber, kRecordDate, kRecordText };

const size_t kRowHeader = 4 + 2;
const size_t kCellHeader = 1 + 2 + 4;
// 15 bytes: the 7 of the cell header and a double, the longest value. Dates and texts take 4 bytes
// after the header, blanks none.
const size_t kMaxCellRecord = kCellHeader + 8;

// Reads a value of the record, refusing one that runs past its end.
class CRecordReader {
 public:
  CRecordReader(const char* p, const char* end) : m_p(p), m_end(end) {}
  bool AtEnd() const { return m_p == m_end; }
  template <typename T>
  bool Get(T* value) {
    // Compares the bytes left with the size wanted, so no pointer past the end is ever formed.
    if (static_cast<size_t>(m_end - m_p) < sizeof(T)) return false;
    // Copied, not cast: fields are packed without padding, so the first cell's double starts at
    // byte 13 of its record.
    std::memcpy(value, m_p, sizeof(T));
    m_p += sizeof(T);
    return true;
  }

 private:
  const char* m_p;
  const char* m_end;
};

// The leading bracket closes the cell's start tag, which the caller leaves open so that it can
// still add attributes.
void AppendValue(std::string* out, const char* text, size_t length) {
  out->append("><v>", 4);
  out->append(text, length);
  out->append("</v></c>", 8);
}

}  // namespace

CRowRecordEncoder::CRowRecordEncoder(std::string* batch, uint32_t row, size_t cells)
    : m_batch(batch), m_begin(batch->size()), m_cells(cells) {
  uint16_t count = static_cast<uint16_t>(cells);
  // For three cells this adds 6 + 3 * 15 = 51 bytes. Later writes go by offset into this room, so
  // they neither allocate nor throw.
  batch->resize(m_begin + kRowHeader + cells * kMaxCellRecord);
  m_room = batch->size();
  m_used = m_begin;
  Put(&row, sizeof row);
  Put(&count, sizeof count);
}

CRowRecordEncoder::~CRowRecordEncoder() {
  // Covers an exception between constructor and Finish, such as a failed CSharedStrings::Add: the
  // half-written record goes, earlier ones stay. Shrinking a string needs no memory.
  if (!m_finished) m_batch->resize(m_begin);
}

// Does no bounds check of its own; PutCell checks for a whole cell, including the value put right
// after it.
void CRowRecordEncoder::Put(const void* value, size_t size) {
  std::memcpy(&(*m_batch)[m_used], value, size);
  m_used += size;
}

void CRowRecordEncoder::PutCell(uint8_t type, uint32_t column, uint32_t format) {
  // More cells than the constructor made room for would write past it.
  if (m_cells == 0 || m_used + kMaxCellRecord > m_room) std::abort();
  --m_cells;
  uint16_t column16 = static_cast<uint16_t>(column);
  Put(&type, sizeof type);
  Put(&column16, sizeof column16);
  Put(&format, sizeof format);
}

void CRowRecordEncoder::Blank(uint32_t column, uint32_t format) { PutCell(kRecordBlank, column, format); }

void CRowRecordEncoder::Number(uint32_t column, uint32_t format, double value) {
  PutCell(kRecordNumber, column, format);
  Put(&value, sizeof value);
}

void CRowRecordEncoder::Date(uint32_t column, uint32_t format, uint32_t serial) {
  PutCell(kRecordDate, column, format);
  Put(&serial, sizeof serial);
}

void CRowRecordEncoder::Text(uint32_t column, uint32_t format, uint32_t textIndex) {
  PutCell(kRecordText, column, format);
  Put(&textIndex, sizeof textIndex);
}

void CRowRecordEncoder::Finish() {
  // A record that announced more cells than it got would be read wrong.
  if (m_cells != 0) std::abort();
  // Drops the room that blanks, dates and texts left over; otherwise the reader would take the
  // leftover bytes for another row.
  m_batch->resize(m_used);
  m_finished = true;
}

void AppendColumnName(std::string* out, uint32_t column) {
  char letters[4];
  int n = 0;
  // Letters are base 26 without a zero digit, hence the - 1 in each step, and come out last first.
  // Column 27: c = 28 gives 'B', then c = 1 gives 'A', which the second loop turns round to "AB".
  for (uint32_t c = column + 1; c > 0; c = (c - 1) / 26) letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  while (n > 0) out->push_back(letters[--n]);
}

void AppendNumber(std::string* out, uint64_t value) {
  // The largest 64-bit value has 20 digits, so to_chars always has room.
  char buffer[24];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out->append(buffer, static_cast<size_t>(r.ptr - buffer));
}

bool AppendRowsXml(const std::string& batch, std::string* out) {
  out->reserve(out->size() + batch.size() * 4);
  CRecordReader in(batch.data(), batch.data() + batch.size());
  char rowText[12], number[64];
  while (!in.AtEnd()) {
    uint32_t row;
    uint16_t count;
    if (!in.Get(&row) || !in.Get(&count)) return false;
    // Formatted once and reused in the name of each cell of the row. Widened before the + 1 so
    // that it cannot wrap.
    size_t rowLength = static_cast<size_t>(std::to_chars(rowText, rowText + sizeof rowText, uint64_t(row) + 1).ptr - rowText);
    out->append("<row r=\"", 8);
    out->append(rowText, rowLength);
    out->append("\">", 2);
    for (uint16_t i = 0; i < count; ++i) {
      uint8_t type;
      uint16_t column;
      uint32_t format;
      if (!in.Get(&type) || !in.Get(&column) || !in.Get(&format)) return false;
      out->append("<c r=\"", 6);
      AppendColumnName(out, column);
      out->append(rowText, rowLength);
      out->push_back('"');
      // Format 0 is what a cell without the attribute has, so it is left out.
      if (format != 0) {
        out->append(" s=\"", 4);
        AppendNumber(out, format);
        out->push_back('"');
      }
      switch (type) {
        case kRecordBlank:
          out->append("/>", 2);
          break;
        case kRecordNumber: {
          // The shortest decimal that reads back as the same double: the
          // text the number came from, without exponent, whatever the
          // locale.
          double value;
          if (!in.Get(&value)) return false;
          auto r = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed);
          AppendValue(out, number, static_cast<size_t>(r.ptr - number));
          break;
        }
        // Both carry a u32. A date is written as a plain number and shows as a date through its
        // format alone; a text is marked as an index into the shared strings.
        case kRecordDate:
        case kRecordText: {
          uint32_t value;
          if (!in.Get(&value)) return false;
          if (type == kRecordText) out->append(" t=\"s\"", 6);
          auto r = std::to_chars(number, number + sizeof number, value);
          AppendValue(out, number, static_cast<size_t>(r.ptr - number));
          break;
        }
        default:
          // The length of an unknown type's value is unknown too, so the next cell cannot be
          // found.
          return false;
      }
    }
    out->append("</row>", 6);
  }
  return true;
}

}  // namespace spreadsheet

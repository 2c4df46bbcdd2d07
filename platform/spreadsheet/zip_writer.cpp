/*
 * Builds a zip archive in one forward pass. BeginEntry writes a local header and notes the entry
 * with its offset, WriteData passes on the compressed bytes, and Finish writes the central
 * directory from the noted entries, then the end records. Output goes through Put, which gathers
 * it in m_buffer and advances m_offset, the count that the directory's offsets rest on. The caller
 * must pass exactly the compressed size it announced, as a header is not revisited.
 */
#include "platform/spreadsheet/zip_writer.h"

#include "platform/win32/file_replace.h"

namespace spreadsheet {

namespace {

const size_t kBufferSize = size_t(1) << 20;
// The signatures go out low byte first: 0x04034b50 becomes 50 4B 03 04, which begins with the
// letters "PK".
const uint32_t kLocalHeader = 0x04034b50;
const uint32_t kDirectoryEntry = 0x02014b50;
const uint32_t kEndOfDirectory = 0x06054b50;
const uint32_t kZip64EndOfDirectory = 0x06064b50;
const uint32_t kZip64Locator = 0x07064b50;
const uint16_t kZip64ExtraId = 0x0001;
const uint16_t kVersion = 20;    // deflate
const uint16_t kVersion64 = 45;  // zip64
const uint16_t kDeflated = 8;
// Years since 1980 from bit 9 up, the month from bit 5, the day in the low five bits: 0, 1 and 1
// make 33.
const uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
const uint32_t kMax32 = 0xFFFFFFFFu;
const uint16_t kMax16 = 0xFFFF;

void U16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}
void U32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void U64(std::string* out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// All ones in a 32-bit field tell the reader to take the value from the zip64 record.
uint32_t Low32(uint64_t v, bool escaped) { return escaped ? kMax32 : static_cast<uint32_t>(v); }

}  // namespace

CZipWriter::CZipWriter(CFileReplacement* file, Zip64Records zip64) : m_file(file), m_zip64(zip64) {
  m_buffer.reserve(kBufferSize);
}

// The limit itself counts as too large, because 0xFFFFFFFF is the escape mark: 0xFFFFFFFE still
// fits, 0xFFFFFFFF does not.
bool CZipWriter::Needs64(uint64_t value) const { return m_zip64 == Zip64Records::Always || value >= kMax32; }

bool CZipWriter::Flush() {
  if (m_buffer.empty()) return true;
  bool ok = m_file->Write(m_buffer.data(), m_buffer.size()) != FALSE;
  m_buffer.clear();
  return ok;
}

// Data that fits joins the buffer. Otherwise the buffer is flushed first, to keep the bytes in
// order, and a block of kBufferSize or more goes straight to the file. With 1,000,000 bytes held,
// 100,000 more would pass 1,048,576: the million is written and the 100,000 start the next buffer.
bool CZipWriter::Put(const void* data, size_t size) {
  m_offset += size;
  if (m_buffer.size() + size <= kBufferSize) {
    m_buffer.append(static_cast<const char*>(data), size);
    return true;
  }
  if (!Flush()) return false;
  if (size < kBufferSize) {
    m_buffer.append(static_cast<const char*>(data), size);
    return true;
  }
  return m_file->Write(data, size) != FALSE;
}

bool CZipWriter::BeginEntry(const std::string& name, uint32_t crc, uint64_t compressedSize, uint64_t size) {
  // m_offset is still the start of this entry's local header, since Put has not run yet.
  m_entries.push_back(Entry{name, crc, compressedSize, size, m_offset});
  // The local header's zip64 field holds both sizes or neither.
  bool wide = Needs64(size) || Needs64(compressedSize);
  std::string h;
  U32(&h, kLocalHeader);
  U16(&h, wide ? kVersion64 : kVersion);
  U16(&h, 0);  // flags
  U16(&h, kDeflated);
  U16(&h, 0);  // time
  U16(&h, kDosDate);
  U32(&h, crc);
  U32(&h, Low32(compressedSize, wide));
  U32(&h, Low32(size, wide));
  U16(&h, static_cast<uint16_t>(name.size()));
  // Two bytes of id, two of length and two sizes of eight bytes make 20.
  U16(&h, wide ? 20 : 0);
  h += name;
  if (wide) {
    U16(&h, kZip64ExtraId);
    U16(&h, 16);
    // The uncompressed size comes first here, the reverse of the 32-bit fields above.
    U64(&h, size);
    U64(&h, compressedSize);
  }
  return Put(h.data(), h.size());
}

bool CZipWriter::WriteData(const void* data, size_t size) { return Put(data, size); }

bool CZipWriter::Finish() {
  uint64_t directoryStart = m_offset;
  std::string d;
  for (const Entry& e : m_entries) {
    bool wideSize = Needs64(e.size), wideCompressed = Needs64(e.compressedSize), wideOffset = Needs64(e.offset);
    // The central directory's zip64 field holds the values that overflow,
    // in this order.
    std::string extra;
    if (wideSize) U64(&extra, e.size);
    if (wideCompressed) U64(&extra, e.compressedSize);
    if (wideOffset) U64(&extra, e.offset);
    bool wide = !extra.empty();
    U32(&d, kDirectoryEntry);
    U16(&d, wide ? kVersion64 : kVersion);  // made by: MS-DOS attributes
    U16(&d, wide ? kVersion64 : kVersion);
    U16(&d, 0);
    U16(&d, kDeflated);
    U16(&d, 0);
    U16(&d, kDosDate);
    U32(&d, e.crc);
    U32(&d, Low32(e.compressedSize, wideCompressed));
    U32(&d, Low32(e.size, wideSize));
    U16(&d, static_cast<uint16_t>(e.name.size()));
    // The 4 covers the field's id and length: with only the offset escaped, extra holds 8 bytes
    // and the field takes 12.
    U16(&d, static_cast<uint16_t>(wide ? extra.size() + 4 : 0));
    U16(&d, 0);  // comment
    U16(&d, 0);  // disk
    U16(&d, 0);  // internal attributes
    U32(&d, 0);  // external attributes
    U32(&d, Low32(e.offset, wideOffset));
    d += e.name;
    if (wide) {
      U16(&d, kZip64ExtraId);
      U16(&d, static_cast<uint16_t>(extra.size()));
      d += extra;
    }
    if (d.size() >= kBufferSize) {
      if (!Put(d.data(), d.size())) return false;
      d.clear();
    }
  }
  // Pieces of the directory already handed to Put are counted in m_offset; the rest is still in d.
  uint64_t directoryEnd = m_offset + d.size();
  uint64_t directorySize = directoryEnd - directoryStart;
  uint64_t count = m_entries.size();
  bool wide = Needs64(directoryStart) || Needs64(directorySize) || count >= kMax16;
  if (wide) {
    U32(&d, kZip64EndOfDirectory);
    // Two 16-bit, two 32-bit and four 64-bit fields follow: 4 + 8 + 32.
    U64(&d, 44);  // the record's size after this field
    U16(&d, kVersion64);
    U16(&d, kVersion64);
    U32(&d, 0);
    U32(&d, 0);
    U64(&d, count);
    U64(&d, count);
    U64(&d, directorySize);
    U64(&d, directoryStart);
    U32(&d, kZip64Locator);
    U32(&d, 0);
    // The zip64 end record starts where the directory ends, and the locator points to it.
    U64(&d, directoryEnd);
    U32(&d, 1);
  }
  // One value that does not fit escapes the count, size and offset together, as the zip64 record
  // holds all of them.
  uint16_t count16 = wide ? kMax16 : static_cast<uint16_t>(count);
  U32(&d, kEndOfDirectory);
  U16(&d, 0);
  U16(&d, 0);
  U16(&d, count16);
  U16(&d, count16);
  U32(&d, Low32(directorySize, wide));
  U32(&d, Low32(directoryStart, wide));
  U16(&d, 0);  // comment
  return Put(d.data(), d.size()) && Flush();
}

}  // namespace spreadsheet

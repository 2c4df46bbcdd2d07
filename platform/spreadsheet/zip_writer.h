// CZipWriter: the zip container of a package, written front to back into a
// new file (CFileReplacement). Every entry is deflated, its CRC and sizes
// known before its data, so no data descriptors follow; zip64 records are
// added where a size or offset does not fit 32 bits. Entries carry the DOS
// date 1980-01-01 00:00, so the container adds no time of its own (the
// workbook's core properties, docProps/core.xml, carry the moment it was
// made, so two saves of the same cells still differ there).
//
// Every write is checked: after a failure the file is gone (the
// replacement abandons it) and the last error tells why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFileReplacement;

namespace spreadsheet {

enum class Zip64Records { WhenNeeded, Always };

class CZipWriter {
 public:
  explicit CZipWriter(CFileReplacement* file, Zip64Records zip64 = Zip64Records::WhenNeeded);

  // Starts an entry whose deflated data (`compressedSize` bytes) follows
  // through WriteData.
  bool BeginEntry(const std::string& name, uint32_t crc, uint64_t compressedSize, uint64_t size);
  bool WriteData(const void* data, size_t size);
  // The central directory and end records; flushes everything.
  bool Finish();

 private:
  struct Entry {
    std::string name;
    uint32_t crc;
    uint64_t compressedSize;
    uint64_t size;
    uint64_t offset;
  };
  bool Put(const void* data, size_t size);
  bool Flush();
  bool Needs64(uint64_t value) const;

  CFileReplacement* m_file;
  Zip64Records m_zip64;
  std::vector<Entry> m_entries;
  std::string m_buffer;
  uint64_t m_offset = 0;  // bytes written so far, buffered ones included
};

}  // namespace spreadsheet

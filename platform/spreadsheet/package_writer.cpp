/*
 * Builds the workbook's zip file part by part. Small parts are deflated in memory and written at
 * once, while the shared strings and the sheet are joined from a head, a spooled middle and a tail
 * that were deflated earlier. The first failure ends the work and is recorded as lying with the
 * target or with the data. The file is committed after the zip has been finished.
 */
#include "platform/spreadsheet/package_writer.h"

#include <ctime>

#include <zlib.h>

#include "platform/spreadsheet/package_parts.h"
#include "platform/spreadsheet/writer_error.h"
#include "platform/spreadsheet/zip_writer.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/lasterror.h"

namespace spreadsheet {

namespace {

// Gives the CRC of two stretches of text laid end to end from their separate CRCs, without reading
// the text again. The order of the arguments matters, and the size is that of the second stretch
// before deflating.
uint32_t CombineCrc(uint32_t crc, uint32_t next, uint64_t nextSize) {
  if (nextSize == 0) return crc;
  return static_cast<uint32_t>(crc32_combine64(crc, next, static_cast<z_off64_t>(nextSize)));
}

// Writes the parts into the zip; failures as WritePackage.
class CPackageWriter {
 public:
  CPackageWriter(CFileReplacement* file, PackageFailure* failure) : m_zip(file), m_failure(failure) {}

  // Reads the thread's last error, so it must be called straight after the step that failed,
  // before another call can overwrite it.
  HRESULT TargetFailed() {
    *m_failure = PackageFailure::Target;
    return HResultFromReplacement(GetLastError());
  }
  HRESULT DataFailed(HRESULT hr) {
    *m_failure = PackageFailure::Data;
    return hr;
  }

  // The whole part is deflated before the entry begins, because BeginEntry takes the CRC and both
  // sizes ahead of the data.
  HRESULT WritePart(const char* name, const std::string& text) {
    DeflatedChunk chunk;
    if (!DeflateChunk(text, ChunkEnd::StreamEnd, &chunk)) return DataFailed(E_OUTOFMEMORY);
    if (!m_zip.BeginEntry(name, chunk.crc, chunk.data.size(), chunk.size) ||
        !m_zip.WriteData(chunk.data.data(), chunk.data.size()))
      return TargetFailed();
    return S_OK;
  }

  // Head and middle must have been deflated to end on a byte boundary and the tail to end the
  // stream, since the bytes are written one after another unchanged. Raw sizes of 300, 10000 and
  // 50 make an entry of 10350.
  HRESULT WriteSpooled(const SpooledPart& part) {
    const DeflatedChunk& head = *part.head;
    const DeflatedChunk& tail = *part.tail;
    const SpooledStream& middle = *part.middle;
    uint32_t crc = CombineCrc(CombineCrc(head.crc, middle.crc, middle.rawSize), tail.crc, tail.size);
    uint64_t size = head.size + middle.rawSize + tail.size;
    uint64_t compressed = head.data.size() + middle.spool.Size() + tail.data.size();
    if (!m_zip.BeginEntry(part.name, crc, compressed, size) || !m_zip.WriteData(head.data.data(), head.data.size()))
      return TargetFailed();
    int err = middle.spool.ReadAll([this](const char* p, size_t n) { return m_zip.WriteData(p, n); });
    // Here -1 stands for a block that the zip did not take, so the last error applies; other
    // nonzero results are errno values from reading the spool.
    if (err == -1) return TargetFailed();
    if (err != 0) return DataFailed(HResultFromErrno(err));
    if (!m_zip.WriteData(tail.data.data(), tail.data.size())) return TargetFailed();
    return S_OK;
  }

  bool Finish() { return m_zip.Finish(); }

 private:
  CZipWriter m_zip;
  PackageFailure* m_failure;
};

}  // namespace

int SpooledStream::Append(const DeflatedChunk& chunk) {
  int err = spool.Append(chunk.data);
  if (err != 0) return err;
  // Updated after the spool has taken the bytes, so that CRC and size describe the same chunks as
  // the spool. The starting CRC of 0 is that of empty text, so the first chunk needs no special
  // case.
  crc = CombineCrc(crc, chunk.crc, chunk.size);
  rawSize += chunk.size;
  return 0;
}

void SpooledStream::Clear() {
  spool.Clear();
  crc = 0;
  rawSize = 0;
}

HRESULT WritePackage(const std::string& path, ExistingFile existing, const std::string& stylesPart, const SpooledPart& strings,
                     const SpooledPart& sheet, PackageFailure* failure) {
  *failure = PackageFailure::None;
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
  };

  // Declared before the writer, which keeps a pointer to it, and so destroyed after it.
  CFileReplacement file;
  CPackageWriter writer(&file, failure);
  if (!file.Create(path, existing)) return writer.TargetFailed();
  HRESULT hr;
  for (const SmallPart& part : smallParts)
    if (FAILED(hr = writer.WritePart(part.name, part.text))) return hr;
  if (FAILED(hr = writer.WritePart("xl/styles.xml", stylesPart))) return hr;
  if (FAILED(hr = writer.WriteSpooled(strings))) return hr;
  if (FAILED(hr = writer.WriteSpooled(sheet))) return hr;
  if (!writer.Finish() || !file.Commit()) return writer.TargetFailed();
  return S_OK;
}

}  // namespace spreadsheet

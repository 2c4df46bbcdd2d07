// The workbook package on disk: the list of its parts, the two parts that
// grow with the data (shared strings and the sheet) written from their
// spools, and the zip container around them, in a file that replaces
// nothing until it is whole (CFileReplacement).
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/com_types.h"
#include "platform/spreadsheet/deflate_chunks.h"
#include "platform/spreadsheet/spool.h"
#include "platform/win32/file_replace.h"

namespace spreadsheet {

// The middle of a part as deflated chunks joined in order, with the CRC-32
// and size of the raw text they hold.
struct SpooledStream {
  CSpool spool;
  uint32_t crc = 0;
  uint64_t rawSize = 0;

  // An errno value, 0 when the chunk is in; on failure nothing changed but
  // the spool's own failure.
  int Append(const DeflatedChunk& chunk);
  void Clear();
};

// A part that grows with the data: its head, the spooled middle and its
// tail make one deflate stream.
struct SpooledPart {
  const char* name;
  const DeflatedChunk* head;
  const SpooledStream* middle;
  const DeflatedChunk* tail;
};

// Why WritePackage failed: the target (its folder, the disk, the name) or
// the workbook's own data (memory, a spool that cannot be read back).
enum class PackageFailure { None, Target, Data };

// Writes the package to `path`, refusing or replacing a file there as
// `existing` says: the fixed parts, the styles part, then the shared
// strings and the sheet. On failure nothing is left at the path or
// beside it; the HRESULT says why, `failure` which side failed.
HRESULT WritePackage(const std::string& path, ExistingFile existing, const std::string& stylesPart,
                     const SpooledPart& strings, const SpooledPart& sheet, PackageFailure* failure);

}  // namespace spreadsheet

// Reads a saved .xlsx package back, for tests that must know a workbook is
// whole or see how it was damaged (a writer whose writes go unchecked gives,
// on a full disk or at a file-size limit, a well-formed zip whose parts are
// cut short).
//
// The package is whole when its central directory is intact, every entry's
// data inflates to the size and CRC the directory gives, every XML part ends
// with the end tag of its root element, and every part that
// [Content_Types].xml names is there.
#pragma once

#include <cstdint>
#include <string>

namespace spreadsheet {

struct PackageCheck {
  bool whole = false;
  std::string problem;     // what is wrong, naming the part; empty when whole
  uint64_t cutPartSize = 0;  // the size of the part cut short; 0 when the damage is elsewhere
};

// Reads the package from the open file `fd` (from its start, with pread; the
// descriptor's offset stays as it was).
PackageCheck CheckPackage(int fd);

}  // namespace spreadsheet

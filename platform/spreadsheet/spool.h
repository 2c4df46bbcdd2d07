// CSpool: the deflated sheet data between the cells and SaveAs, which only
// then learns where the workbook goes. The first few megabytes stay in
// memory; the rest goes to an unnamed file (OpenUnnamedFile) in the spool
// folder, where the workbook is expected to go, so that the disk that takes
// the workbook is the one the spool needs ($TMPDIR plays no part). The file
// disappears with its descriptor, whatever way the process ends.
//
// Failures come back as an errno value (0 for none); after one the spool
// keeps failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace spreadsheet {

// The folder for the spools of workbooks made from now on: the folder of
// the file they are to be saved as, when the caller knows it before the
// rows are written. Unset (or empty): GetDefaultWorkFolder (the person's
// home folder). The application's "DefaultFilePath" sets and reads it.
void SetSpoolFolder(const std::string& folder);
// The folder the spools made now go to.
std::string SpoolFolder();

class CSpool {
 public:
  CSpool() = default;
  ~CSpool();
  CSpool(const CSpool&) = delete;
  CSpool& operator=(const CSpool&) = delete;

  int Append(const std::string& data);
  uint64_t Size() const { return m_size; }
  // Hands the content to `sink` in pieces, in order; stops at the first
  // piece the sink refuses. Returns an errno value for a failed read, or
  // -1 when the sink refused.
  int ReadAll(const std::function<bool(const char*, size_t)>& sink) const;
  void Clear();

 private:
  int OpenFile();

  std::string m_memory;
  int m_fd = -1;
  uint64_t m_size = 0;
  int m_error = 0;
};

}  // namespace spreadsheet

/*
 * Collects a growing byte sequence in memory until an Append would pass the limit, then moves all
 * of it to one file, so the content lies wholly in one place. A negative m_fd means memory.
 * ReadAll leaves the content unchanged and can be repeated; Clear returns the object to its empty
 * state, remembered error included.
 */
#include "platform/spreadsheet/spool.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/win32/file_replace.h"
#include "platform/win32/files.h"
#include "platform/win32/user_folders.h"

namespace spreadsheet {

namespace {

const size_t kMemoryLimit = size_t(4) << 20;
const size_t kReadPiece = size_t(1) << 20;

std::string& FolderSet() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetSpoolFolder(const std::string& folder) { FolderSet() = folder; }

std::string SpoolFolder() { return FolderSet().empty() ? GetDefaultWorkFolder().GetString() : FolderSet(); }

CSpool::~CSpool() { Clear(); }

void CSpool::Clear() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  std::string().swap(m_memory);
  m_size = 0;
  m_error = 0;
}

int CSpool::OpenFile() {
  int fd = OpenUnnamedFile(SpoolFolder());
  if (fd < 0) return errno;
  m_fd = fd;
  return 0;
}

int CSpool::Append(const std::string& data) {
  if (m_error) return m_error;
  if (m_fd < 0 && m_memory.size() + data.size() <= kMemoryLimit) {
    m_memory += data;
    m_size += data.size();
    return 0;
  }
  if (m_fd < 0) {
    if ((m_error = OpenFile()) != 0) return m_error;
    if ((m_error = WriteAll(m_fd, m_memory.data(), m_memory.size())) != 0) return m_error;
    // These bytes were counted in m_size when they arrived. Swapping with a temporary frees the
    // buffer, which clear() need not do.
    std::string().swap(m_memory);
  }
  if ((m_error = WriteAll(m_fd, data.data(), data.size())) != 0) return m_error;
  m_size += data.size();
  return 0;
}

int CSpool::ReadAll(const std::function<bool(const char*, size_t)>& sink) const {
  if (m_error) return m_error;
  if (m_fd < 0) return m_memory.empty() || sink(m_memory.data(), m_memory.size()) ? 0 : -1;
  std::vector<char> buffer(kReadPiece);
  uint64_t offset = 0;
  while (offset < m_size) {
    long long n = ReadAt(m_fd, buffer.data(), buffer.size(), offset);
    if (n < 0) return errno;
    // End of file before m_size bytes means appended data is missing; without this check the loop
    // would never end.
    if (n == 0) return EIO;
    if (!sink(buffer.data(), static_cast<size_t>(n))) return -1;
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

}  // namespace spreadsheet

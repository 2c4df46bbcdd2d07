#include "platform/win32/file_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/win32/lasterror.h"

namespace {

// Tries before giving up on finding a free name.
const int kNameAttempts = 100;

// Six letters or digits that another writer is unlikely to pick as well.
std::string RandomSuffix() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    bits = (static_cast<uint64_t>(now.tv_nsec) * 2654435761u) ^ (static_cast<uint64_t>(getpid()) << 32);
  }
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kChars[bits % 62];
    bits /= 62;
  }
  return suffix;
}

}  // namespace

CFileReplacement::~CFileReplacement() { Abandon(); }

BOOL CFileReplacement::Fail(int err) {
  Abandon();
  // The temporary file's own name is always free to create, so a missing
  // entry is the folder.
  SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err));
  return FALSE;
}

BOOL CFileReplacement::Create(const std::string& target) {
  Abandon();
  m_target = target;
  // A short name of its own, whatever the target's length: a name near the
  // file system's limit still leaves room for it.
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temp = folder + ".~write-" + RandomSuffix();
    int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_temp = std::move(temp);  // cannot throw: a file of ours always has its name kept
      return TRUE;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

BOOL CFileReplacement::SetMode(mode_t mode) {
  if (m_fd < 0) return Fail(EBADF);
  if (fchmod(m_fd, mode) != 0) return Fail(errno);
  return TRUE;
}

BOOL CFileReplacement::Write(const void* data, size_t size) {
  if (m_fd < 0) return Fail(EBADF);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(m_fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (n == 0) return Fail(ENOSPC);
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return TRUE;
}

BOOL CFileReplacement::Commit() {
  if (m_fd < 0) return Fail(EBADF);
  // On the disk before it gets the name: after a crash the target holds the
  // old contents or the new, not an empty file.
  if (fsync(m_fd) != 0) return Fail(errno);
  int fd = m_fd;
  m_fd = -1;
  if (close(fd) != 0) return Fail(errno);
  if (rename(m_temp.c_str(), m_target.c_str()) != 0) return Fail(errno);
  m_temp.clear();
  return TRUE;
}

void CFileReplacement::Abandon() {
  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
  }
  if (!m_temp.empty()) {
    unlink(m_temp.c_str());
    m_temp.clear();
  }
}

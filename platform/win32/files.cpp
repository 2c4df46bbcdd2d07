/*
 * Answers Windows-style file calls with POSIX ones. The calls of Windows shape turn errno into a
 * last-error code, mostly through Win32ErrorFromErrno, while WriteAll, ReadWholeFile and ReadAt
 * report plain errno values. A search handle is a heap object that FindFirstFileA makes and
 * FindClose deletes, so a successful search needs exactly one FindClose. The program folder
 * override lives in a static string without a lock.
 */
#include "platform/win32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/lasterror.h"

namespace {

// The search handle: the data of the one entry an exact-path search finds.
struct FindHandle {
  WIN32_FIND_DATAA data;
};

std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

std::string ExecutablePath() {
  // readlink neither terminates the text nor reports a cut, so a count that fills the buffer may
  // be a cut path. The buffer then doubles, 4096 to 8192, until the count is smaller than it.
  std::string path(4096, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

// stat follows a link, so a working link shows its target's attributes and size; for a dangling
// one lstat describes the link itself.
HANDLE FindFirstFileA(LPCSTR fileName, WIN32_FIND_DATAA* findData) {
  struct stat st;
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A link that names nothing is still an entry, as Windows finds it
  // (SomethingExistsAt says the same).
  if (stat(fileName, &st) != 0 && (errno != ENOENT || lstat(fileName, &st) != 0)) {
    SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto* handle = new FindHandle();
  WIN32_FIND_DATAA& d = handle->data;
  d.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  if (access(fileName, W_OK) != 0 && !S_ISDIR(st.st_mode)) d.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  // A size of 5368709120 (0x140000000) gives high 1 and low 0x40000000.
  d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d.nFileSizeLow = static_cast<DWORD>(size & 0xffffffffu);
  const char* slash = std::strrchr(fileName, '/');
  std::strncpy(d.cFileName, slash ? slash + 1 : fileName, MAX_PATH - 1);
  // strncpy writes no terminator when the name fills all the characters it may copy.
  d.cFileName[MAX_PATH - 1] = '\0';
  if (findData) *findData = d;
  return handle;
}

BOOL FindClose(HANDLE findFile) {
  if (findFile == INVALID_HANDLE_VALUE || findFile == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete static_cast<FindHandle*>(findFile);
  return TRUE;
}

BOOL SomethingExistsAt(LPCSTR path) {
  struct stat st;
  // As FindFirstFileA finds entries: a link that names nothing is one.
  if (!path || !*path) return FALSE;
  return stat(path, &st) == 0 || (errno == ENOENT && lstat(path, &st) == 0) ? TRUE : FALSE;
}

BOOL FolderExistsAt(LPCSTR path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

int WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // write may take only part: if 4096 of 10000 bytes go, the next round offers the remaining
    // 5904.
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

BOOL DeleteFileA(LPCSTR fileName) {
  struct stat st;
  if (!fileName || stat(fileName, &st) != 0) {
    SetLastError(fileName ? Win32ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // unlink removes a link itself; the file it names stays.
  if (unlink(fileName) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (module != nullptr || !fileName || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string path = ExecutablePath();
  // The terminator needs a place too: a 20-character path fits size 21, while size 20 gets 19
  // characters and returns 20.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(fileName, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

void SetProgramFolderOverride(const char* folder) {
  std::string f = folder ? folder : "";
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  FolderOverride() = f;
}

const char* GetProgramFolderOverride() {
  // The pointer is into the static string, so it must not be used after the next
  // SetProgramFolderOverride.
  return FolderOverride().empty() ? nullptr : FolderOverride().c_str();
}

// The bytes are appended to what `data` already holds, and a failed read leaves the earlier pieces
// there.
BOOL ReadWholeFile(LPCSTR fileName, std::string* data, int* err) {
  int fd = open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return FALSE;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = errno;
      close(fd);
      return FALSE;
    }
    if (n == 0) break;
    data->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return TRUE;
}

long long ReadAt(int fd, void* data, size_t size, uint64_t offset) {
  for (;;) {
    // Only an interruption repeats the call; a short count goes back to the caller as it is.
    ssize_t n = pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

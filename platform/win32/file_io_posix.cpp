/*
 * Carries out the Win32-style file calls with POSIX ones. CreateFileA packs a descriptor into a
 * HANDLE, and the read, write, seek and close calls unpack it again, so no table of open files is
 * kept and the position lives in the kernel. Failures turn errno into a last error on the way out:
 * calls that take a path go through LookupError, while calls on a handle report EBADF as
 * ERROR_INVALID_HANDLE. FolderTakesNewFiles only answers yes or no and sets no last error.
 */
#include "platform/win32/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

namespace {

// A handle is the descriptor itself; -1 is INVALID_HANDLE_VALUE.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }
// Descriptor 0 makes a null handle, so a failed open must be recognised by INVALID_HANDLE_VALUE,
// not by null.
int DescriptorOf(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

// The errors of looking a path up, as Windows names them: a missing entry
// is ERROR_FILE_NOT_FOUND, a missing or non-folder on the way
// ERROR_PATH_NOT_FOUND.
DWORD LookupError(int err) {
  if (err == ENOENT) return ERROR_FILE_NOT_FOUND;
  if (err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  return Win32ErrorFromErrno(err);
}

// Shifts the epoch first, then scales to 100-nanosecond steps. One second and 250 ns after the
// start of 1970 gives (1 + 11644473600) * 10000000 + 2 = 116444736010000002; the last 50 ns are
// dropped. The sum is signed, so moments before 1970 (negative tv_sec) work too.
FILETIME FileTimeOf(const struct timespec& moment) {
  // Seconds from 1601 to 1970.
  const int64_t kEpochDifference = 11644473600LL;
  const uint64_t value =
      static_cast<uint64_t>((static_cast<int64_t>(moment.tv_sec) + kEpochDifference) * 10000000LL + moment.tv_nsec / 100);
  return FILETIME{static_cast<DWORD>(value & 0xffffffffu), static_cast<DWORD>(value >> 32)};
}

}  // namespace

BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (!fileName || !*fileName || level != GetFileExInfoStandard || !information) {
    // A null or empty name takes precedence: it gives ERROR_PATH_NOT_FOUND even when the level or
    // the buffer is wrong as well.
    SetLastError(!fileName || !*fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st;
  if (stat(fileName, &st) != 0) {
    SetLastError(LookupError(errno));
    return FALSE;
  }
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  data->ftCreationTime = FileTimeOf(st.st_ctim);
  data->ftLastAccessTime = FileTimeOf(st.st_atim);
  data->ftLastWriteTime = FileTimeOf(st.st_mtim);
  // The size goes out in two 32-bit halves: 5368709120 bytes (5 GiB) become high 1 and low
  // 1073741824.
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xffffffffu);
  return TRUE;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, LPVOID /*securityAttributes*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const bool reads = (desiredAccess & GENERIC_READ) != 0, writes = (desiredAccess & GENERIC_WRITE) != 0;
  // A request for neither right still opens for reading, since O_RDONLY is what remains.
  int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
  switch (creationDisposition) {
    // O_EXCL makes the test for an existing entry and the creation one step, so two callers cannot
    // both make the file; the loser gets EEXIST, reported below as ERROR_FILE_EXISTS.
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case OPEN_EXISTING: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  int fd;
  // A signal can interrupt an open that waits; that is no failure of the file, so it is tried
  // again.
  do fd = open(fileName, flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : LookupError(errno));
    return INVALID_HANDLE_VALUE;
  }
  return HandleOf(fd);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID /*overlapped*/) {
  if (read) *read = 0;
  ssize_t n;
  do n = ::read(DescriptorOf(file), buffer, toRead);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetLastError(errno == EBADF ? ERROR_INVALID_HANDLE : Win32ErrorFromErrno(errno));
    return FALSE;
  }
  // Cannot overflow: n is at most toRead. It may be less, so a caller that needs a full buffer
  // must look at the count.
  if (read) *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID /*overlapped*/) {
  if (written) *written = 0;
  // WriteAll returns an errno value, 0 for success. After a failure the count stays 0, so it does
  // not tell how much reached the file.
  int err = WriteAll(DescriptorOf(file), buffer, toWrite);
  if (err != 0) {
    SetLastError(err == EBADF ? ERROR_INVALID_HANDLE : Win32ErrorFromErrno(err));
    return FALSE;
  }
  if (written) *written = toWrite;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, int64_t distance, int64_t* newPosition, DWORD moveMethod) {
  const int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  // A distance of -10 from FILE_END lands ten bytes before the end; 0 from FILE_CURRENT moves
  // nothing and just reports the position.
  off_t position = lseek(DescriptorOf(file), static_cast<off_t>(distance), whence);
  if (position < 0) {
    SetLastError(errno == EBADF ? ERROR_INVALID_HANDLE : Win32ErrorFromErrno(errno));
    return FALSE;
  }
  if (newPosition) *newPosition = static_cast<int64_t>(position);
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  // A close interrupted by a signal has closed the descriptor all the same.
  if (close(DescriptorOf(object)) != 0 && errno != EINTR) {
    SetLastError(errno == EBADF ? ERROR_INVALID_HANDLE : Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileIdentity(LPCSTR fileName, FileIdentity* identity) {
  struct stat st;
  if (!fileName || !*fileName || stat(fileName, &st) != 0) {
    // errno is read only when stat has run; for a null or empty name it would hold an older call's
    // error.
    SetLastError(!fileName || !*fileName ? ERROR_PATH_NOT_FOUND : LookupError(errno));
    return FALSE;
  }
  *identity = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return TRUE;
}

BOOL FolderTakesNewFiles(LPCSTR folder) { return folder && *folder && access(folder, W_OK | X_OK) == 0 ? TRUE : FALSE; }

// Files on Windows, through the W functions (windows_calls.h).
#include <io.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/windows_calls.h"

namespace {

// FILE_ATTRIBUTE_REPARSE_POINT: a link or junction.
const DWORD kReparsePoint = 0x400;

// The caller holds this as an opaque HANDLE from FindFirstFileA until FindClose deletes it; no
// handle of the system stands behind it.
struct FindHandle {
  WIN32_FIND_DATAA data;
};

// Built on first use, so a call made during the start-up of other static objects finds a ready
// string. Nothing locks it.
std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The errno value that the callers of WriteAll expect for a Windows code.
int ErrnoOf(uint32_t code) {
  // Several Windows codes share one errno value, and a code not listed becomes EIO, so a failure
  // never turns into 0, which WriteAll's callers read as success.
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
  }
}

}  // namespace

// One GetFacts lookup fills the whole answer, and its code is passed on unchanged as the last
// error. The handle is allocated only after the lookup succeeded, so the failure paths have
// nothing to free.
HANDLE FindFirstFileA(LPCSTR fileName, WIN32_FIND_DATAA* findData) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  wincall::FileFacts facts;
  uint32_t error = 0;
  if (!wincall::GetFacts(fileName, &facts, &error)) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  auto* handle = new FindHandle();
  WIN32_FIND_DATAA& d = handle->data;
  // Other attribute bits are dropped, and NORMAL stands for none left: 0x21 (read-only and
  // archive) becomes 0x01, while 0x20 (archive alone) becomes 0 and then 0x80.
  d.dwFileAttributes = facts.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  if (d.dwFileAttributes == 0) d.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  // The size is split in two halves: 4294967301 bytes (0x100000005) give high 1 and low 5.
  d.nFileSizeHigh = static_cast<DWORD>(facts.size >> 32);
  d.nFileSizeLow = static_cast<DWORD>(facts.size & 0xffffffffu);
  const char* name = fileName;
  // Each separator moves the start on, so the part after the last one remains: "C:\shop/a.txt"
  // gives "a.txt", and a path without separators stays whole.
  for (const char* p = fileName; *p; ++p)
    if (IsSeparator(*p)) name = p + 1;
  std::strncpy(d.cFileName, name, MAX_PATH - 1);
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
  wincall::FileFacts facts;
  return path && *path && wincall::GetFacts(path, &facts, nullptr) ? TRUE : FALSE;
}

BOOL FolderExistsAt(LPCSTR path) {
  wincall::FileFacts facts;
  // The order matters: `facts` is read only after GetFacts has succeeded.
  return path && *path && wincall::GetFacts(path, &facts, nullptr) && (facts.attributes & FILE_ATTRIBUTE_DIRECTORY)
             ? TRUE
             : FALSE;
}

int WriteAll(int fd, const void* data, size_t size) {
  uint32_t error = 0;
  return wincall::WriteAll(fd, data, size, &error) ? 0 : ErrnoOf(error);
}

BOOL DeleteFileA(LPCSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  wincall::FileFacts facts;
  uint32_t error = 0;
  if (!wincall::GetFacts(fileName, &facts, &error)) {
    SetLastError(error);
    return FALSE;
  }
  // An ordinary folder (0x10) is refused, but a link or junction to a folder (0x410) goes on to
  // RemoveFile.
  if ((facts.attributes & FILE_ATTRIBUTE_DIRECTORY) && !(facts.attributes & kReparsePoint)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!wincall::RemoveFile(fileName, &error)) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (module != nullptr || !fileName || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string path = wincall::ModulePath(nullptr);
  // Equal lengths do not fit, since the terminator needs a place: a 30-character path with size 30
  // is cut to 29 characters and returns 30. A result below `size` therefore means a whole path.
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
  // A null folder becomes the empty string, which GetProgramFolderOverride reports as no override.
  std::string f = folder ? folder : "";
  // "C:\" keeps its separator: "C:" alone is the drive's current folder.
  while (f.size() > 1 && IsSeparator(f.back()) && !(f.size() == 3 && f[1] == ':')) f.pop_back();
  FolderOverride() = f;
}

const char* GetProgramFolderOverride() {
  // The pointer is into the static string and must not be kept across the next
  // SetProgramFolderOverride.
  return FolderOverride().empty() ? nullptr : FolderOverride().c_str();
}

// The file's bytes are added after what `data` already holds. When a read fails part-way the
// pieces read so far stay in it, so callers must go by the result.
BOOL ReadWholeFile(LPCSTR fileName, std::string* data, int* err) {
  uint32_t error = 0;
  int fd = wincall::OpenForReading(fileName ? fileName : "", &error);
  if (fd < 0) {
    wincall::FileFacts facts;
    // Windows refuses to open a folder as a file; Linux opens it and fails
    // the read: the same answer on both.
    if (error == ERROR_ACCESS_DENIED && wincall::GetFacts(fileName, &facts, nullptr) &&
        (facts.attributes & FILE_ATTRIBUTE_DIRECTORY))
      *err = EISDIR;
    else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
      *err = ENOENT;
    else
      *err = error == ERROR_SHARING_VIOLATION ? EBUSY : EACCES;
    return FALSE;
  }
  char buffer[8192];
  // The offset moves by the count really read, so a short read leaves no gap. With full reads a
  // 20000-byte file is read at 0, 8192 and 16384; the read at 20000 gives 0 and ends the loop.
  for (uint64_t offset = 0;;) {
    long long n = wincall::ReadAt(fd, buffer, sizeof buffer, offset, &error);
    if (n < 0) {
      *err = EIO;
      _close(fd);
      return FALSE;
    }
    if (n == 0) break;
    data->append(buffer, static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  _close(fd);
  return TRUE;
}

long long ReadAt(int fd, void* data, size_t size, uint64_t offset) {
  uint32_t error = 0;
  long long n = wincall::ReadAt(fd, data, size, offset, &error);
  // errno is set only on failure; after a success it must not be consulted.
  if (n < 0) errno = ErrnoOf(error);
  return n;
}

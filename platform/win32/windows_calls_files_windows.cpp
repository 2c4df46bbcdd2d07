// Files through the W functions: identity by volume serial and file index,
// renames through to the disk, the private files of replacing.
#define _CRT_RAND_S  // rand_s, the system generator through the C library
#include <stdlib.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "platform/win32/windows_calls.h"

namespace wincall {

// Asks for the size first, then converts into a string of exactly that many UTF-16 units. The
// length is passed explicitly, so no terminator is counted: the two bytes of "é" give n = 1.
std::wstring Wide(const std::string& utf8) {
  // The system call fails on a length of zero, so empty text is answered here.
  if (utf8.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

std::string Utf8(const wchar_t* text, size_t length) {
  if (length == 0) return std::string();
  // For UTF-8 the last two arguments must be null, or the call fails. With no flags set, an
  // unpaired surrogate becomes U+FFFD instead of an error.
  int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
  return out;
}

std::string Utf8(const std::wstring& text) { return Utf8(text.data(), text.size()); }

namespace {

// The descriptor keeps owning the handle: it is closed through the descriptor, not with
// CloseHandle.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Call it straight after the failed system call, before another call can overwrite the last error.
// It returns false so that callers can return its result directly.
bool Fail(uint32_t* error) {
  if (error) *error = GetLastError();
  return false;
}

}  // namespace

bool GetFacts(const std::string& path, FileFacts* facts, uint32_t* error) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return Fail(error);
  facts->attributes = data.dwFileAttributes;
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 0 give 4294967296 bytes.
  facts->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  auto value = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  facts->created = value(data.ftCreationTime);
  facts->accessed = value(data.ftLastAccessTime);
  facts->written = value(data.ftLastWriteTime);
  return true;
}

// Failure is a null pointer, not INVALID_HANDLE_VALUE, so callers test for null. The caller owns
// the handle and closes it with CloseHandleOf.
void* OpenHandle(const std::string& path, uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags,
                 uint32_t* error) {
  // Not inherited by programs the process starts, as on Linux.
  HANDLE h = CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition,
                         flags ? flags : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail(error);
    return nullptr;
  }
  return h;
}

// The end of the file is a success with *read at 0. On failure *read is left as it was.
bool ReadHandle(void* handle, void* data, uint32_t size, uint32_t* read, uint32_t* error) {
  DWORD n = 0;
  if (!ReadFile(handle, data, size, &n, nullptr)) return Fail(error);
  *read = n;
  return true;
}

// Repeats until every byte is written. After a failure, part of the data may already be in the
// file, and how much is not reported.
bool WriteHandle(void* handle, const void* data, uint32_t size, uint32_t* error) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(handle, bytes, size, &n, nullptr)) return Fail(error);
    // A successful write of nothing would repeat this loop for ever, so it is reported as a full
    // disk.
    if (n == 0) {
      if (error) *error = ERROR_DISK_FULL;
      return false;
    }
    bytes += n;
    size -= n;
  }
  return true;
}

// A distance of 0 with FILE_CURRENT as the method reads the position without moving it.
bool SeekHandle(void* handle, int64_t distance, int64_t* position, uint32_t method, uint32_t* error) {
  LARGE_INTEGER move, now;
  move.QuadPart = distance;
  if (!SetFilePointerEx(handle, move, &now, method)) return Fail(error);
  if (position) *position = now.QuadPart;
  return true;
}

bool CloseHandleOf(void* handle, uint32_t* error) { return CloseHandle(handle) ? true : Fail(error); }

// Asks the folder's access rules instead of creating a trial file. A step that fails counts as
// "no".
bool MayAddFiles(const std::string& folder) {
  std::wstring path = Wide(folder);
  // AccessCheck refuses a descriptor without owner and group, so the access list alone is not
  // enough.
  const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  // Meant to fail: it only leaves the needed size, which stays 0 when the descriptor cannot be
  // read at all.
  GetFileSecurityW(path.c_str(), parts, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<unsigned char> descriptor(size);
  if (!GetFileSecurityW(path.c_str(), parts, descriptor.data(), size, &size)) return false;
  HANDLE token = nullptr, impersonation = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &token)) return false;
  bool may = false;
  // AccessCheck takes only an impersonation token, and the process's own is a primary one, hence
  // the duplicate.
  if (DuplicateToken(token, SecurityImpersonation, &impersonation)) {
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD wanted = FILE_ADD_FILE;
    MapGenericMask(&wanted, &mapping);
    PRIVILEGE_SET privileges;
    DWORD privilegesSize = sizeof privileges, granted = 0;
    BOOL status = FALSE;
    // The return value says whether the check could be made, status whether the access is granted;
    // both are needed for a yes.
    if (AccessCheck(descriptor.data(), impersonation, wanted, &mapping, &privileges, &privilegesSize, &granted, &status))
      may = status != FALSE;
    CloseHandle(impersonation);
  }
  CloseHandle(token);
  return may;
}

// Makes one level only: the parent must exist. A name already taken counts as success.
bool MakeFolder(const std::string& path, uint32_t* error) {
  if (CreateDirectoryW(Wide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
  return Fail(error);
}

namespace {
// Two paths with the same volume and index lead to one file, as hard links do.
bool IdentityOfHandle(HANDLE h, FileIdentity* identity, uint32_t* error) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return Fail(error);
  identity->volume = info.dwVolumeSerialNumber;
  identity->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}
}  // namespace

// A symbolic link is followed, so the identity is that of its target.
bool GetIdentity(const std::string& path, FileIdentity* identity, uint32_t* error) {
  // No access rights are needed to read the identity; folders need the
  // backup-semantics flag to be opened at all.
  HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(error);
  bool ok = IdentityOfHandle(h, identity, error);
  CloseHandle(h);
  return ok;
}

bool GetIdentityOfDescriptor(int fd, FileIdentity* identity, uint32_t* error) {
  HANDLE h = HandleOf(fd);
  // The C library reports a bad descriptor through errno, not the last error, so the code is set
  // by hand.
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = ERROR_INVALID_HANDLE;
    return false;
  }
  return IdentityOfHandle(h, identity, error);
}

bool RemoveFile(const std::string& path, uint32_t* error) {
  return DeleteFileW(Wide(path).c_str()) ? true : Fail(error);
}

bool RenameFile(const std::string& from, const std::string& to, bool replace, uint32_t* error) {
  // Write-through holds the call back until the move has reached the disk. Copying is not allowed
  // for, so a move to another volume fails.
  DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags)) return true;
  return Fail(error);
}

// All sharing is granted, so an open reader does not stop others from writing, renaming or
// removing the file.
int OpenForReading(const std::string& path, uint32_t* error) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail(error);
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  // The descriptor takes over the handle only on success; here it would leak unless closed.
  if (fd < 0) {
    CloseHandle(h);
    if (error) *error = ERROR_TOO_MANY_OPEN_FILES;
  }
  return fd;
}

// Returns the bytes read, 0 at the end of the file, or -1. A call reads at most 1 GiB, so a caller
// who needs more must ask again from a later offset.
long long ReadAt(int fd, void* data, size_t size, uint64_t offset, uint32_t* error) {
  OVERLAPPED at = {};
  // The offset travels in two halves: 5 GiB, 0x140000000, becomes OffsetHigh 1 and Offset
  // 0x40000000.
  at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  DWORD ask = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (!ReadFile(HandleOf(fd), data, ask, &n, &at)) {
    // With an explicit offset, reading at or past the end fails with this code instead of
    // succeeding with no bytes.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    Fail(error);
    return -1;
  }
  return static_cast<long long>(n);
}

bool WriteAll(int fd, const void* data, size_t size, uint32_t* error) {
  HANDLE h = HandleOf(fd);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // WriteFile counts in 32 bits, so larger data goes in pieces of at most 1 GiB: 2.5 GiB takes
    // at least three calls.
    DWORD ask = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!WriteFile(h, bytes, ask, &n, nullptr)) return Fail(error);
    if (n == 0) {
      if (error) *error = ERROR_DISK_FULL;
      return false;
    }
    bytes += n;
    size -= n;
  }
  return true;
}

// Gives bare names without the folder, those of subfolders and "." and ".." included where the
// pattern matches. No match and a failed search both give an empty list.
std::vector<std::string> FindNames(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(Wide(folder + "\\" + pattern).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(Utf8(data.cFileName, wcslen(data.cFileName)));
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return names;
}

// A null module stands for the program's own executable.
std::string ModulePath(void* module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    // A path cut short returns the full buffer size, so only a smaller count is a whole path.
    // Otherwise the buffer doubles: 260, 520, 1040.
    if (n < path.size()) return Utf8(path.data(), n);
    path.resize(path.size() * 2);
  }
}

namespace {
// The whole file, as the lock that tells a live writer's file.
bool LockWhole(HANDLE h, bool wait) {
  // The zeroed structure starts the lock at byte 0. Closing the handle releases it.
  OVERLAPPED at = {};
  DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

// Needs a handle opened with DELETE access. The mark can be taken back until the last handle
// closes.
bool SetDeleteOnClose(HANDLE h, bool remove) {
  FILE_DISPOSITION_INFO info;
  info.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}
}  // namespace

// CREATE_NEW fails on an existing name instead of taking over its file. The caller must call
// KeepOnClose with true before closing, or the file disappears.
int CreatePrivateFile(const std::string& path, uint32_t* error) {
  // Others may rename and remove it (the commit renames it while it is
  // open); nobody else reads or writes it.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail(error);
    return -1;
  }
  // Locked, and to go away with the last handle: a killed process leaves
  // nothing. Where the system refuses either, the next writer's clean-up
  // removes what a killed one left.
  LockWhole(h, true);
  SetDeleteOnClose(h, true);
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    if (error) *error = ERROR_TOO_MANY_OPEN_FILES;
  }
  return fd;
}

// The mark says "remove", so keep is turned round.
bool KeepOnClose(int fd, bool keep, uint32_t* error) {
  return SetDeleteOnClose(HandleOf(fd), !keep) ? true : Fail(error);
}

bool ShowFile(int fd, uint32_t* error) {
  FILE_BASIC_INFO info;
  HANDLE h = HandleOf(fd);
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return Fail(error);
  info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  // Attributes of 0 mean "leave unchanged" to the system, so a file that was only hidden would
  // stay hidden without this.
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info) ? true : Fail(error);
}

bool Flush(int fd, uint32_t* error) { return FlushFileBuffers(HandleOf(fd)) ? true : Fail(error); }

// A file from CreatePrivateFile that is still open shares no reading, so opening it here already
// fails. A link is opened itself, not its target.
bool RemoveIfUnlocked(const std::string& path) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // The lock must be won before the file is marked, and is held until the close that removes it.
  bool removed = LockWhole(h, false) && SetDeleteOnClose(h, true);
  CloseHandle(h);
  return removed;
}

bool RandomBytes(void* out, size_t size) {
  // RtlGenRandom, as the C library's rand_s draws it.
  unsigned char* p = static_cast<unsigned char*>(out);
  // Each draw gives four bytes, lowest first: a size of 6 takes two draws and drops two bytes of
  // the second. After a failed draw the earlier bytes are already written.
  for (size_t i = 0; i < size; i += sizeof(unsigned int)) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) return false;
    for (size_t j = 0; j < sizeof value && i + j < size; ++j) p[i + j] = static_cast<unsigned char>(value >> (8 * j));
  }
  return true;
}

}  // namespace wincall

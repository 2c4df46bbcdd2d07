// Files on Windows: the handle is the system's own (CreateFileW), the
// identity the volume serial number and file index.
#include "platform/win32/file_io.h"

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/windows_calls.h"

namespace {

// Returns FALSE so that a caller can set the last error and leave in one statement.
BOOL Fail(uint32_t error) {
  SetLastError(error);
  return FALSE;
}

// Only splits the number into its halves; unlike the POSIX version it changes neither epoch nor
// unit.
FILETIME FileTimeOf(uint64_t value) {
  return FILETIME{static_cast<DWORD>(value & 0xffffffffu), static_cast<DWORD>(value >> 32)};
}

}  // namespace

BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (!fileName || !*fileName || level != GetFileExInfoStandard || !information)
    return Fail(!fileName || !*fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
  wincall::FileFacts facts;
  uint32_t error = 0;
  if (!wincall::GetFacts(fileName, &facts, &error)) return Fail(error);
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  // Reduces the system's attributes to the two values callers are promised; others, such as
  // read-only or hidden, are dropped.
  data->dwFileAttributes = facts.attributes & FILE_ATTRIBUTE_DIRECTORY ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  data->ftCreationTime = FileTimeOf(facts.created);
  data->ftLastAccessTime = FileTimeOf(facts.accessed);
  data->ftLastWriteTime = FileTimeOf(facts.written);
  data->nFileSizeHigh = static_cast<DWORD>(facts.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(facts.size & 0xffffffffu);
  return TRUE;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPVOID /*securityAttributes*/,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  uint32_t error = 0;
  // OpenHandle signals failure with null, but callers test for INVALID_HANDLE_VALUE, so the result
  // is translated below. Share mode and flags take effect here, whereas the POSIX version ignores
  // them.
  void* handle =
      wincall::OpenHandle(fileName, desiredAccess, shareMode, creationDisposition, flagsAndAttributes, &error);
  if (!handle) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID /*overlapped*/) {
  uint32_t n = 0, error = 0;
  if (read) *read = 0;
  // The count arrives in a local, so `read` may be null; after a failure the caller sees the 0 set
  // above.
  if (!wincall::ReadHandle(file, buffer, toRead, &n, &error)) return Fail(error);
  if (read) *read = n;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID /*overlapped*/) {
  uint32_t error = 0;
  if (written) *written = 0;
  if (!wincall::WriteHandle(file, buffer, toWrite, &error)) return Fail(error);
  // WriteHandle hands back no count, so success is taken to mean that all `toWrite` bytes were
  // written.
  if (written) *written = toWrite;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, int64_t distance, int64_t* newPosition, DWORD moveMethod) {
  uint32_t error = 0;
  // `newPosition` is handed on as it came, null included; Fail runs only after the seek has filled
  // in `error`.
  return wincall::SeekHandle(file, distance, newPosition, moveMethod, &error) ? TRUE : Fail(error);
}

BOOL CloseHandle(HANDLE object) {
  uint32_t error = 0;
  return wincall::CloseHandleOf(object, &error) ? TRUE : Fail(error);
}

BOOL GetFileIdentity(LPCSTR fileName, FileIdentity* identity) {
  if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND);
  // This is the wincall type, distinct from the global FileIdentity that callers use. Its two
  // numbers are copied over only after success, so a failure leaves `*identity` untouched.
  wincall::FileIdentity found;
  uint32_t error = 0;
  if (!wincall::GetIdentity(fileName, &found, &error)) return Fail(error);
  *identity = FileIdentity{found.volume, found.index};
  return TRUE;
}

// A null or empty folder is answered FALSE without asking the system. No last error is set here,
// so a caller has only the answer itself to go by.
BOOL FolderTakesNewFiles(LPCSTR folder) { return folder && *folder && wincall::MayAddFiles(folder) ? TRUE : FALSE; }

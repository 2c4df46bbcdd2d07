/*
 * Tells a settings file that is absent, which is acceptable, from one that is present but
 * unreadable, by its attributes first and then by reading one byte.
 */
#include "support/settings_file_check.h"

#include "platform/win32/file_io.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

BOOL CheckSettingsFileReadable(const CString& path, const char* what, CString& error) {
  if (path.IsEmpty()) return TRUE;
  WIN32_FILE_ATTRIBUTE_DATA data;
  bool readable = ::GetFileAttributesExA(path, GetFileExInfoStandard, &data);
  // Other errors, such as a refused access, go on to the message below with the last error still
  // set.
  if (!readable && (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) return TRUE;
  if (readable && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error.Format("%s %s не удаётся прочитать: это папка, а не файл", what, path.GetString());
    return FALSE;
  }
  if (readable) {
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    char byte;
    DWORD read = 0;
    // An empty file passes: ReadFile succeeds there with zero bytes read.
    readable = file != INVALID_HANDLE_VALUE && ::ReadFile(file, &byte, 1, &read, nullptr);
    // Kept across CloseHandle, which could replace the error that the message reports.
    const DWORD why = GetLastError();
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    SetLastError(why);
  }
  if (readable) return TRUE;
  error.Format("%s %s не удаётся прочитать: %s", what, path.GetString(), SystemErrorText(GetLastError()));
  return FALSE;
}

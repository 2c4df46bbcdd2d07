/*
 * Appends text records to a file and tells whether a path exists; the append uses that check to
 * choose both how to open the file and whether a separator is due.
 */
#include "support/file_helpers.h"

#include <cstring>

#include "platform/win32/file_io.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

BOOL FileExists(const char* path) {
  SetLastError(ERROR_SUCCESS);
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(path, &data);
  // Taken before FindClose, which may set the last error itself.
  DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_SUCCESS;
}

BOOL AppendTextToFile(const char* path, const char* text) {
  bool separator = FileExists(path);
  HANDLE file = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, separator ? OPEN_EXISTING : CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  bool ok = ::SetFilePointerEx(file, 0, nullptr, FILE_END) && (!separator || ::WriteFile(file, "\r\n", 2, &written, nullptr)) &&
            ::WriteFile(file, text ? text : "", text ? static_cast<DWORD>(std::strlen(text)) : 0, &written, nullptr);
  // A failed close counts as a failed append, even when both writes went through.
  if (!::CloseHandle(file)) ok = false;
  return ok ? TRUE : FALSE;
}

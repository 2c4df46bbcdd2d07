#include "support/file_helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

BOOL FileExists(const char* path) {
  SetLastError(ERROR_SUCCESS);
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(path, &data);
  DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_SUCCESS;
}

BOOL AppendTextToFile(const char* path, const char* text) {
  bool separator = FileExists(path);
  int fd = separator ? open(path, O_WRONLY | O_CLOEXEC) : open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return FALSE;
  bool ok = lseek(fd, 0, SEEK_END) >= 0 && (!separator || WriteAll(fd, "\r\n", 2) == 0) &&
            WriteAll(fd, text ? text : "", text ? std::strlen(text) : 0) == 0;
  if (close(fd) != 0) ok = false;
  return ok ? TRUE : FALSE;
}

#include "support/program_folder.h"

#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/path_text.h"

CString GetProgramFolder() {
  if (const char* folder = GetProgramFolderOverride()) return CString(folder);
  // MAX_PATH is room enough on Windows; a Linux path can be longer, so a cut
  // path is read again into a larger buffer rather than giving a wrong folder.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n < buffer.size() || GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    buffer.resize(buffer.size() * 2);
  }
  return ProgramFolderOf(buffer.data());
}

CString ProgramFolderOf(const char* modulePath) {
  CString path(modulePath);
  size_t slash = LastPathSeparator(path.GetString());
  return slash == std::string::npos ? path : path.Left(static_cast<int>(slash));
}

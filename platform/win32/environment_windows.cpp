// The environment and the current folder on Windows, through the W
// functions, in UTF-8.
#include <cstring>
#include <string>

#include "platform/win32/environment.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/path_text.h"
#include "platform/win32/windows_calls.h"

namespace {

DWORD CopyOut(const std::string& value, LPSTR buffer, DWORD size) {
  if (!buffer || value.size() >= size) return static_cast<DWORD>(value.size() + 1);
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return static_cast<DWORD>(value.size());
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  std::string value;
  if (!name || !wincall::GetEnvironment(name, &value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyOut(value, buffer, size);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  std::string folder = wincall::CurrentFolder();
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return CopyOut(folder, buffer, size);
}

CString AbsolutePathOf(const CString& path) {
  std::string p = path.GetString();
  // "C:\...", "\\server\share\..." and "\..." (the current drive's root)
  // are taken as they are; "C:name" too, which needs the drive's own
  // current folder.
  if (p.empty() || IsSeparator(p[0]) || (p.size() >= 2 && p[1] == ':')) return path;
  CString folder = GetCurrentFolder();
  if (folder.IsEmpty()) return path;
  // Written with the system's separator throughout, as the current folder
  // is: "out/report.xlsx" from C:\shop is C:\shop\out\report.xlsx.
  for (char& c : p)
    if (c == '/') c = '\\';
  return CString(JoinedPath(folder.GetString(), p).c_str());
}

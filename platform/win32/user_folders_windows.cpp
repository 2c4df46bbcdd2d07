// The user's folders on Windows: the profile folder as home, the roaming
// application data folder (%APPDATA%\Brevan) for this user's settings,
// %ProgramData%\Brevan for the machine's.
#include "platform/win32/user_folders.h"

#include "platform/win32/environment.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/windows_calls.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A path that names a folder without help from the current one.
bool IsFullPath(const CString& path) {
  return (path.GetLength() >= 3 && path[1] == ':' && IsSeparator(path[2])) ||
         (path.GetLength() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

CString WithoutTrailingSeparators(CString path) {
  while (path.GetLength() > 3 && IsSeparator(path[path.GetLength() - 1])) path = path.Left(path.GetLength() - 1);
  return path;
}

}  // namespace

CString GetHomeFolder() {
  CString home = GetEnvironmentText("USERPROFILE");
  return IsFullPath(home) ? WithoutTrailingSeparators(home) : CString();
}

CString GetDefaultWorkFolder() {
  CString home = GetHomeFolder();
  if (!home.IsEmpty()) return home;
  CString temp = GetEnvironmentText("TEMP");
  return IsFullPath(temp) ? WithoutTrailingSeparators(temp) : CString("C:\\");
}

CString GetUserSettingsFolder() {
  CString data(wincall::ApplicationDataFolder().c_str());
  if (!IsFullPath(data)) return CString();
  return WithoutTrailingSeparators(data) + "\\Brevan";
}

CString GetMachineSettingsFolder() {
  CString data = GetEnvironmentText("ProgramData");
  if (!IsFullPath(data)) data = "C:\\ProgramData";
  return WithoutTrailingSeparators(data) + "\\Brevan";
}

BOOL MakeUserSettingsFolder() {
  CString folder = GetUserSettingsFolder();
  if (folder.IsEmpty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The application data folder is the user's own; only Brevan's is made.
  uint32_t error = 0;
  if (!wincall::MakeFolder(folder.GetString(), &error)) {
    SetLastError(error);
    return FALSE;
  }
  return FolderExistsAt(folder) ? TRUE : (SetLastError(ERROR_PATH_NOT_FOUND), FALSE);
}

#include "support/shop_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/profile.h"
#include "support/file_helpers.h"
#include "support/program_folder.h"

namespace {

CString HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return CString(home);
  if (const passwd* entry = getpwuid(getuid()))
    if (entry->pw_dir && entry->pw_dir[0] == '/') return CString(entry->pw_dir);
  return CString();
}

CString WithoutTrailingSlashes(CString path) {
  while (path.GetLength() > 1 && path[path.GetLength() - 1] == '/') path = path.Left(path.GetLength() - 1);
  return path;
}

// The "shop folder" value of one settings file, made absolute; empty when
// the file does not name one.
CString ShopFolderIn(const CString& file) {
  if (file.IsEmpty()) return CString();
  // A folder path may be as long as the system allows.
  std::vector<char> value(4096);
  ::GetPrivateProfileStringA("General", "shop folder", "", value.data(), static_cast<DWORD>(value.size()), file);
  CString folder(value.data());
  if (folder.IsEmpty()) return folder;
  if (folder == "~" || folder.Left(2) == "~/") {
    CString home = HomeFolder();
    if (home.IsEmpty()) return CString();
    folder = home + folder.Mid(1);
  } else if (folder[0] != '/') {
    folder = ProgramFolderOf(file) + "/" + folder;
  }
  return WithoutTrailingSlashes(folder);
}

}  // namespace

CString GetUserSettingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  if (config && config[0] == '/') return WithoutTrailingSlashes(CString(config)) + "/brevan";
  CString home = HomeFolder();
  return home.IsEmpty() ? home : WithoutTrailingSlashes(home) + "/.config/brevan";
}

CString GetUserSettingsFile() {
  CString folder = GetUserSettingsFolder();
  return folder.IsEmpty() ? folder : folder + "/brevan.ini";
}

CString GetSystemSettingsFile() {
  const char* file = std::getenv("BREVAN_TEST_SYSTEM_SETTINGS");
  return CString(file && *file ? file : "/etc/brevan/brevan.ini");
}

CString GetConfiguredShopFolder(CString* settingsFile) {
  for (const CString& file : {GetUserSettingsFile(), GetSystemSettingsFile()}) {
    CString folder = ShopFolderIn(file);
    if (folder.IsEmpty()) continue;
    if (settingsFile) *settingsFile = file;
    return folder;
  }
  return CString();
}

BOOL IsShopProgramFolder(const CString& folder) {
  for (const char* name : {"/kesto.exe", "/kesto.ini", "/kesto.db"})
    if (FileExists(folder + name)) return TRUE;
  return FALSE;
}

BOOL MakeUserSettingsFolder() {
  CString folder = GetUserSettingsFolder();
  if (folder.IsEmpty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  for (int slash = folder.Find('/', 1);; slash = folder.Find('/', slash + 1)) {
    CString part = slash < 0 ? folder : folder.Left(slash);
    if (mkdir(part, 0700) != 0 && errno != EEXIST) {
      SetLastError(Win32ErrorFromErrno(errno));
      return FALSE;
    }
    if (slash < 0) break;
  }
  if (!FolderExistsAt(folder)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

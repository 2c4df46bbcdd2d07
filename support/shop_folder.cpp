/*
 * Finds the shop folder that the settings name and recognises a shop program's folder by its
 * files. The user's file is asked before the machine's, and the first usable value wins. A file
 * that cannot be read looks here like one that names nothing, so the readability check is what
 * tells the two apart.
 */
#include "support/shop_folder.h"

#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/path_text.h"
#include "platform/win32/profile.h"
#include "platform/win32/user_folders.h"
#include "support/file_helpers.h"
#include "support/program_folder.h"
#include "support/settings_file_check.h"
#include "support/settings_files.h"

namespace {

// Stops at one character so that "/" stays the root; "/srv/shop//" becomes "/srv/shop".
CString WithoutTrailingSlashes(CString path) {
  while (path.GetLength() > 1 && IsPathSeparator(path[path.GetLength() - 1])) path = path.Left(path.GetLength() - 1);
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
    CString home = GetHomeFolder();
    // Without a home folder the value counts as not given, and the search goes on to the next
    // file.
    if (home.IsEmpty()) return CString();
    // Mid(1) drops only the "~": with the home /home/u, "~/shop" becomes "/home/u/shop".
    folder = home + folder.Mid(1);
  } else if (!IsFullPath(folder.GetString())) {
    folder = JoinedPath(ProgramFolderOf(file).GetString(), folder.GetString()).c_str();
  }
  return WithoutTrailingSlashes(folder);
}

}  // namespace

CString GetConfiguredShopFolder(CString* settingsFile) {
  for (const CString& file :
       {SettingsFilePath(SettingsFile::UserShopFolder), SettingsFilePath(SettingsFile::MachineShopFolder)}) {
    CString folder = ShopFolderIn(file);
    if (folder.IsEmpty()) continue;
    if (settingsFile) *settingsFile = file;
    return folder;
  }
  return CString();
}

BOOL IsShopFolderGivenOnCommandLine() {
  const char* folder = GetProgramFolderOverride();
  // An override alone proves nothing: one equal to the configured folder counts as coming from the
  // settings.
  return folder && GetConfiguredShopFolder() != folder;
}

BOOL CheckShopFolderSettingsReadable(CString& error) {
  // Both files must pass, even when the user's file already names a folder.
  for (SettingsFile file : {SettingsFile::UserShopFolder, SettingsFile::MachineShopFolder})
    if (!CheckSettingsFileReadable(SettingsFilePath(file), "файл настроек программы", error)) return FALSE;
  return TRUE;
}

BOOL IsShopProgramFolder(const CString& folder) {
  for (const char* name : {"/kesto.exe", "/kesto.ini", "/kesto.db"})
    if (FileExists(folder + name)) return TRUE;
  return FALSE;
}

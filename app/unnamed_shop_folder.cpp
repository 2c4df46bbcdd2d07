/*
 * Decides whether the program was started with no shop folder named or found, recognises system
 * install folders, and composes the Russian advice on naming one.
 */
#include "app/unnamed_shop_folder.h"

#include <cstring>

#include "support/program_folder.h"
#include "support/settings_files.h"
#include "support/shop_folder.h"

BOOL IsShopFolderUnnamed(FolderOption folderOption) {
  // A settings file that cannot be read may name one: the connection says so.
  CString unreadable;
  // Stops at the first failed test, so a folder given on the command line wins without the
  // settings being read.
  return folderOption == FolderOption::NotGiven && GetConfiguredShopFolder().IsEmpty() &&
         CheckShopFolderSettingsReadable(unreadable) && !IsShopProgramFolder(GetProgramFolder());
}

BOOL IsInstalledProgramFolder(const CString& folder) {
  static const char* const kProgramFolders[] = {"/usr/bin", "/usr/local/bin", "/bin", "/usr/games", "/usr/local/games"};
  // Whole-path match: "/usr/bin" counts, "/usr/bin/brevan" does not.
  for (const char* programs : kProgramFolders)
    if (folder == programs) return TRUE;
  // The closing slash keeps the match to real subfolders: "/opt/brevan" counts, "/optional" and
  // "/opt" itself do not.
  for (const char* root : {"/opt/", "/snap/"})
    if (folder.Left(static_cast<int>(std::strlen(root))) == root) return TRUE;
  return FALSE;
}

CString HowToNameTheShopFolder(const CString& command) {
  CString userFile = SettingsFilePath(SettingsFile::UserShopFolder);
  // Used only in the message text, which would otherwise name no file.
  if (userFile.IsEmpty()) userFile = "~/.config/brevan/brevan.ini";
  return "В папке " + GetProgramFolder() +
         " нет ни kesto.exe, ни kesto.ini, ни kesto.db. Укажите папку магазина в файле " + userFile +
         " (для всех пользователей компьютера — в " + SettingsFilePath(SettingsFile::MachineShopFolder) +
         "):\n\n[General]\nshop folder=/путь/к/папке/магазина\n\nили запустите программу так: " + command +
         " --folder /путь/к/папке/магазина";
}

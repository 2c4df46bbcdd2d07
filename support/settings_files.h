// Every settings file the program reads or writes, and where each one lies:
// the one place that joins a settings file's name to its folder.
#pragma once

#include "platform/win32/cstring.h"

enum class SettingsFile {
  // kesto.ini in the shop folder: the shop program's own settings (its
  // database), read only.
  ShopProgram,
  // export1c.ini in the shop folder: the period the dialog shows.
  ShopPeriod,
  // export1c.ini in the user's settings folder: the period of a user whom
  // the shop folder refuses, for that one shop folder.
  UserPeriod,
  // brevan.ini in the user's settings folder: the shop folder it names.
  UserShopFolder,
  // brevan.ini in the machine's settings folder, for every user: the shop
  // folder it names. Tests name another file through
  // BREVAN_TEST_SYSTEM_SETTINGS.
  MachineShopFolder,
  // save-dialog.ini in the user's settings folder: the save dialog's last
  // folder.
  SaveDialog,
};

// Every settings file, in the order above.
constexpr SettingsFile kAllSettingsFiles[] = {SettingsFile::ShopProgram,    SettingsFile::ShopPeriod,
                                              SettingsFile::UserPeriod,     SettingsFile::UserShopFolder,
                                              SettingsFile::MachineShopFolder, SettingsFile::SaveDialog};

// The file's path; empty when its folder is not known (a user's file when
// no home folder is known).
CString SettingsFilePath(SettingsFile file);

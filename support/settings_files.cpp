/*
 * Turns each kind of settings file into a path by joining a fixed name to the program's, the
 * user's or the machine's folder. Nothing is cached here: the folders are asked for at each call.
 */
#include "support/settings_files.h"

#include "platform/win32/environment.h"
#include "platform/win32/path_text.h"
#include "platform/win32/user_folders.h"
#include "support/program_folder.h"

namespace {

// An unknown folder stays empty instead of being joined to the name, so that callers can test the
// path with IsEmpty.
CString InFolder(const CString& folder, const char* name) {
  return folder.IsEmpty() ? folder : CString(JoinedPath(folder.GetString(), name).c_str());
}

}  // namespace

CString SettingsFilePath(SettingsFile file) {
  switch (file) {
    case SettingsFile::ShopProgram: return JoinedPath(GetProgramFolder().GetString(), "kesto.ini").c_str();
    case SettingsFile::ShopPeriod: return JoinedPath(GetProgramFolder().GetString(), "export1c.ini").c_str();
    case SettingsFile::UserPeriod: return InFolder(GetUserSettingsFolder(), "export1c.ini");
    case SettingsFile::UserShopFolder: return InFolder(GetUserSettingsFolder(), "brevan.ini");
    case SettingsFile::MachineShopFolder: {
      // A non-empty variable replaces the whole path, file name included.
      CString test = GetEnvironmentText("BREVAN_TEST_SYSTEM_SETTINGS");
      return test.IsEmpty() ? InFolder(GetMachineSettingsFolder(), "brevan.ini") : test;
    }
    case SettingsFile::SaveDialog: return InFolder(GetUserSettingsFolder(), "save-dialog.ini");
  }
  return CString();
}

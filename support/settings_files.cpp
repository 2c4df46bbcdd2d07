#include "support/settings_files.h"

#include "platform/win32/environment.h"
#include "platform/win32/user_folders.h"
#include "support/program_folder.h"

namespace {

CString InFolder(const CString& folder, const char* name) {
  return folder.IsEmpty() ? folder : folder + "/" + name;
}

}  // namespace

CString SettingsFilePath(SettingsFile file) {
  switch (file) {
    case SettingsFile::ShopProgram: return GetProgramFolder() + "/kesto.ini";
    case SettingsFile::ShopPeriod: return GetProgramFolder() + "/export1c.ini";
    case SettingsFile::UserPeriod: return InFolder(GetUserSettingsFolder(), "export1c.ini");
    case SettingsFile::UserShopFolder: return InFolder(GetUserSettingsFolder(), "brevan.ini");
    case SettingsFile::MachineShopFolder: {
      CString test = GetEnvironmentText("BREVAN_TEST_SYSTEM_SETTINGS");
      return test.IsEmpty() ? InFolder(GetMachineSettingsFolder(), "brevan.ini") : test;
    }
    case SettingsFile::SaveDialog: return InFolder(GetUserSettingsFolder(), "save-dialog.ini");
  }
  return CString();
}

#include "export/replaced_file.h"

#include <string>
#include <vector>

#include "platform/win32/file_io.h"
#include "platform/win32/files.h"
#include "support/program_folder.h"
#include "support/settings_files.h"

namespace {

// The files of the shop and of this program that a report never replaces.
std::vector<std::string> ProtectedFiles() {
  std::string shop = GetProgramFolder().GetString();
  std::vector<std::string> files;
  for (const char* name : {"/kesto.db", "/kesto.db-wal", "/kesto.db-shm", "/kesto.db-journal", "/kesto.exe"})
    files.push_back(shop + name);
  for (SettingsFile settings : {SettingsFile::ShopProgram, SettingsFile::ShopPeriod, SettingsFile::UserShopFolder,
                                SettingsFile::MachineShopFolder}) {
    CString path = SettingsFilePath(settings);
    if (!path.IsEmpty()) files.push_back(path.GetString());
  }
  char self[4096];
  DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  if (length > 0 && length < sizeof self) files.push_back(self);
  return files;
}

}  // namespace

BOOL MayReplaceFile(const CString& path, ExistingFile* existing, CString& error) {
  *existing = ExistingFile::Refuse;
  if (!SomethingExistsAt(path)) return TRUE;
  FileIdentity target;
  bool named = GetFileIdentity(path, &target);  // false for a link that names nothing
  if (named && FolderExistsAt(path)) return TRUE;
  if (named) {
    for (const std::string& file : ProtectedFiles()) {
      FileIdentity own;
      if (GetFileIdentity(file.c_str(), &own) && own == target) {
        error.Format("файл \"%s\" — это файл программы магазина или её настроек, отчёт не записывается поверх него",
                     path.GetString());
        return FALSE;
      }
    }
  }
  *existing = ExistingFile::Replace;
  return TRUE;
}

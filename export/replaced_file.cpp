#include "export/replaced_file.h"

#include <string>
#include <vector>

#include "platform/win32/file_io.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "support/program_folder.h"
#include "support/settings_files.h"

namespace {

// The files of the shop and of this program that a report never replaces.
std::vector<std::string> ProtectedFiles() {
  std::string shop = GetProgramFolder().GetString();
  std::vector<std::string> files;
  for (const char* name : {"/kesto.db", "/kesto.db-wal", "/kesto.db-shm", "/kesto.db-journal", "/kesto.exe"})
    files.push_back(shop + name);
  // Every file the program reads as its settings, where it reads it.
  for (SettingsFile settings : kAllSettingsFiles) {
    CString path = SettingsFilePath(settings);
    if (!path.IsEmpty()) files.push_back(path.GetString());
  }
  // The Firebird database that kesto.ini names by a path on this machine.
  char database[256] = "";
  GetPrivateProfileStringA("General", "FIREBIRD DATABASE", "", database, sizeof database - 1,
                           SettingsFilePath(SettingsFile::ShopProgram));
  if (database[0] == '/') files.push_back(database);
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
  // A device, a pipe or a socket (/dev/null, /dev/stdout) takes no
  // workbook, and a save would put a file in its place.
  if (WhatPathHolds(path.GetString()) == PathHolds::OtherFile) {
    error.Format("\"%s\" — это не обычный файл, отчёт не записывается на его место", path.GetString());
    return FALSE;
  }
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

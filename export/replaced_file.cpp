#include "export/replaced_file.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/win32/files.h"
#include "support/program_folder.h"

namespace {

// The files of the shop and of this program that a report never replaces.
std::vector<std::string> ProtectedFiles() {
  std::string shop = GetProgramFolder().GetString();
  std::vector<std::string> files;
  for (const char* name : {"/kesto.db", "/kesto.db-wal", "/kesto.db-shm", "/kesto.db-journal", "/kesto.ini",
                           "/kesto.exe", "/export1c.ini"})
    files.push_back(shop + name);
  const char* config = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  if (config && *config)
    files.push_back(std::string(config) + "/brevan/brevan.ini");
  else if (home && *home)
    files.push_back(std::string(home) + "/.config/brevan/brevan.ini");
  files.push_back("/etc/brevan/brevan.ini");
  char self[4096];
  DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  if (length > 0 && length < sizeof self) files.push_back(self);
  return files;
}

}  // namespace

BOOL MayReplaceFile(const CString& path, ExistingFile* existing, CString& error) {
  *existing = ExistingFile::Refuse;
  struct stat entry;
  if (lstat(path, &entry) != 0) return TRUE;
  struct stat target;
  bool named = stat(path, &target) == 0;  // false for a link that names nothing
  if (named && S_ISDIR(target.st_mode)) return TRUE;
  // A device, a pipe or a socket (/dev/null, /dev/stdout) takes no
  // workbook, and a save would put a file in its place.
  if (WhatPathHolds(path.GetString()) == PathHolds::OtherFile) {
    error.Format("\"%s\" — это не обычный файл, отчёт не записывается на его место", path.GetString());
    return FALSE;
  }
  if (named) {
    for (const std::string& file : ProtectedFiles()) {
      struct stat own;
      if (stat(file.c_str(), &own) == 0 && own.st_dev == target.st_dev && own.st_ino == target.st_ino) {
        error.Format("файл \"%s\" — это файл программы магазина или её настроек, отчёт не записывается поверх него",
                     path.GetString());
        return FALSE;
      }
    }
  }
  *existing = ExistingFile::Replace;
  return TRUE;
}

// The save dialog's starting folder on Windows: the remembered one, else
// the user's documents folder (the shell's known folder), else the
// profile folder.
#include "platform/ui/save_folder_memory.h"

#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "platform/win32/windows_calls.h"

namespace {

// Section and key name the stored entry; writing under other names than those read would make
// every remembered folder unreadable.
const char kSection[] = "Save dialog";
const char kKey[] = "Last folder";

std::string g_file;
bool (*g_makeFolder)() = nullptr;

// A full path: "C:\..." or a network "\\server\share\...".
bool IsFolder(const std::string& path) {
  // The size checks come first because they keep the indexing in range. "C:" fails for want of a
  // third character and "C:\" passes; a relative path is refused even if it exists.
  bool full = (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
              (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[1] == path[0]);
  return full && FolderExistsAt(path.c_str());
}

// A line break would split the stored line, and reading an entry drops trailing blanks, so such a
// folder would come back as another one. back() needs a non-empty string.
bool KeptAsItIs(const std::string& folder) {
  return folder.find_first_of("\r\n") == std::string::npos && folder.back() != ' ' && folder.back() != '\t';
}

std::string HomeFolder() {
  std::string home;
  return wincall::GetEnvironment("USERPROFILE", &home) && !home.empty() ? home : "C:\\";
}

}  // namespace

void SetSaveFolderMemory(const std::string& file, bool (*makeFolder)()) {
  g_file = file;
  g_makeFolder = makeFolder;
}

std::string InitialSaveFolder() {
  if (!g_file.empty()) {
    char folder[4096];
    ::GetPrivateProfileStringA(kSection, kKey, "", folder, sizeof folder, g_file.c_str());
    // A missing file or entry yields the empty default, which IsFolder refuses, so the documents
    // folder is tried next.
    if (IsFolder(folder)) return folder;
  }
  std::string documents = wincall::DocumentsFolder();
  if (IsFolder(documents)) return documents;
  return HomeFolder();
}

void RememberSaveFolder(const std::string& folder) {
  // IsFolder goes before KeptAsItIs because it turns away the empty string.
  if (g_file.empty() || !IsFolder(folder) || !KeptAsItIs(folder)) return;
  if (g_makeFolder && !g_makeFolder()) return;
  ::WritePrivateProfileStringA(kSection, kKey, folder.c_str(), g_file.c_str());
}

#include "platform/ui/save_folder_memory.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "platform/win32/user_folders.h"

extern char** environ;

namespace {

const char kSection[] = "Save dialog";
const char kKey[] = "Last folder";

std::string g_file;
bool (*g_makeFolder)() = nullptr;

bool IsFolder(const std::string& path) {
  return !path.empty() && path[0] == '/' && FolderExistsAt(path.c_str());
}

// The settings file holds a value on one line and gives it back without
// the blanks at its end: a folder it would give back as another one is not
// kept ("/srv/a\nb" would come back as "/srv/a").
bool KeptAsItIs(const std::string& folder) {
  return folder.find_first_of("\r\n") == std::string::npos && folder.back() != ' ' && folder.back() != '\t';
}

std::string HomeFolder() {
  CString home = GetHomeFolder();
  return home.IsEmpty() ? "/" : home.GetString();
}

// What xdg-user-dir says, its line end taken off; empty when it cannot be
// run. It is started without a shell.
std::string UserDir(const char* which) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-user-dir", argument = which;
  char* argv[] = {&program[0], &argument[0], nullptr};
  pid_t child = 0;
  int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
  }
  close(pipeEnds[0]);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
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
    if (IsFolder(folder)) return folder;
  }
  std::string documents = UserDir("DOCUMENTS");
  if (IsFolder(documents)) return documents;
  return HomeFolder();
}

void RememberSaveFolder(const std::string& folder) {
  if (g_file.empty() || !IsFolder(folder) || !KeptAsItIs(folder)) return;
  if (g_makeFolder && !g_makeFolder()) return;
  ::WritePrivateProfileStringA(kSection, kKey, folder.c_str(), g_file.c_str());
}

/*
 * Works out the folders from environment variables first and the account database second,
 * accepting only values that start with a slash. The settings folder builds on the home folder,
 * and an empty home carries through as an empty result. Making the settings folder starts from
 * that same path, so both agree on the place.
 */
#include "platform/win32/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/win32/environment.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

namespace {

CString WithoutTrailingSlashes(CString path) {
  while (path.GetLength() > 1 && path[path.GetLength() - 1] == '/') path = path.Left(path.GetLength() - 1);
  return path;
}

// The account database's home folder of this user; empty when it names none.
CString AccountHomeFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    passwd entry;
    passwd* found = nullptr;
    int failure = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    // Doubles the buffer from 4096 bytes up to 1 MiB; ERANGE at that size falls through to the
    // empty result.
    if (failure == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (failure != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/') return CString();
    return CString(found->pw_dir);
  }
}

}  // namespace

CString GetHomeFolder() {
  CString home = GetEnvironmentText("HOME");
  if (!home.IsEmpty() && home[0] == '/') return home;
  return AccountHomeFolder();
}

CString GetDefaultWorkFolder() {
  CString home = GetHomeFolder();
  return home.IsEmpty() ? CString("/tmp") : home;
}

CString GetUserSettingsFolder() {
  CString config = GetEnvironmentText("XDG_CONFIG_HOME");
  if (!config.IsEmpty() && config[0] == '/') return WithoutTrailingSlashes(config) + "/brevan";
  CString home = GetHomeFolder();
  return home.IsEmpty() ? home : WithoutTrailingSlashes(home) + "/.config/brevan";
}

CString GetMachineSettingsFolder() { return CString("/etc/brevan"); }

BOOL MakeUserSettingsFolder() {
  CString folder = GetUserSettingsFolder();
  if (folder.IsEmpty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The search starts at 1 to skip the leading slash: /a/b/c tries /a, /a/b and then, when no
  // slash is left, the whole path.
  for (int slash = folder.Find('/', 1);; slash = folder.Find('/', slash + 1)) {
    CString part = slash < 0 ? folder : folder.Left(slash);
    if (mkdir(part, 0700) != 0 && errno != EEXIST) {
      SetLastError(Win32ErrorFromErrno(errno));
      return FALSE;
    }
    if (slash < 0) break;
  }
  // EEXIST also comes back when a plain file has the name, so the loop alone does not prove a
  // folder.
  if (!FolderExistsAt(folder)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

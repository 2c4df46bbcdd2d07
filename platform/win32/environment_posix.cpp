/*
 * Answers environment and current-folder queries from getenv and getcwd under the Win32 length
 * rules, which the retry loops of GetEnvironmentText and GetCurrentFolder rely on.
 */
#include "platform/win32/environment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/lasterror.h"

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  const char* value = name ? std::getenv(name) : nullptr;
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const size_t length = std::strlen(value);
  // The terminator needs a place too: 255 bytes fit in a size of 256, while 256 bytes return 257,
  // the size to ask with next.
  if (!buffer || length >= size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, value, length + 1);
  return static_cast<DWORD>(length);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  std::string folder(4096, '\0');
  while (!getcwd(&folder[0], folder.size())) {
    // ERANGE means only that the path is longer than the room, so the room doubles.
    if (errno != ERANGE) {
      SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
      return 0;
    }
    folder.resize(folder.size() * 2);
  }
  const size_t length = std::strlen(folder.c_str());
  if (!buffer || length >= size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, folder.c_str(), length + 1);
  return static_cast<DWORD>(length);
}

CString AbsolutePathOf(const CString& path) {
  if (path.IsEmpty() || path[0] == '/') return path;
  CString folder = GetCurrentFolder();
  if (folder.IsEmpty()) return path;
  // The root already ends in a slash: "/" and "a" give "/a", not "//a".
  return (folder == "/" ? folder : folder + "/") + path;
}

/*
 * Path rules for a system where "/" is the only separator, so a backslash is an ordinary character
 * of a name.
 */
#include "platform/win32/path_text.h"

bool IsPathSeparator(char c) { return c == '/'; }

size_t LastPathSeparator(const std::string& path) { return path.rfind('/'); }

bool IsFullPath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string JoinedPath(const std::string& folder, const std::string& name) {
  // An empty folder adds no "/", which would make the name absolute.
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FileUriPath(const std::string& path) { return path; }

/*
 * Path rules that accept both separators on input, write a backslash when joining, and turn all of
 * them to "/" for a URI.
 */
#include "platform/win32/path_text.h"

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

size_t LastPathSeparator(const std::string& path) { return path.find_last_of("\\/"); }

bool IsFullPath(const std::string& path) {
  if (!path.empty() && IsPathSeparator(path[0])) return true;
  // "C:shop" fails here, since it depends on the drive's current folder.
  return path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2]);
}

std::string JoinedPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (IsPathSeparator(folder.back()) || (folder.size() == 2 && folder[1] == ':')) return folder + name;
  return folder + "\\" + name;
}

std::string FileUriPath(const std::string& path) {
  std::string uri = path;
  for (char& c : uri)
    if (c == '\\') c = '/';
  // "C:/..." names a drive; "//server/share/..." a network share, which a
  // URI writes after an empty authority.
  if (uri.size() >= 2 && uri[1] == ':') return "/" + uri;
  // "\\server\share" is "//server/share" by now and leaves as "////server/share".
  if (uri.compare(0, 2, "//") == 0) return "//" + uri;
  return uri;
}

// Paths as text, by the rules of the system: the separator ("/" on Linux;
// "\" or "/" on Windows, which writes "\"), joining a folder and a name,
// and a path as a file: URI writes it.
#pragma once

#include <string>

// TRUE for a character that separates the parts of a path.
bool IsPathSeparator(char c);
// Where the last separator of the path stands; npos when it has none.
size_t LastPathSeparator(const std::string& path);
// TRUE for a path that names its file without the current folder: "/..."
// on Linux; "C:\...", "\\server\share\..." or "\..." (the current drive's
// root) on Windows.
bool IsFullPath(const std::string& path);
// `folder` and `name` joined with one separator (none is added after a
// separator that ends the folder, or after a bare drive "C:").
std::string JoinedPath(const std::string& folder, const std::string& name);
// The path as the path part of a file: URI takes it (before the escapes):
// on Windows "C:\shop\kesto.db" is "/C:/shop/kesto.db", so that the drive
// is not read as a relative name; on Linux the path as it is.
std::string FileUriPath(const std::string& path);

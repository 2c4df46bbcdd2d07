// Before a save puts its workbook where a file already stands (the person
// agreed to replace it in the save dialog): may that file be replaced?
// Nothing is removed here; the save itself puts the new file in its place
// in one step, so the older file stays whole until then.
#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/file_replace.h"

// How the save treats the file at `path`: ExistingFile::Refuse when nothing
// replaceable stands there (no entry, or a folder, which the save then
// refuses itself), ExistingFile::Replace for a file, or a link, that may be
// replaced. FALSE with the reason for what is never replaced: anything that
// is not a regular file (a device, a pipe), the shop's database and its
// companions, every settings file the program reads (SettingsFilePath), the
// Firebird database file that kesto.ini names by a local path, the shop
// program and this program. These are told by their identity
// (device and inode), so that no other spelling of the path (a link, "..",
// a second hard link) gets past.
BOOL MayReplaceFile(const CString& path, ExistingFile* existing, CString& error);

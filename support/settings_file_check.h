// Whether a settings file that is there can be read: a file that cannot
// be, or a folder in its place, would silently give the defaults of every
// setting in it, and the person would be told of things (a kesto.db, the
// program's own folder) that the settings never named.
#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// TRUE when nothing is at `path` or a file there can be read; FALSE with
// "<what> <path> не удаётся прочитать: <reason>" otherwise ("это папка, а
// не файл" for a folder).
BOOL CheckSettingsFileReadable(const CString& path, const char* what, CString& error);

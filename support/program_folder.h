#pragma once

#include "platform/win32/cstring.h"

// The folder of the running executable, without a trailing "/", or the
// folder that program entry named instead (--folder DIR). A path without any "/" is returned
// whole. Callers append their file names with a leading "/".
CString GetProgramFolder();

// The folder part of a program file's path: everything before the last "/",
// or the whole path when it has none.
CString ProgramFolderOf(const char* modulePath);

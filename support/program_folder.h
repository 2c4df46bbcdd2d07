#pragma once

#include "platform/win32/cstring.h"

// The folder of the running executable, without a trailing "/", or the
// folder that program entry named instead (--folder DIR). A path without any "/" is returned
// whole. Callers append their file names with a leading "/".
CString GetProgramFolder();

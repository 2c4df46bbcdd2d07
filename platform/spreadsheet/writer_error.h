// The HRESULTs that a failed save or cell write answers with, from what the
// C library and the file replacement report.
#pragma once

#include "platform/com/com_types.h"

namespace spreadsheet {

// An errno value of a failed file operation: HRESULT_FROM_WIN32 of the
// Windows code that means the same (Win32ErrorFromErrno), but for out of
// memory (E_OUTOFMEMORY), a missing entry (the target is always a new file
// in a folder: the folder is missing) and a read-only file system (access
// denied, as a folder that refuses new files); 0, a failure without a
// reason, as E_FAIL.
HRESULT HResultFromErrno(int err);

// The last error of a failed file replacement (CFileReplacement).
HRESULT HResultFromReplacement(DWORD lastError);

}  // namespace spreadsheet

// The HRESULTs that a failed save or cell write answers with, from what the
// C library and the file replacement report.
#pragma once

#include "platform/com/com_types.h"

namespace spreadsheet {

// An errno value of a failed file operation: disk errors come back as
// HRESULT_FROM_WIN32 of the Win32 code (disk full, file too large, access
// denied, path not found), 0 and anything unknown as E_FAIL.
HRESULT HResultFromErrno(int err);

// The last error of a failed file replacement (CFileReplacement).
HRESULT HResultFromReplacement(DWORD lastError);

}  // namespace spreadsheet

// The HRESULTs that a failed save or cell write answers with, from what
// libxlsxwriter, the C library and the file replacement report.
#pragma once

#include <cstdint>

#include "platform/com/com_types.h"

namespace spreadsheet {

// An lxw_error (as an int, so that callers need not see libxlsxwriter) and
// the errno that the failing call left: disk errors come back as
// HRESULT_FROM_WIN32 of the Win32 code, anything unknown as E_FAIL.
HRESULT HResultFromWriter(int writerError, int err);

// The last error of a failed file replacement (CFileReplacement).
HRESULT HResultFromReplacement(DWORD lastError);

// A written package found cut short (package_check.h). libxlsxwriter does
// not check its writes into its temporary files, so the reason is not
// reported anywhere: a part that stopped at the process's file-size limit
// (RLIMIT_FSIZE) was too large, any other ran out of disk space.
// `cutPartSize`: the size of the part cut short, 0 when unknown.
HRESULT HResultOfCutPackage(uint64_t cutPartSize);

}  // namespace spreadsheet

// The HRESULTs that a failed save or cell write answers with, from what
// libxlsxwriter and the C library report.
#pragma once

#include "platform/com/com_types.h"

namespace spreadsheet {

// An lxw_error (as an int, so that callers need not see libxlsxwriter) and
// the errno that the failing call left: disk errors come back as
// HRESULT_FROM_WIN32 of the Win32 code, anything unknown as E_FAIL.
HRESULT HResultFromWriter(int writerError, int err);

// An errno of a file operation on the way to the target.
HRESULT HResultFromErrno(int err);

}  // namespace spreadsheet

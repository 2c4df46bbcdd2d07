// The note that makes a bare system error code readable. A message of the
// run that ends in a code 0x8007xxxx (a Win32 error carried as an HRESULT)
// keeps its text and gets, after it, the system's description of the code
// and the path concerned:
//   "... вернула ошибку 0x80070003 (системе не удаётся найти указанный путь: /srv/1c/нет-такой)"
#pragma once

#include "platform/win32/cstring.h"

// `message` with the note added when it ends in such a code; unchanged
// otherwise. `path` is the file the step worked on (empty: none): a missing
// or closed folder is named instead of the file in it.
CString WithSystemErrorNote(const CString& message, const CString& path);

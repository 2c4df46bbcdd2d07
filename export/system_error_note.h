// The note that makes a bare system error code readable. A failure whose
// code is a Win32 error carried as an HRESULT (0x8007xxxx) keeps its text
// and gets, after it, the system's description of the code and the path
// concerned:
//   "... вернула ошибку 0x80070003 (системе не удаётся найти указанный путь: /srv/1c/нет-такой)"
#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// `message` with the note added when `code` is such a code; unchanged
// otherwise (S_OK: the failure carried no code). `path` is the file the
// step worked on (empty: none): a missing or closed folder is named
// instead of the file in it.
CString WithSystemErrorNote(const CString& message, HRESULT code, const CString& path);

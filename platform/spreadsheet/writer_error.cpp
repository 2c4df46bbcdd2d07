#include "platform/spreadsheet/writer_error.h"

#include <cerrno>

#include "platform/win32/lasterror.h"

namespace spreadsheet {

HRESULT HResultFromErrno(int err) {
  if (err == 0) return E_FAIL;
  if (err == ENOMEM) return E_OUTOFMEMORY;
  // The target is always a new file in a folder: a missing entry is the folder.
  if (err == ENOENT || err == ENOTDIR) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  if (err == EROFS) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  return HRESULT_FROM_WIN32(Win32ErrorFromErrno(err));
}

HRESULT HResultFromReplacement(DWORD lastError) {
  // A read-only file system refuses the file as a folder without the right
  // to write does.
  if (lastError == ERROR_WRITE_PROTECT) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  return lastError == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(lastError);
}

}  // namespace spreadsheet

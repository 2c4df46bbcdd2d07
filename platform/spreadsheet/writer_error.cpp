#include "platform/spreadsheet/writer_error.h"

#include <sys/resource.h>

#include <cerrno>

#include <xlsxwriter.h>

#include "platform/win32/lasterror.h"

namespace spreadsheet {

namespace {

HRESULT HResultFromErrno(int err) {
  if (err == 0) return E_FAIL;
  // The target is always a new file in a folder: a missing entry is the folder.
  if (err == ENOENT || err == ENOTDIR) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  if (err == EROFS) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  return HRESULT_FROM_WIN32(Win32ErrorFromErrno(err));
}

}  // namespace

HRESULT HResultFromWriter(int writerError, int err) {
  switch (writerError) {
    case LXW_NO_ERROR:
      return S_OK;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return E_OUTOFMEMORY;
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
      return DISP_E_BADINDEX;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
      return DISP_E_OVERFLOW;
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_FILE_ADD:
      return HResultFromErrno(err);
    default:
      return E_FAIL;
  }
}

HRESULT HResultFromReplacement(DWORD lastError) {
  // A read-only file system refuses the file as a folder without the right
  // to write does.
  if (lastError == ERROR_WRITE_PROTECT) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  return lastError == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(lastError);
}

HRESULT HResultOfCutPackage(uint64_t cutPartSize) {
  struct rlimit limit;
  if (cutPartSize > 0 && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      cutPartSize >= limit.rlim_cur)
    return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
  return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
}

}  // namespace spreadsheet

// Keeps the file that a save replaces until the new file is in place: it
// is moved aside in the same folder, put back when the save fails, and
// removed once the save succeeded. A folder standing at the path is left
// where it is (the save then refuses the path).
#pragma once

#include "platform/win32/cstring.h"

class CReplacedFile {
 public:
  CReplacedFile() = default;
  CReplacedFile(const CReplacedFile&) = delete;
  CReplacedFile& operator=(const CReplacedFile&) = delete;

  // TRUE when the path is free for the new file or holds a folder; FALSE
  // with the reason when the old file cannot be moved aside (it then stays
  // untouched at the path).
  BOOL MoveAside(const CString& path, CString& error);
  // The save failed: the old file goes back to its path.
  void Restore();
  // The save succeeded: the old file is removed.
  void Discard();

 private:
  CString m_strPath;
  CString m_strAside;  // empty when nothing was moved
};

// CFileReplacement: new contents for a file, written to a temporary file
// beside it and put in its place by one rename, so that a reader finds the
// old file or the whole new one, never a part. Until Commit has succeeded
// the target is left as it was, and every failure takes the temporary file
// away again.
//
// The temporary file is created with O_CREAT | O_EXCL and mode 0666, so the
// kernel applies the process's umask as for any new file; the umask itself
// is never read or changed (it is process-wide, and other threads create
// files too). One thread uses an object.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/win32/types.h"

class CFileReplacement {
 public:
  CFileReplacement() = default;
  ~CFileReplacement();  // removes a temporary file that was not committed
  CFileReplacement(const CFileReplacement&) = delete;
  CFileReplacement& operator=(const CFileReplacement&) = delete;

  // Creates the empty temporary file in the folder of `target` (which need
  // not exist). FALSE with the last error: ERROR_PATH_NOT_FOUND when the
  // folder is missing or is no folder, ERROR_ACCESS_DENIED when it refuses
  // new files.
  BOOL Create(const std::string& target);
  // Gives the new file this mode exactly (to keep the mode of the file it
  // replaces).
  BOOL SetMode(mode_t mode);
  // Appends all of `data`; a short write is an error (disk full, file too
  // large), never a shorter file.
  BOOL Write(const void* data, size_t size);
  // Flushes the new file to the disk, closes it and renames it over the
  // target. On failure the temporary file is removed and the target stays.
  BOOL Commit();
  // Removes the temporary file; nothing happens to the target.
  void Abandon();

  // The open temporary file, for a writer of its own (-1 when there is
  // none); its path, for a writer that opens the file by name.
  int Descriptor() const { return m_fd; }
  const std::string& TemporaryPath() const { return m_temp; }

 private:
  BOOL Fail(int err);

  std::string m_target;
  std::string m_temp;  // empty when there is no temporary file
  int m_fd = -1;
};

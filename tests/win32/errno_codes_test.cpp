// The C library's errno values as Windows codes: every value has the code
// that means the same, and every code a description of its own.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32/lasterror.h"

namespace {

TEST(ErrnoCodesTest, TheFileSystemsFailuresKeepTheirMeaning) {
  // Symptom: each of these became ERROR_INVALID_PARAMETER, "The parameter
  // is incorrect.".
  const struct {
    int err;
    DWORD code;
    const char* text;
  } cases[] = {
      {ELOOP, 1921, "The name of the file cannot be resolved by the system."},
      {EIO, 1117, "The request could not be performed because of an I/O device error."},
      {EXDEV, 17, "The system cannot move the file to a different disk drive."},
      {ESTALE, 10070, "File handle reference is no longer available."},
      {EBUSY, 170, "The requested resource is in use."},
      {ETXTBSY, 32, "The process cannot access the file because it is being used by another process."},
      {EOPNOTSUPP, 50, "The request is not supported."},
      {EUCLEAN, 1392, "The file or directory is corrupted and unreadable."},
      {EMLINK, 1142, "An attempt was made to create more links on a file than the file system supports."},
      {EFBIG, 223, "The file size exceeds the limit allowed and cannot be saved."},
      // the ones that had their code already
      {ENOENT, 2, "The system cannot find the file specified."},
      {EACCES, 5, "Access is denied."},
      {ENOSPC, 112, "There is not enough space on the disk."},
      {EINVAL, 87, "The parameter is incorrect."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, Win32ErrorFromErrno(c.err)) << strerrorname_np(c.err);
    EXPECT_STREQ(c.text, SystemErrorText(Win32ErrorFromErrno(c.err))) << strerrorname_np(c.err);
  }
}

TEST(ErrnoCodesTest, EveryErrnoValueHasACodeWithItsOwnDescription) {
  const std::string invalid = SystemErrorText(ERROR_INVALID_PARAMETER);
  int known = 0;
  for (int err = 1; err < 256; ++err) {
    const char* name = strerrorname_np(err);
    if (!name) continue;  // no such errno value
    ++known;
    DWORD code = Win32ErrorFromErrno(err);
    // Only an argument that is wrong, or a process that is not there (as
    // OpenProcess says), reads as a wrong parameter.
    if (err == EINVAL || err == EDOM || err == ESRCH) {
      EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), code) << name;
      continue;
    }
    EXPECT_NE(static_cast<DWORD>(ERROR_INVALID_PARAMETER), code) << name;
    EXPECT_NE(invalid, SystemErrorText(code)) << name << " -> " << code;
  }
  EXPECT_GT(known, 120);
}

}  // namespace

#include "platform/win32/versioninfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

TEST(VersionInfo, ReadsTheProductVersionTheBuildEmbedded) {
  char self[4096];
  GetModuleFileNameA(nullptr, self, sizeof self);
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeA(self, &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(self, handle, size, block.data()));
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length));
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(HIWORD(info->dwProductVersionMS), 2);
  EXPECT_EQ(LOWORD(info->dwProductVersionMS), 5);
  EXPECT_EQ(HIWORD(info->dwProductVersionLS), 17);
  EXPECT_EQ(LOWORD(info->dwProductVersionLS), 3);
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo", reinterpret_cast<LPVOID*>(&info), &length));
}

TEST(VersionInfo, FilesWithoutAVersionReadAsMissing) {
  struct Case {
    const char* path;
    DWORD error;
  } cases[] = {
      {"/bin/sh", ERROR_RESOURCE_TYPE_NOT_FOUND},  // an ELF file without the section
      {"/etc/os-release", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"/nonexistent/brevan", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    DWORD handle = 0;
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeA(c.path, &handle), 0u) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
}

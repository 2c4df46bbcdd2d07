/*
 * Runs the Win32 calls that find and delete files and name the running program against a real file
 * system, checking failures by both the result and the last error. The last error outlives a call,
 * so a test that expects it untouched sets it to zero first. The program folder override is kept
 * between calls as well, and the test that sets it takes it away again.
 */
#include "platform/win32/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32/lasterror.h"
#include "tests/common/temp_folder.h"



TEST(Files, FindFirstFileSetsTheLastErrorOnlyOnFailure) {
  TempFolder folder;
  // The unnamed stream closes at the end of this statement, so the byte is in the file before the
  // search reads its size.
  std::ofstream(folder.Path("kesto.db")) << "x";

  WIN32_FIND_DATAA data;
  SetLastError(0);
  HANDLE found = FindFirstFileA(folder.Path("kesto.db").c_str(), &data);
  ASSERT_NE(found, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_STREQ(data.cFileName, "kesto.db");
  EXPECT_EQ(data.nFileSizeLow, 1u);
  EXPECT_TRUE(FindClose(found));

  struct Case {
    std::string path;
    DWORD error;
  } cases[] = {
      {folder.Path("missing.db"), ERROR_FILE_NOT_FOUND},
      {folder.Path("no-folder/kesto.db"), ERROR_FILE_NOT_FOUND},
      {folder.Path("kesto.db/inside"), ERROR_PATH_NOT_FOUND},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    HANDLE h = FindFirstFileA(c.path.c_str(), &data);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.path;
    // Read before FindClose, which fails on this handle and puts its own code in place.
    EXPECT_EQ(GetLastError(), c.error) << c.path;
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }

  // A folder is found too.
  HANDLE dir = FindFirstFileA(folder.path().c_str(), &data);
  ASSERT_NE(dir, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(dir);
}

TEST(Files, DeleteFileRemovesFilesButNotFolders) {
  TempFolder folder;
  std::ofstream(folder.Path("report.xlsx")) << "x";
  EXPECT_TRUE(DeleteFileA(folder.Path("report.xlsx").c_str()));
  EXPECT_NE(access(folder.Path("report.xlsx").c_str(), F_OK), 0);
  EXPECT_FALSE(DeleteFileA(folder.Path("report.xlsx").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The folder is empty by now, so it is refused for being a folder and not for what it holds.
  EXPECT_FALSE(DeleteFileA(folder.path().c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Files, ModuleFileNameIsTheExecutableAndCutsToTheBuffer) {
  char path[4096];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::strlen(path), n);
  EXPECT_NE(std::strstr(path, "test_win32"), nullptr);

  char small[8];
  SetLastError(0);
  // A cut path returns the full buffer size, here 8, with 7 characters and the terminator stored;
  // a path that fits returns less than the size.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
  EXPECT_EQ(std::string(path, sizeof small - 1), small);
}

TEST(Files, ProgramFolderOverrideLeavesTheModulePathAlone) {
  char before[4096], after[4096];
  GetModuleFileNameA(nullptr, before, sizeof before);
  SetProgramFolderOverride("/srv/shop/");
  EXPECT_STREQ(GetProgramFolderOverride(), "/srv/shop");
  GetModuleFileNameA(nullptr, after, sizeof after);
  EXPECT_STREQ(before, after);
  SetProgramFolderOverride("");
  EXPECT_EQ(GetProgramFolderOverride(), nullptr);
}

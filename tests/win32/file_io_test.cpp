// Files opened, read, written and asked about through the Win32 calls.
#include "platform/win32/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "tests/common/temp_folder.h"

TEST(FileIo, AttributesTellFilesFromFoldersAndNameWhatIsMissing) {
  TempFolder folder;
  folder.Write("kesto.ini", "[General]\r\n");
  struct stat st;
  // The file's time from stat is what the call's time is compared with. Nanoseconds below a step
  // of 100 are dropped: 123456789 become 1234567 steps.
  ASSERT_EQ(stat(folder.Path("kesto.ini").c_str(), &st), 0);

  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA(folder.Path("kesto.ini").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  // Nine characters of "[General]" and the two of the line end, counted as they are stored.
  EXPECT_EQ(data.nFileSizeLow, 11u);
  // 100-nanosecond steps from 1601.
  EXPECT_EQ(FileTimeValue(data.ftLastWriteTime),
            (static_cast<int64_t>(st.st_mtim.tv_sec) + 11644473600LL) * 10000000 + st.st_mtim.tv_nsec / 100);
  ASSERT_TRUE(GetFileAttributesExA(folder.path().c_str(), GetFileExInfoStandard, &data));
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);

  // POSIX gives ENOENT both for a missing file and for a missing folder on the way, and here both
  // read as ERROR_FILE_NOT_FOUND; a file used as a folder gives ENOTDIR. An empty path is ENOENT
  // to POSIX too, yet ERROR_PATH_NOT_FOUND is expected, so it needs a case of its own.
  const struct {
    std::string path;
    DWORD error;
  } missing[] = {
      {folder.Path("missing.ini"), ERROR_FILE_NOT_FOUND},
      {folder.Path("missing/kesto.ini"), ERROR_FILE_NOT_FOUND},
      {folder.Path("kesto.ini/kesto.ini"), ERROR_PATH_NOT_FOUND},  // a file on the way
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : missing) {
    // Without this the second row could pass on the code left by the first, as both expect the
    // same one.
    SetLastError(0);
    EXPECT_FALSE(GetFileAttributesExA(c.path.c_str(), GetFileExInfoStandard, &data)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
}

TEST(FileIo, CreateReadWriteAndCloseAsWin32Does) {
  TempFolder folder;
  const std::string path = folder.Path("log.txt");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
  EXPECT_EQ(written, 3u);
  EXPECT_TRUE(CloseHandle(file));

  SetLastError(0);
  // The refusal must leave the file as it was: the end found at 3 further down shows that no byte
  // was cut off.
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // The last error still holds ERROR_FILE_EXISTS here, so the next check passes only if this call
  // sets its own code.
  EXPECT_EQ(CreateFileA(folder.Path("none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  int64_t position = -1;
  EXPECT_TRUE(SetFilePointerEx(file, 0, &position, FILE_END));
  EXPECT_EQ(position, 3);
  EXPECT_TRUE(WriteFile(file, "de", 2, &written, nullptr));
  // The file now holds "abcde", and offset 1 leaves "bcde": four bytes for a buffer of eight,
  // which is a short read and still a success.
  EXPECT_TRUE(SetFilePointerEx(file, 1, nullptr, FILE_BEGIN));
  char bytes[8] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
  EXPECT_EQ(std::string(bytes, read), "bcde");
  // At the end a read succeeds with a count of zero, so a reading loop has to stop on the count
  // and not on FALSE.
  EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
  EXPECT_EQ(read, 0u) << "the end of the file";
  EXPECT_TRUE(CloseHandle(file));

  // A folder opens but does not read.
  file = CreateFileA(folder.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
  EXPECT_TRUE(CloseHandle(file));
}

TEST(FileIo, AFileIsKnownByItsIdentityWhicheverPathNamesIt) {
  TempFolder folder;
  folder.Write("kesto.db", "db");
  // The same contents as kesto.db, so that equal contents are shown not to make two files one.
  folder.Write("other.db", "db");
  ASSERT_EQ(link(folder.Path("kesto.db").c_str(), folder.Path("hard.db").c_str()), 0);
  ASSERT_EQ(symlink("kesto.db", folder.Path("soft.db").c_str()), 0);
  ASSERT_EQ(chmod(folder.Path("other.db").c_str(), 0), 0);  // no right to read it (for a user other than root): still known

  FileIdentity shop, other, seen;
  ASSERT_TRUE(GetFileIdentity(folder.Path("kesto.db").c_str(), &shop));
  ASSERT_TRUE(GetFileIdentity(folder.Path("other.db").c_str(), &other));
  EXPECT_FALSE(shop == other);
  for (const char* name : {"hard.db", "soft.db", "./kesto.db"}) {
    ASSERT_TRUE(GetFileIdentity(folder.Path(name).c_str(), &seen)) << name;
    EXPECT_TRUE(seen == shop) << name;
  }
  // Goes up and back down into the same folder: for /tmp/x this is /tmp/x/../x/kesto.db.
  std::string dotted = folder.path() + "/../" + folder.path().substr(folder.path().rfind('/') + 1) + "/kesto.db";
  ASSERT_TRUE(GetFileIdentity(dotted.c_str(), &seen));
  EXPECT_TRUE(seen == shop) << dotted;

  // The link itself exists, but the identity wanted is that of the file it leads to, so a missing
  // target is a failure.
  ASSERT_EQ(symlink("nothing", folder.Path("dangling").c_str()), 0);
  EXPECT_FALSE(GetFileIdentity(folder.Path("dangling").c_str(), &seen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// CFileReplacement over real files: the target holds the old contents or
// the whole new ones, and nothing else is left in its folder.
#include "platform/win32/file_replace.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/lasterror.h"
#include "tests/common/temp_folder.h"
#include "tests/win32/in_child.h"
#include "tests/win32/umask_watch.h"

namespace {

std::vector<std::string> Entries(const std::string& folder) { return TempFolder::Entries(folder); }

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(FileReplacement, ReplacesTheFileWholeAndLeavesNothingBeside) {
  TempFolder folder;
  folder.Write("export1c.ini", "old");
  {
    CFileReplacement file;
    ASSERT_TRUE(file.Create(folder.Path("export1c.ini")));
    EXPECT_EQ(2u, Entries(folder.path()).size());  // the temporary file lies beside the target
    ASSERT_TRUE(file.Write("new ", 4));
    ASSERT_TRUE(file.Write("contents", 8));
    EXPECT_EQ("old", folder.Read("export1c.ini"));  // nothing changes before the commit
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ("new contents", folder.Read("export1c.ini"));
  EXPECT_EQ(std::vector<std::string>{"export1c.ini"}, Entries(folder.path()));
}

TEST(FileReplacement, AbandonedOrDestroyedWithoutCommitLeavesTheTargetAlone) {
  TempFolder folder;
  folder.Write("a.ini", "old");
  {
    CFileReplacement file;
    ASSERT_TRUE(file.Create(folder.Path("a.ini")));
    ASSERT_TRUE(file.Write("new", 3));
    file.Abandon();
    EXPECT_EQ(-1, file.Descriptor());
  }
  {
    CFileReplacement file;
    ASSERT_TRUE(file.Create(folder.Path("a.ini")));
    ASSERT_TRUE(file.Write("new", 3));
  }
  EXPECT_EQ("old", folder.Read("a.ini"));
  EXPECT_EQ(std::vector<std::string>{"a.ini"}, Entries(folder.path()));
}

// Symptom: the writers read the umask by setting it to 0 and back, a
// moment in which another thread's new files got every permission.
TEST(FileReplacement, NewFileGetsWhatTheUmaskLeavesWithoutTouchingIt) {
  TempFolder folder;
  long watched = UmaskCalls();
  mode_t previous = umask(027);
  ASSERT_EQ(watched + 1, UmaskCalls()) << "umask is not watched in this program";
  long callsBefore = UmaskCalls();
  CFileReplacement file;
  bool ok = file.Create(folder.Path("new.ini")) && file.Write("x", 1) && file.Commit();
  long calls = UmaskCalls() - callsBefore;
  umask(previous);
  ASSERT_TRUE(ok);
  EXPECT_EQ(0, calls);
  EXPECT_EQ(static_cast<mode_t>(0640), ModeOf(folder.Path("new.ini")));
}

TEST(FileReplacement, SetModeGivesTheModeExactly) {
  TempFolder folder;
  CFileReplacement file;
  ASSERT_TRUE(file.Create(folder.Path("kept.ini")));
  ASSERT_TRUE(file.SetMode(0604));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(static_cast<mode_t>(0604), ModeOf(folder.Path("kept.ini")));
}

TEST(FileReplacement, CreateFailsWithTheReason) {
  TempFolder folder;
  folder.Write("plain", "not a folder");
  const struct {
    std::string target;
    DWORD error;
  } cases[] = {
      {folder.Path("missing/a.ini"), ERROR_PATH_NOT_FOUND},
      {folder.Path("plain/a.ini"), ERROR_PATH_NOT_FOUND},
      {"/sys/a.ini", ERROR_ACCESS_DENIED},  // sysfs refuses new files, also to root
  };
  for (const auto& c : cases) {
    CFileReplacement file;
    SetLastError(0);
    EXPECT_FALSE(file.Create(c.target)) << c.target;
    EXPECT_EQ(c.error, GetLastError()) << c.target;
    EXPECT_EQ(-1, file.Descriptor());
  }
  EXPECT_EQ(std::vector<std::string>{"plain"}, Entries(folder.path()));
}

TEST(FileReplacement, WriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
  TempFolder folder;
  folder.Write("a.ini", "old");
  std::string answer = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    CFileReplacement file;
    if (!file.Create(folder.Path("a.ini"))) return "create failed " + std::to_string(GetLastError());
    std::string data(1000, 'x');
    if (file.Write(data.data(), data.size())) return std::string("the write succeeded");
    return "write failed " + std::to_string(GetLastError());
  });
  EXPECT_EQ("write failed " + std::to_string(ERROR_FILE_TOO_LARGE), answer);
  EXPECT_EQ("old", folder.Read("a.ini"));
  EXPECT_EQ(std::vector<std::string>{"a.ini"}, Entries(folder.path()));
}

TEST(FileReplacement, FailedRenameRemovesTheNewFile) {
  TempFolder folder;
  // A folder with something in it cannot be replaced by a file.
  ASSERT_EQ(0, mkdir(folder.Path("target").c_str(), 0755));
  folder.Write("target/inside", "kept");
  CFileReplacement file;
  ASSERT_TRUE(file.Create(folder.Path("target")));
  ASSERT_TRUE(file.Write("new", 3));
  SetLastError(0);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_EQ(std::vector<std::string>{"target"}, Entries(folder.path()));
  EXPECT_EQ("kept", folder.Read("target/inside"));
}

}  // namespace

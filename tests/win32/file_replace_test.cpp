// CFileReplacement over real files: the target holds the old contents or
// the whole new ones, and nothing else is ever in its folder.
#include "platform/win32/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
    ASSERT_TRUE(file.Create(folder.Path("export1c.ini"), ExistingFile::Replace));
    EXPECT_EQ(1u, Entries(folder.path()).size());  // the new file has no name yet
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
    ASSERT_TRUE(file.Create(folder.Path("a.ini"), ExistingFile::Replace));
    ASSERT_TRUE(file.Write("new", 3));
    file.Abandon();
    EXPECT_EQ(-1, file.Descriptor());
  }
  {
    CFileReplacement file;
    ASSERT_TRUE(file.Create(folder.Path("a.ini"), ExistingFile::Replace));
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
  bool ok = file.Create(folder.Path("new.ini"), ExistingFile::Refuse) && file.Write("x", 1) && file.Commit();
  long calls = UmaskCalls() - callsBefore;
  umask(previous);
  ASSERT_TRUE(ok);
  EXPECT_EQ(0, calls);
  EXPECT_EQ(static_cast<mode_t>(0640), ModeOf(folder.Path("new.ini")));
}

TEST(FileReplacement, ReplacingFileTakesTheOlderFilesMode) {
  TempFolder folder;
  for (mode_t mode : {0600, 0640, 0604}) {
    folder.Write("kept.ini", "old");
    ASSERT_EQ(0, chmod(folder.Path("kept.ini").c_str(), mode));
    CFileReplacement file;
    ASSERT_TRUE(file.Create(folder.Path("kept.ini"), ExistingFile::Replace));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(mode, ModeOf(folder.Path("kept.ini")));
  }
}

// The older file made private while the new one is written (a person
// restricting a report during a long export): the new file takes the mode
// the older one has when it is replaced, not the one it had at the start.
TEST(FileReplacement, ReplacingFileTakesTheModeTheOlderFileHasAtTheEnd) {
  TempFolder folder;
  folder.Write("report.xlsx", "old");
  ASSERT_EQ(0, chmod(folder.Path("report.xlsx").c_str(), 0644));
  CFileReplacement file;
  ASSERT_TRUE(file.Create(folder.Path("report.xlsx"), ExistingFile::Replace));
  ASSERT_TRUE(file.Write("new", 3));
  ASSERT_EQ(0, chmod(folder.Path("report.xlsx").c_str(), 0600));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(static_cast<mode_t>(0600), ModeOf(folder.Path("report.xlsx")));
  EXPECT_EQ("new", folder.Read("report.xlsx"));
}

// Symptom: a file that appeared at the path while the new one was written
// was silently replaced.
TEST(FileReplacement, RefusingAnExistingFileKeepsOneThatAppearsMeanwhile) {
  TempFolder folder;
  folder.Write("there.ini", "theirs");
  CFileReplacement early;
  SetLastError(0);
  EXPECT_FALSE(early.Create(folder.Path("there.ini"), ExistingFile::Refuse));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());

  CFileReplacement file;
  ASSERT_TRUE(file.Create(folder.Path("late.ini"), ExistingFile::Refuse));
  ASSERT_TRUE(file.Write("ours", 4));
  folder.Write("late.ini", "theirs");
  SetLastError(0);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
  EXPECT_EQ("theirs", folder.Read("late.ini"));
  EXPECT_EQ((std::vector<std::string>{"late.ini", "there.ini"}), Entries(folder.path()));
}

// Symptom: a symbolic link at the path was replaced by a plain file.
TEST(FileReplacement, ALinkStaysAndTheFileItNamesIsWritten) {
  TempFolder folder;
  ASSERT_EQ(0, mkdir(folder.Path("real").c_str(), 0755));
  folder.Write("real/report.xlsx", "old");
  ASSERT_EQ(0, symlink("real/report.xlsx", folder.Path("link.xlsx").c_str()));
  ASSERT_EQ(0, symlink("real/gone.xlsx", folder.Path("dangling.xlsx").c_str()));
  for (const char* link : {"link.xlsx", "dangling.xlsx"}) {
    CFileReplacement file;
    ASSERT_TRUE(file.Create(folder.Path(link), ExistingFile::Replace)) << link;
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit()) << link;
    EXPECT_EQ("new", folder.Read(link)) << link;
    struct stat st;
    ASSERT_EQ(0, lstat(folder.Path(link).c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  EXPECT_EQ((std::vector<std::string>{"gone.xlsx", "report.xlsx"}), Entries(folder.Path("real")));
}

// A hidden file whose writer is gone is removed by the next writer in its
// folder; one whose writer still holds it stays, and so do files that only
// look like one (a person's own, named alike).
TEST(FileReplacement, NextWriterRemovesTheHiddenFilesOfWritersThatAreGone) {
  TempFolder folder;
  folder.Write(".~brevan-gone01", "left by a writer that was killed");
  const std::vector<std::string> notOurs = {".~brevan-notes.txt", ".~brevan-gone0", ".~brevan-a_b-cd", ".~brevan-"};
  for (const std::string& name : notOurs) folder.Write(name, "someone else's");
  std::string held = folder.Path(".~brevan-held01");
  folder.Write(".~brevan-held01", "its writer still runs");
  int fd = open(held.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, flock(fd, LOCK_EX));
  std::string answer = RunInChild([&] {
    CFileReplacement file;
    if (!file.Create(folder.Path("a.ini"), ExistingFile::Refuse)) return std::string("create failed");
    return std::string("created");
  });
  close(fd);
  EXPECT_EQ("created", answer);
  std::vector<std::string> kept = notOurs;
  kept.push_back(".~brevan-held01");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, Entries(folder.path()));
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
    EXPECT_FALSE(file.Create(c.target, ExistingFile::Replace)) << c.target;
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
    if (!file.Create(folder.Path("a.ini"), ExistingFile::Replace)) return "create failed " + std::to_string(GetLastError());
    std::string data(1000, 'x');
    if (file.Write(data.data(), data.size())) return std::string("the write succeeded");
    return "write failed " + std::to_string(GetLastError());
  });
  EXPECT_EQ("write failed " + std::to_string(ERROR_FILE_TOO_LARGE), answer);
  EXPECT_EQ("old", folder.Read("a.ini"));
  EXPECT_EQ(std::vector<std::string>{"a.ini"}, Entries(folder.path()));
}

// Only a regular file is replaced: a folder at the target is refused when
// the save starts, and a file that a folder has taken the place of
// meanwhile is refused at the rename, the new file gone.
TEST(FileReplacement, WhatIsNoRegularFileIsNeverReplaced) {
  TempFolder folder;
  ASSERT_EQ(0, mkdir(folder.Path("target").c_str(), 0755));
  folder.Write("target/inside", "kept");
  {
    CFileReplacement file;
    SetLastError(0);
    EXPECT_FALSE(file.Create(folder.Path("target"), ExistingFile::Replace));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  }
  folder.Write("late", "a file at the start");
  CFileReplacement file;
  ASSERT_TRUE(file.Create(folder.Path("late"), ExistingFile::Replace));
  ASSERT_TRUE(file.Write("new", 3));
  ASSERT_EQ(0, unlink(folder.Path("late").c_str()));
  ASSERT_EQ(0, mkdir(folder.Path("late").c_str(), 0755));
  folder.Write("late/inside", "kept");
  SetLastError(0);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_EQ((std::vector<std::string>{"late", "target"}), Entries(folder.path()));
  EXPECT_EQ("kept", folder.Read("late/inside"));
}

}  // namespace

// The environment, the current folder and the account's folders, with the
// Win32 calls' buffer rules.
#include "platform/win32/environment.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/win32/lasterror.h"
#include "platform/win32/user_folders.h"
#include "tests/common/temp_folder.h"

namespace {

// One variable of a test, put back afterwards.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : m_name(name) {
    const char* value = std::getenv(name);
    // Tells a variable set to nothing from one that is not set: both leave m_value empty, and only
    // m_had says which of the two to restore.
    m_had = value != nullptr;
    if (value) m_value = value;
  }
  ~SavedVariable() { m_had ? setenv(m_name.c_str(), m_value.c_str(), 1) : unsetenv(m_name.c_str()); }

 private:
  std::string m_name, m_value;
  bool m_had = false;
};

// The folder one test runs in, put back afterwards.
class SavedCurrentFolder {
 public:
  SavedCurrentFolder() {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) m_folder = buffer;
  }
  ~SavedCurrentFolder() {
    // An empty m_folder means that getcwd failed and there is nothing to return to. A failed
    // return ends the program, since later tests would otherwise run in the wrong folder.
    if (!m_folder.empty() && chdir(m_folder.c_str()) != 0) std::abort();
  }

 private:
  std::string m_folder;
};

}  // namespace

// The return value has two meanings: on success the length without the terminator, with a buffer
// too small the size needed including it. A nonzero result below the buffer's size therefore means
// the text was copied.
TEST(Environment, VariablesFollowTheBufferRulesOfWin32) {
  SavedVariable saved("BREVAN_TEST_VARIABLE");
  setenv("BREVAN_TEST_VARIABLE", "значение", 1);
  // Counted in bytes, not letters: in UTF-8 the eight Cyrillic letters take 16, so a buffer of 16
  // is refused below with the answer 17.
  const DWORD length = static_cast<DWORD>(std::string("значение").size());
  char buffer[64];
  EXPECT_EQ(GetEnvironmentVariableA("BREVAN_TEST_VARIABLE", buffer, sizeof buffer), length);
  EXPECT_STREQ(buffer, "значение");
  // Too small by the terminator alone: the size needed, nothing copied.
  buffer[0] = 'x';
  EXPECT_EQ(GetEnvironmentVariableA("BREVAN_TEST_VARIABLE", buffer, length), length + 1);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(std::string(GetEnvironmentText("BREVAN_TEST_VARIABLE")), "значение");

  unsetenv("BREVAN_TEST_VARIABLE");
  // Cleared so that the code read below can only come from the next call.
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableA("BREVAN_TEST_VARIABLE", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_TRUE(GetEnvironmentText("BREVAN_TEST_VARIABLE").IsEmpty());

  // A value longer than the helper's first buffer comes whole.
  const std::string longValue(5000, 'v');
  setenv("BREVAN_TEST_VARIABLE", longValue.c_str(), 1);
  EXPECT_EQ(std::string(GetEnvironmentText("BREVAN_TEST_VARIABLE")), longValue);
}

TEST(Environment, TheCurrentFolderMakesRelativePathsAbsolute) {
  SavedCurrentFolder saved;
  TempFolder folder;
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  EXPECT_EQ(std::string(GetCurrentFolder()), folder.path());
  char small[4];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), folder.path().size() + 1);

  // The folder "out" is not made here: the path is joined as text and need not exist.
  EXPECT_EQ(std::string(AbsolutePathOf("out/Закупки.xlsx")), folder.path() + "/out/Закупки.xlsx");
  EXPECT_EQ(std::string(AbsolutePathOf("/srv/a.xlsx")), "/srv/a.xlsx");
  EXPECT_EQ(std::string(AbsolutePathOf("../a.xlsx")), folder.path() + "/../a.xlsx") << "joined as it is";
  ASSERT_EQ(chdir("/"), 0);
  // In the root the join must not double the slash.
  EXPECT_EQ(std::string(AbsolutePathOf("a.xlsx")), "/a.xlsx");

  // A current folder that was removed cannot be had: the path stays as it is.
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  // rmdir takes only an empty folder, so this test must leave no file in it.
  ASSERT_EQ(rmdir(folder.path().c_str()), 0);
  SetLastError(0);
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(std::string(AbsolutePathOf("a.xlsx")), "a.xlsx");
}

TEST(UserFolders, TheHomeIsAnAbsoluteHomeVariableElseTheAccountsOwn) {
  SavedVariable savedHome("HOME"), savedConfig("XDG_CONFIG_HOME");
  const passwd* entry = getpwuid(getuid());
  ASSERT_TRUE(entry && entry->pw_dir);
  // Copied at once, because getpwuid returns storage that a later account lookup may overwrite.
  const std::string account = entry->pw_dir;
  // With this variable gone the settings folder is expected under the home folder.
  unsetenv("XDG_CONFIG_HOME");

  const struct {
    const char* home;  // null: not set
    std::string folder;
  } cases[] = {
      {"/srv/people/anna", "/srv/people/anna"},
      {nullptr, account},
      {"", account},
      {"relative/home", account},  // never the working folder's
  };
  for (const auto& c : cases) {
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    const std::string shown = c.home ? c.home : "(not set)";
    EXPECT_EQ(std::string(GetHomeFolder()), c.folder) << shown;
    EXPECT_EQ(std::string(GetDefaultWorkFolder()), c.folder) << shown;
    // A home of "/" is dropped before joining, so that the expected path starts with one slash and
    // not two.
    EXPECT_EQ(std::string(GetUserSettingsFolder()), (c.folder == "/" ? "" : c.folder) + "/.config/brevan") << shown;
  }
}

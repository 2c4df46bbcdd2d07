// Where an installed program finds its shop folder: the user's brevan.ini,
// else the machine's, else none (the program's folder stays); and which
// folder counts as the shop program's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/user_folders.h"
#include "support/settings_files.h"
#include "support/shop_folder.h"
#include "tests/common/temp_folder.h"

namespace {

// HOME, XDG_CONFIG_HOME and the machine's settings file of one test, put
// back afterwards.
class ShopFolderTest : public ::testing::Test {
 protected:
  // The old values are saved before the first change, because TearDown can only put back what was
  // recorded here.
  void SetUp() override {
    Save("HOME");
    Save("XDG_CONFIG_HOME");
    Save("BREVAN_TEST_SYSTEM_SETTINGS");
    setenv("HOME", folder.Path("home").c_str(), 1);
    // With this variable unset, the user's settings folder falls back to home/.config/brevan under
    // HOME, where the first test writes its file.
    unsetenv("XDG_CONFIG_HOME");
    setenv("BREVAN_TEST_SYSTEM_SETTINGS", folder.Path("etc/brevan.ini").c_str(), 1);
    // Only the folders are made, so a test starts with neither brevan.ini present. The single
    // quotes keep a path with spaces in one piece.
    std::system(("mkdir -p '" + folder.Path("home/.config/brevan") + "' '" + folder.Path("etc") + "'").c_str());
  }
  // A variable that was unset before is removed again instead of being set to an empty text, since
  // getenv tells the two apart.
  void TearDown() override {
    for (const auto& saved : m_saved)
      saved.second.first ? setenv(saved.first.c_str(), saved.second.second.c_str(), 1) : unsetenv(saved.first.c_str());
  }
  // Must run before the variable is changed. The value is copied because getenv's pointer may not
  // outlive a later setenv, and the flag keeps "unset" apart from "set but empty".
  void Save(const char* name) {
    const char* value = std::getenv(name);
    m_saved.push_back({name, {value != nullptr, value ? value : ""}});
  }

  // Built before SetUp and destroyed after TearDown; each test has its own fixture object and so
  // its own folder.
  TempFolder folder;

 private:
  // Name, then whether it was set, then its old value.
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};

TEST_F(ShopFolderTest, UserSettingsComeBeforeTheMachinesAndNeitherLeavesNone) {
  struct Case {
    const char* name;
    const char* user;    // the user's brevan.ini; null: no file
    const char* system;  // the machine's
    std::string folder;  // expected; "@" stands for the test folder
    const char* from;    // "user", "system" or ""
  };
  // Section and key must both match: the second row has the right section with another key, and
  // the right key in another section. The row with "[general]" shows that letter case, blanks
  // around the value and a final slash make no difference. A relative folder is taken from where
  // the ini file lies, so "shops/one" in etc/brevan.ini gives etc/shops/one.
  const Case cases[] = {
      {"neither file", nullptr, nullptr, "", ""},
      {"files without the key", "[General]\nOther=1\n", "[Other]\nshop folder=/x\n", "", ""},
      {"the user's", "[General]\nshop folder=/srv/mine\n", "[General]\nshop folder=/srv/all\n", "/srv/mine", "user"},
      {"an empty value is none", "[General]\nshop folder=\n", "[General]\nshop folder=/srv/all\n", "/srv/all",
       "system"},
      {"the machine's", nullptr, "[general]\r\nSHOP FOLDER = /srv/Магазин/ \r\n", "/srv/Магазин", "system"},
      {"home", "[General]\nshop folder=~/shop\n", nullptr, "@/home/shop", "user"},
      {"beside the settings file", nullptr, "[General]\nshop folder=shops/one\n", "@/etc/shops/one", "system"},
  };
  for (const Case& c : cases) {
    // The rows share one folder, so a file left by the row before would decide this one. Removing
    // a file that is not there fails harmlessly.
    std::remove(folder.Path("home/.config/brevan/brevan.ini").c_str());
    std::remove(folder.Path("etc/brevan.ini").c_str());
    if (c.user) folder.Write("home/.config/brevan/brevan.ini", c.user);
    if (c.system) folder.Write("etc/brevan.ini", c.system);
    // Fresh for each row, so a file name from the row before cannot pass for this row's answer.
    CString file;
    std::string expected = c.folder;
    // The temporary path is known only at run time: "@/home/shop" becomes that path followed by
    // "/home/shop".
    if (!expected.empty() && expected[0] == '@') expected = folder.path() + expected.substr(1);
    EXPECT_EQ(std::string(GetConfiguredShopFolder(&file)), expected) << c.name;
    std::string from = std::string(c.from) == "user"     ? folder.Path("home/.config/brevan/brevan.ini")
                       : std::string(c.from) == "system" ? folder.Path("etc/brevan.ini")
                                                         : "";
    EXPECT_EQ(std::string(file), from) << c.name;
  }
}

TEST_F(ShopFolderTest, UserSettingsFolderFollowsXdgConfigHome) {
  EXPECT_EQ(std::string(GetUserSettingsFolder()), folder.Path("home/.config/brevan"));
  // The final slash must not be doubled: "cfg/" gives cfg/brevan/brevan.ini.
  setenv("XDG_CONFIG_HOME", folder.Path("cfg/").c_str(), 1);
  EXPECT_EQ(std::string(SettingsFilePath(SettingsFile::UserShopFolder)), folder.Path("cfg/brevan/brevan.ini"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored
  EXPECT_EQ(std::string(GetUserSettingsFolder()), folder.Path("home/.config/brevan"));
  // Without the test's variable the machine's file has a fixed path; only the path is compared
  // here.
  unsetenv("BREVAN_TEST_SYSTEM_SETTINGS");
  EXPECT_EQ(std::string(SettingsFilePath(SettingsFile::MachineShopFolder)), "/etc/brevan/brevan.ini");

  // Made with the folders above it when missing.
  setenv("XDG_CONFIG_HOME", folder.Path("new/config").c_str(), 1);
  // Neither "new" nor "new/config" exists yet, so three levels have to be made.
  EXPECT_TRUE(MakeUserSettingsFolder());
  EXPECT_TRUE(folder.Exists("new/config/brevan"));
  EXPECT_TRUE(MakeUserSettingsFolder()) << "already there";
  folder.Write("plain", "x");
  setenv("XDG_CONFIG_HOME", folder.Path("plain").c_str(), 1);
  // "plain" is a file, so no folder can be made below it.
  EXPECT_FALSE(MakeUserSettingsFolder());
}

// The files are empty, so their presence alone decides. Names are compared with their letter case:
// "kesto.db" counts and "Kesto.db" does not.
TEST_F(ShopFolderTest, ShopProgramsFolderHoldsItsProgramSettingsOrDatabase) {
  struct Case {
    const char* file;  // the one file in the folder; null: none
    BOOL shop;
  } cases[] = {{nullptr, FALSE}, {"kesto.exe", TRUE}, {"kesto.ini", TRUE}, {"kesto.db", TRUE}, {"export1c.ini", FALSE},
               {"Kesto.db", FALSE}};
  for (const Case& c : cases) {
    TempFolder shop;
    if (c.file) shop.Write(c.file, "");
    EXPECT_EQ(IsShopProgramFolder(CString(shop.path().c_str())), c.shop) << (c.file ? c.file : "empty");
  }
}

}  // namespace

TEST_F(ShopFolderTest, EverySettingsFileLiesInItsOwnFolder) {
  // The override holds for the whole process, and the two Shop paths below are built from it.
  SetProgramFolderOverride(folder.Path("shop").c_str());
  const struct {
    SettingsFile file;
    std::string path;
  } cases[] = {
      {SettingsFile::ShopProgram, folder.Path("shop/kesto.ini")},
      {SettingsFile::ShopPeriod, folder.Path("shop/export1c.ini")},
      {SettingsFile::UserPeriod, folder.Path("home/.config/brevan/export1c.ini")},
      {SettingsFile::UserShopFolder, folder.Path("home/.config/brevan/brevan.ini")},
      {SettingsFile::MachineShopFolder, folder.Path("etc/brevan.ini")},
      {SettingsFile::SaveDialog, folder.Path("home/.config/brevan/save-dialog.ini")},
  };
  // Stops the test before the loop indexes both arrays with one counter. A new entry in
  // kAllSettingsFiles fails here until it gets a row above, in the same position.
  ASSERT_EQ(sizeof cases / sizeof cases[0], sizeof kAllSettingsFiles / sizeof kAllSettingsFiles[0]);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(kAllSettingsFiles[i], cases[i].file) << i;
    EXPECT_EQ(std::string(SettingsFilePath(cases[i].file)), cases[i].path) << i;
  }
  unsetenv("BREVAN_TEST_SYSTEM_SETTINGS");
  EXPECT_EQ(std::string(SettingsFilePath(SettingsFile::MachineShopFolder)), "/etc/brevan/brevan.ini");
  // Ends the override, so that later tests in this process get the executable's own folder again.
  SetProgramFolderOverride(nullptr);
}

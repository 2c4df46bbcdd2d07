// The save dialog's remembered folder, kept in a settings file: a folder
// comes back as it was saved, or the one remembered before stays.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/ui/save_folder_memory.h"
#include "tests/common/temp_folder.h"

namespace {

TEST(SaveFolderMemoryTest, AFolderTheFileCannotHoldAsItIsLeavesTheOneBefore) {
  TempFolder folder;
  auto make = [&](const std::string& name) { ASSERT_EQ(mkdir(folder.Path(name).c_str(), 0700), 0) << name; };
  make("reports");
  make("a");
  SetSaveFolderMemory(folder.Path("save-dialog.ini"), nullptr);
  RememberSaveFolder(folder.Path("reports"));
  ASSERT_EQ(InitialSaveFolder(), folder.Path("reports"));
  // Each of these would come back as the folder "a".
  for (const std::string& name : {std::string("a\nb"), std::string("a\r"), std::string("a "), std::string("a\t")}) {
    make(name);
    RememberSaveFolder(folder.Path(name));
    EXPECT_EQ(InitialSaveFolder(), folder.Path("reports")) << name;
  }
  // A name with blanks, quotes or "=" inside it is kept as it is.
  make("отчёты = \"2024\" ; март");
  RememberSaveFolder(folder.Path("отчёты = \"2024\" ; март"));
  EXPECT_EQ(InitialSaveFolder(), folder.Path("отчёты = \"2024\" ; март"));
  SetSaveFolderMemory("", nullptr);
}

}  // namespace

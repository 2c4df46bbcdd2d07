// The end of an export on a display: a folder the file cannot go to is
// told while the save dialog is still at hand, and the person chooses
// again; the saved file's opener is awaited while the windows go on being
// drawn.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/brevan_dlg.h"
#include "app/resource.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/desktop.h"
#include "tests/common/refusing_folder.h"
#include "tests/common/temp_folder.h"
#include "tests/ui/gui_fixture.h"

namespace {

using Key = DisplayDriver::Key;

TEST_F(GuiTest, AFolderThatRefusesTheFileIsToldAndTheSaveDialogShownThere) {
  TempFolder place;
  const std::string refusing = place.Path("только чтение"), writable = place.Path("отчёты");
  std::filesystem::create_directories(refusing);
  std::filesystem::create_directories(writable);
  CRefusingFolder guard(refusing);
  ASSERT_TRUE(guard.Refuses()) << "the folder refuses new files";
  std::vector<ShownToolkitDialog> seen;
  desktop->QueueToolkitScript([&](const ShownToolkitDialog& shown) {
    seen.push_back(shown);
    ASSERT_TRUE(desktop->ChangeFolder(refusing));
    ASSERT_TRUE(desktop->TypeFileName("Закупки.xlsx"));
    ASSERT_TRUE(desktop->PressKey(Key::Enter));
  });
  desktop->QueueToolkitScript([&](const ShownToolkitDialog& shown) {
    seen.push_back(shown);
    ShownImage image;
    if (desktop->CaptureTopLevel(shown.title, &image)) {
      EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/refusing-folder.png"));
    }
    ASSERT_TRUE(desktop->PressKey(Key::Enter));
  });
  desktop->QueueToolkitScript([&](const ShownToolkitDialog& shown) {
    seen.push_back(shown);
    ASSERT_TRUE(desktop->ChangeFolder(writable));
    ASSERT_TRUE(desktop->TypeFileName("Закупки.xlsx"));
    ASSERT_TRUE(desktop->PressKey(Key::Enter));
  });
  CFileDialog dialog(FALSE, "XLSX", "Закупки.xlsx", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Файлы Excel (*.xlsx)|*.xlsx|Все файлы (*.*)|*.*||");
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(std::string(dialog.GetPathName().GetString()), writable + "/Закупки.xlsx");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].kind, "message");
  EXPECT_EQ(seen[1].message.rfind("Сохранить файл в папку «" + refusing + "» нельзя: ", 0), 0u) << seen[1].message;
  EXPECT_NE(seen[1].message.find("Выберите другую папку."), std::string::npos) << seen[1].message;
  EXPECT_EQ(seen[2].kind, "file");
  EXPECT_EQ(seen[2].folder, refusing) << "chosen again where it was";
  EXPECT_EQ(seen[2].fileName, "Закупки.xlsx");
  EXPECT_TRUE(std::filesystem::is_empty(refusing));
  EXPECT_TRUE(std::filesystem::is_empty(writable)) << "the check leaves nothing behind";
}

// An opener (xdg-open) that keeps running, or that tells its failure only
// after a while: the window is drawn and its timers run meanwhile, and the
// failure is still known.
TEST_F(GuiTest, TheOpenersOutcomeIsAwaitedWithoutStoppingTheWindow) {
  using namespace std::chrono;
  TempFolder bin;
  struct Case {
    const char* name;
    const char* opener;  // the stand-in xdg-open's script
    bool opened;
  };
  const Case cases[] = {
      {"keeps running", "#!/bin/sh\nexec sleep 10\n", true},
      {"fails late", "#!/bin/sh\nsleep 1.5\nexit 3\n", false},
  };
  const char* oldPath = getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (bin.path() + ":" + savedPath).c_str(), 1);
  for (const Case& c : cases) {
    bin.Write("xdg-open", c.opener);
    ASSERT_EQ(chmod(bin.Path("xdg-open").c_str(), 0755), 0);
    std::ofstream(folder / "Закупки.xlsx") << "x";
    steady_clock::duration timerAfter = hours(1), openTook = {};
    steady_clock::time_point started;
    bool shellOk = false, timerRan = false;
    std::string why;
    desktop->QueueShownScript([&](HWND dialog) {
      started = steady_clock::now();
      desktop->AfterDelay(300, [&, dialog]() {
        timerAfter = steady_clock::now() - started;
        timerRan = true;
        ShownImage image;
        if (&c == &cases[0] && desktop->CaptureWindow(dialog, &image)) {
          EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/dialog-while-opening.png"));
        }
      });
      HINSTANCE result = ShellExecuteA(nullptr, nullptr, (folder / "Закупки.xlsx").c_str(), nullptr, nullptr, SW_SHOW);
      openTook = steady_clock::now() - started;
      shellOk = reinterpret_cast<uintptr_t>(result) > 32;
      why = ShellExecuteFailure();
      // A timer that was held up runs here, while what it uses is there.
      for (int i = 0; i < 100 && !timerRan; ++i) desktop->ProcessEvents(20);
      DeliverButtonClick(GetDlgItem(dialog, IDOK));
    });
    {
      CBrevanDlg dlg;
      dlg.DoModal();
    }
    EXPECT_GT(openTook, milliseconds(1000)) << c.name << ": the opener was awaited";
    EXPECT_LT(timerAfter, milliseconds(900)) << c.name << ": the window's loop ran meanwhile";
    EXPECT_EQ(shellOk, c.opened) << c.name;
    if (!c.opened) {
      EXPECT_EQ(why, "нет программы, которая открывает такие файлы") << c.name;
    }
  }
  setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace

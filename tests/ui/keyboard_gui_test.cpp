// The dialogs from the keyboard on a display, without and with a window
// manager: the tab stops are the template's WS_TABSTOP controls in
// template order, never a label; the About box keeps the focus on OK; the
// system menu (and its About entry) opens from the keyboard.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/brevan_dlg.h"
#include "app/resource.h"
#include "platform/ui/afxwin.h"
#include "tests/ui/gui_fixture.h"
#include "tests/ui/window_manager.h"
#include "tests/ui/x_windows.h"

namespace {

using Key = DisplayDriver::Key;

class KeyboardGuiTest : public GuiTest {
 protected:
  // The control ids that hold the focus after each key.
  std::vector<int> StopsAfter(HWND dialog, Key key, int presses) {
    std::vector<int> stops;
    for (int i = 0; i < presses; ++i) {
      EXPECT_TRUE(desktop->PressKeys({key}));
      HWND focused = desktop->FocusedControl(dialog);
      stops.push_back(focused ? GetDlgCtrlID(focused) : 0);
    }
    return stops;
  }
};

TEST_F(KeyboardGuiTest, TabStopsAreTheTemplatesTabStopControlsInTemplateOrder) {
  struct Case {
    const char* name;
    bool windowManager;
  };
  const Case cases[] = {{"bare display", false}, {"window manager", true}};
  const std::vector<int> forward = {IDC_DATE_TO, IDC_EXPORT_SALES, IDC_EXPORT_PURCHASE_PAYMENTS,
                                    IDC_EXPORT_OTHER_EXPENSES, IDOK, IDC_DATE_FROM};
  const std::vector<int> backward = {IDOK, IDC_EXPORT_OTHER_EXPENSES, IDC_EXPORT_PURCHASE_PAYMENTS,
                                     IDC_EXPORT_SALES, IDC_DATE_TO, IDC_DATE_FROM};
  for (const Case& c : cases) {
    WindowManager manager;
    if (c.windowManager) {
      if (!WindowManager::Installed()) {
        BREVAN_MISSING_COMPONENT("jwm (the window manager of the keyboard tests) is not installed");
      }
      ASSERT_TRUE(manager.Start(folder.string())) << "jwm takes the display";
    }
    std::vector<int> first, tabs, shiftTabs, aboutTabs, aboutShiftTabs;
    bool aboutShown = false;
    desktop->QueueShownScript([&](HWND dialog) {
      // Under a window manager the dialog has the keyboard as a person
      // clicked its title.
      if (c.windowManager) FocusTopLevelWindowTitled("Люмора: Бреван", getpid());
      desktop->ProcessEvents(200);
      HWND focused = desktop->FocusedControl(dialog);
      first.push_back(focused ? GetDlgCtrlID(focused) : 0);
      tabs = StopsAfter(dialog, Key::Tab, 6);
      shiftTabs = StopsAfter(dialog, Key::ShiftTab, 6);
      EXPECT_TRUE(desktop->ChooseSystemMenuItem(dialog, IDM_ABOUTBOX));
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    desktop->QueueShownScript([&](HWND about) {
      aboutShown = true;
      if (c.windowManager) FocusTopLevelWindowTitled("О программе", getpid());
      desktop->ProcessEvents(200);
      aboutTabs = StopsAfter(about, Key::Tab, 2);
      aboutShiftTabs = StopsAfter(about, Key::ShiftTab, 2);
      ShownImage image;
      if (!c.windowManager && desktop->CaptureWindow(about, &image)) {
        EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/about-box-focus.png"));
      }
      DeliverButtonClick(GetDlgItem(about, IDOK));
    });
    {
      CBrevanDlg dlg;
      EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.name;
    }
    EXPECT_EQ(first, std::vector<int>{IDC_DATE_FROM}) << c.name << ": the first picker has the focus";
    EXPECT_EQ(tabs, forward) << c.name << ": Tab";
    EXPECT_EQ(shiftTabs, backward) << c.name << ": Shift+Tab";
    EXPECT_TRUE(aboutShown) << c.name;
    EXPECT_EQ(aboutTabs, (std::vector<int>{IDOK, IDOK})) << c.name << ": Tab in the About box";
    EXPECT_EQ(aboutShiftTabs, (std::vector<int>{IDOK, IDOK})) << c.name << ": Shift+Tab in the About box";
  }
}

// The context-menu key and Shift+F10 open the system menu with its About
// entry, the last item: Up and Enter in the menu choose it.
TEST_F(KeyboardGuiTest, TheSystemMenuOpensFromTheKeyboard) {
  const Key keys[] = {Key::ContextMenu, Key::ShiftF10};
  for (Key key : keys) {
    bool aboutShown = false;
    desktop->QueueShownScript([&](HWND dialog) {
      // The menu runs a loop of its own: the keys that choose in it come
      // from inside that loop.
      desktop->AfterDelay(400, [&]() { desktop->PressKeys({Key::Up, Key::Enter}); });
      ASSERT_TRUE(desktop->PressKeys({key}));
      desktop->ProcessEvents(300);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    desktop->QueueShownScript([&](HWND about) {
      aboutShown = true;
      DeliverButtonClick(GetDlgItem(about, IDOK));
    });
    {
      CBrevanDlg dlg;
      EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_TRUE(aboutShown) << (key == Key::ContextMenu ? "the context-menu key" : "Shift+F10");
    // A script left queued would run in the next test's dialog.
    if (!aboutShown) FAIL() << "the About box's script is still queued";
  }
}

}  // namespace

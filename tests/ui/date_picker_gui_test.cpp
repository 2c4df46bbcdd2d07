// The date picker on a display, through real input: two-digit years typed
// and pasted, the calendar's month names, a day picked with the mouse,
// the month stepped past a short month, and the picker's look while an
// export runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/brevan_dlg.h"
#include "app/resource.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/desktop.h"
#include "platform/win32/ctime.h"
#include "platform/win32/profile.h"
#include "tests/ui/gui_fixture.h"
#include "tests/ui/window_manager.h"

namespace {

using Key = DisplayDriver::Key;

std::string Held(HWND picker) {
  CTime t(picker->time);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.GetDay(), t.GetMonth(), t.GetYear());
  return text;
}

class DatePickerGuiTest : public GuiTest {
 protected:
  // Both pickers at `from` and `to`, 12:00 local time, when the dialog opens.
  void StorePeriod(int year, int month, int day) {
    __time64_t at = CTime(year, month, day, 12, 0, 0).GetTime();
    std::ofstream(folder / "export1c.ini") << "[General]\r\nDate start=" << at << "\r\nDate stop=" << at << "\r\n";
  }
  ShownWindow Shown(HWND window) {
    ShownWindow shown;
    EXPECT_TRUE(desktop->InspectWindow(window, &shown));
    return shown;
  }
  // A click on the picker's day field: the field that takes the keys.
  void FocusDay(HWND picker) { ASSERT_TRUE(desktop->ClickAt(picker, 6, (picker->rect.bottom - picker->rect.top) / 2)); }
};

// A year typed with two digits completes when the field is left, by the
// window of 1930 to 2029; 30 is 1930, before the first year the picker
// holds, and is refused: the year held stays and is shown. A pasted
// DD.MM.YY the same.
TEST_F(DatePickerGuiTest, TwoDigitYearsCompleteByTheWindowTypedOrPasted) {
  StorePeriod(2026, 1, 15);
  struct Case {
    const char* input;
    bool pasted;
    Key leave;  // how the typed year's field is left
    const char* held;
  };
  const Case cases[] = {
      {"29", false, Key::Tab, "15.01.2029"},      {"30", false, Key::Tab, "15.01.2026"},
      {"99", false, Key::Left, "15.01.1999"},     {"00", false, Key::Left, "15.01.2000"},
      {"24", false, Key::Tab, "15.01.2024"},      {"5", false, Key::Tab, "15.01.2005"},
      {"05.03.29", true, Key::Tab, "05.03.2029"}, {"05.03.30", true, Key::Tab, "15.01.2026"},
      {"05.03.99", true, Key::Tab, "05.03.1999"}, {"05.03.00", true, Key::Tab, "05.03.2000"},
      {"05.03.24", true, Key::Tab, "05.03.2024"},
  };
  bool ran = false;
  desktop->QueueShownScript([&](HWND dialog) {
    ran = true;
    HWND picker = GetDlgItem(dialog, IDC_DATE_FROM);
    for (const Case& c : cases) {
      ASSERT_TRUE(desktop->PutTextOnClipboard("15.01.2026"));
      FocusDay(picker);
      ASSERT_TRUE(desktop->PressKeys({Key::Paste}));
      ASSERT_EQ(Held(picker), "15.01.2026") << c.input;
      if (c.pasted) {
        ASSERT_TRUE(desktop->PutTextOnClipboard(c.input));
        ASSERT_TRUE(desktop->PressKeys({Key::Paste}));
      } else {
        ASSERT_TRUE(desktop->PressKeys({Key::Right, Key::Right}));
        ASSERT_TRUE(desktop->TypeKeys(c.input));
        EXPECT_EQ(Shown(picker).label, std::string("15.01.") + c.input) << "the digits as typed";
        ASSERT_TRUE(desktop->PressKeys({c.leave}));
      }
      EXPECT_EQ(Held(picker), c.held) << c.input;
      // What is shown is what is held, once the field is left.
      if (c.leave == Key::Tab) {
        ASSERT_TRUE(desktop->PressKeys({Key::ShiftTab}));
      }
      EXPECT_EQ(Shown(picker).label, c.held) << c.input;
    }
    // A year typed and a click on the other picker: the year completes
    // and the focus goes where the click was.
    FocusDay(picker);
    ASSERT_TRUE(desktop->PressKeys({Key::Right, Key::Right}));
    ASSERT_TRUE(desktop->TypeKeys("99"));
    FocusDay(GetDlgItem(dialog, IDC_DATE_TO));
    EXPECT_EQ(Held(picker), "05.03.1999");
    EXPECT_EQ(desktop->FocusedControl(dialog), GetDlgItem(dialog, IDC_DATE_TO)) << "the focus stays where it went";
    // A year typed and Enter: the dialog's OK stores the completed year.
    FocusDay(picker);
    ASSERT_TRUE(desktop->PressKeys({Key::Right, Key::Right}));
    ASSERT_TRUE(desktop->TypeKeys("24"));
    ASSERT_TRUE(desktop->PressKeys({Key::Enter}));
  });
  {
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_TRUE(ran);
  __time64_t stored =
      static_cast<__time64_t>(GetPrivateProfileIntA("General", "Date start", -1, (folder / "export1c.ini").c_str()));
  EXPECT_EQ(CTime(stored).GetYear(), 2024) << "Enter after 24 stores 2024";
}

// The calendar names the months as a calendar page does, in the
// nominative and capitalised: «Апрель», not «апреля».
TEST_F(DatePickerGuiTest, TheCalendarNamesItsMonthsAsACalendarPage) {
  StorePeriod(2024, 4, 15);
  const std::vector<std::string> months = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                           "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  ShownWindow shown;
  desktop->QueueShownScript([&](HWND dialog) {
    HWND picker = GetDlgItem(dialog, IDC_DATE_FROM);
    ASSERT_TRUE(desktop->PressKeys({Key::DropDown}));
    shown = Shown(picker);
    ShownImage image;
    ASSERT_TRUE(desktop->CaptureCalendar(picker, &image));
    EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/calendar.png"));
    ASSERT_TRUE(desktop->PressKeys({Key::Escape}));
    DeliverButtonClick(GetDlgItem(dialog, IDOK));
  });
  {
    CBrevanDlg dlg;
    dlg.DoModal();
  }
  EXPECT_TRUE(shown.calendarShown);
  EXPECT_EQ(shown.calendarMonth, "Апрель");
  EXPECT_EQ(shown.calendarMonths, months);
}

// A day picked with the mouse in the picker that did not have the focus:
// it has it now and shows its focused field highlighted, and the keys
// typed next go into it; with a window manager too.
TEST_F(DatePickerGuiTest, ADayPickedWithTheMouseLeavesThePickerFocusedVisibly) {
  for (bool withManager : {false, true}) {
    const char* name = withManager ? "window manager" : "bare display";
    WindowManager manager;
    if (withManager) {
      if (!WindowManager::Installed()) {
        BREVAN_MISSING_COMPONENT("jwm (the window manager of the display tests) is not installed");
      }
      ASSERT_TRUE(manager.Start(folder.string()));
    }
    StorePeriod(2024, 4, 15);
    desktop->QueueShownScript([&](HWND dialog) {
      HWND picker = GetDlgItem(dialog, IDC_DATE_TO);
      // The drop button, at the picker's right end.
      ASSERT_TRUE(desktop->ClickAt(picker, picker->rect.right - picker->rect.left - 6,
                                   (picker->rect.bottom - picker->rect.top) / 2));
      ASSERT_TRUE(Shown(picker).calendarShown) << name;
      ASSERT_TRUE(desktop->ClickCalendarDay(picker, 20)) << name;
      desktop->ProcessEvents(300);
      ShownWindow shown = Shown(picker);
      EXPECT_FALSE(shown.calendarShown) << name;
      EXPECT_EQ(Held(picker), "20.04.2024") << name;
      EXPECT_TRUE(shown.focused) << name << ": the picker has the focus";
      EXPECT_EQ(shown.selectedField, 0) << name << ": its day field is shown focused";
      // The highlight is on the display.
      ShownImage image;
      ASSERT_TRUE(desktop->CaptureWindow(picker, &image));
      int highlighted = 0;
      for (uint32_t p : image.pixels) {
        int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        highlighted += b > 120 && b - r > 60 && b - g > 20;
      }
      EXPECT_GT(highlighted, 40) << name << ": the focused field's highlight is drawn";
      ShownImage whole;
      ASSERT_TRUE(desktop->CaptureWindow(dialog, &whole));
      EXPECT_TRUE(desktop->SavePng(whole, ScreenshotDir() + (withManager ? "/picked-day-wm.png" : "/picked-day.png")));
      ASSERT_TRUE(desktop->TypeKeys("05"));
      EXPECT_EQ(Held(picker), "05.04.2024") << name;
      DeliverButtonClick(GetDlgItem(dialog, IDOK));
    });
    CBrevanDlg dlg;
    dlg.DoModal();
  }
}

// Up on the month keeps the day that is shown: 31.01, 29.02, 29.03.
TEST_F(DatePickerGuiTest, SteppingTheMonthKeepsTheDayShown) {
  StorePeriod(2024, 1, 31);
  std::vector<std::string> held;
  desktop->QueueShownScript([&](HWND dialog) {
    HWND picker = GetDlgItem(dialog, IDC_DATE_FROM);
    FocusDay(picker);
    ASSERT_TRUE(desktop->PressKeys({Key::Right}));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(desktop->PressKeys({Key::Up}));
      held.push_back(Held(picker));
    }
    DeliverButtonClick(GetDlgItem(dialog, IDOK));
  });
  {
    CBrevanDlg dlg;
    dlg.DoModal();
  }
  EXPECT_EQ(held, (std::vector<std::string>{"29.02.2024", "29.03.2024", "29.04.2024"}));
}

// While an export runs, the pickers look as unusable as they are: no
// black text, no highlighted field; afterwards they are themselves again.
TEST_F(DatePickerGuiTest, PickersAreShownDisabledWhileAnExportRuns) {
  using namespace std::chrono_literals;
  StorePeriod(2024, 4, 15);
  Desktop& shown = desktop->desktop();
  auto darkPixels = [&](HWND picker) {
    ShownImage image;
    EXPECT_TRUE(desktop->CaptureWindow(picker, &image));
    int dark = 0;
    for (uint32_t p : image.pixels) dark += ((p >> 16) & 0xff) < 70 && ((p >> 8) & 0xff) < 70 && (p & 0xff) < 70;
    return dark;
  };
  desktop->QueueShownScript([&](HWND dialog) {
    HWND picker = GetDlgItem(dialog, IDC_DATE_TO);
    EXPECT_GT(darkPixels(picker), 20) << "the date is drawn in the text colour";
    auto started = std::chrono::steady_clock::now();
    ShownTopLevel progress;
    long rows = 0;
    while (!(desktop->InspectTopLevel("Выгрузка", &progress) && progress.shown) &&
           std::chrono::steady_clock::now() - started < 5s) {
      ASSERT_TRUE(shown.ReportProgress(++rows));
    }
    ASSERT_TRUE(progress.shown);
    for (HWND each : {GetDlgItem(dialog, IDC_DATE_FROM), picker}) EXPECT_FALSE(Shown(each).enabled);
    EXPECT_EQ(darkPixels(picker), 0) << "the date is drawn greyed";
    ShownImage image;
    ASSERT_TRUE(desktop->CaptureWindow(dialog, &image));
    EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/dialog-during-export.png"));
    shown.EndProgress();
    desktop->ProcessEvents(100);
    EXPECT_TRUE(Shown(picker).enabled);
    EXPECT_GT(darkPixels(picker), 20) << "enabled again";
    DeliverButtonClick(GetDlgItem(dialog, IDOK));
  });
  CBrevanDlg dlg;
  dlg.DoModal();
}

}  // namespace

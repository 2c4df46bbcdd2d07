// The real dialogs on a display (run under xvfb-run): the controls where
// the templates put them, the period, the labels, the link drawn blue and
// underlined, the About box from the system menu. Screenshots of both
// dialogs, of a typed date and of the progress window are written to
// $BREVAN_SCREENSHOT_DIR (default: the build folder).
#include <gtest/gtest.h>

#include <langinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/brevan_app.h"
#include "app/brevan_dlg.h"
#include "app/resource.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/save_folder_memory.h"
#include "platform/win32/ctime.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "platform/win32/user_folders.h"
#include "support/settings_files.h"
#include "support/shop_folder.h"
#include "tests/common/components.h"
#include "tests/common/temp_folder.h"
#include "tests/common/time_zone.h"
#include "tests/ui/display.h"
#include "tests/ui/gui_fixture.h"
#include "tests/ui/x_windows.h"

namespace fs = std::filesystem;

namespace {

struct Expected {
  int id;
  int x, y, cx, cy;
  bool checkSize;  // toolkits keep their own minimum heights for some controls
};

RECT ToPixels(const Expected& e, SIZE base) {
  return RECT{MulDiv(e.x, base.cx, 4), MulDiv(e.y, base.cy, 8), MulDiv(e.x + e.cx, base.cx, 4),
              MulDiv(e.y + e.cy, base.cy, 8)};
}

// Pure blue, or its antialiased edge on a light background.
bool IsLinkBlue(uint32_t p) {
  int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
  return b > 180 && r < 130 && g < 130 && b - r > 100;
}

TEST_F(GuiTest, MainDialogShowsTemplateLabelsPeriodAndLink) {
  // 15 January 2024 12:00 and 20 March 2024 08:30, local time.
  __time64_t from = CTime(2024, 1, 15, 12, 0, 0).GetTime();
  __time64_t to = CTime(2024, 3, 20, 8, 30, 0).GetTime();
  std::ofstream(folder / "export1c.ini") << "[General]\r\nDate start=" << from << "\r\nDate stop=" << to << "\r\n";

  SIZE base = desktop->desktop().DialogBaseUnits(DialogLogFont("MS Shell Dlg", 8));
  std::vector<std::string> failures;
  bool mainShown = false, aboutShown = false;

  desktop->QueueShownScript([&](HWND dialog) {
    mainShown = true;
    ShownWindow shown;
    ASSERT_TRUE(desktop->InspectWindow(dialog, &shown));
    EXPECT_EQ(shown.label, "Люмора: Бреван");
    EXPECT_EQ(shown.rect.right, MulDiv(291, base.cx, 4));
    EXPECT_EQ(shown.rect.bottom, MulDiv(140, base.cy, 8));

    const Expected controls[] = {
        {IDC_DATE_FROM, 132, 42, 60, 15, false},
        {IDC_DATE_TO, 228, 42, 62, 15, false},
        {IDC_EXPORT_SALES, 132, 66, 156, 14, false},
        {IDC_EXPORT_PURCHASE_PAYMENTS, 132, 80, 156, 14, false},
        {IDC_EXPORT_OTHER_EXPENSES, 132, 95, 156, 14, false},
        {IDOK, 132, 120, 156, 14, false},
        {IDC_CAPTION, 12, 72, 108, 8, true},
        {IDC_VERSION, 12, 84, 108, 8, true},
        {IDC_WEBSITE, 12, 96, 108, 8, true},
    };
    for (const Expected& e : controls) {
      HWND control = GetDlgItem(dialog, e.id);
      ASSERT_TRUE(control) << e.id;
      ShownWindow c;
      ASSERT_TRUE(desktop->InspectWindow(control, &c)) << e.id;
      RECT want = ToPixels(e, base);
      EXPECT_EQ(c.rect.left, want.left) << "control " << e.id;
      EXPECT_EQ(c.rect.top, want.top) << "control " << e.id;
      if (e.checkSize) {
        EXPECT_EQ(c.rect.right, want.right) << "control " << e.id;
        EXPECT_EQ(c.rect.bottom, want.bottom) << "control " << e.id;
      }
    }

    ShownWindow picker;
    ASSERT_TRUE(desktop->InspectWindow(GetDlgItem(dialog, IDC_DATE_FROM), &picker));
    EXPECT_EQ(picker.kind, "datepicker");
    EXPECT_EQ(picker.year, 2024);
    EXPECT_EQ(picker.month, 1);
    EXPECT_EQ(picker.day, 15);
    EXPECT_TRUE(picker.focused) << "the first picker has the focus";
    ASSERT_TRUE(desktop->InspectWindow(GetDlgItem(dialog, IDC_DATE_TO), &picker));
    EXPECT_EQ(picker.month, 3);
    EXPECT_EQ(picker.day, 20);

    ShownWindow label;
    ASSERT_TRUE(desktop->InspectWindow(GetDlgItem(dialog, IDC_VERSION), &label));
    EXPECT_EQ(label.label, "Версия " BREVAN_BUILD_VERSION);
    ASSERT_TRUE(desktop->InspectWindow(GetDlgItem(dialog, IDC_CAPTION), &label));
    EXPECT_TRUE(label.bold);
    ShownWindow button;
    ASSERT_TRUE(desktop->InspectWindow(GetDlgItem(dialog, IDOK), &button));
    EXPECT_EQ(button.label, "Закрыть");

    // The link: blue text, and an underline as a long run of blue pixels.
    ShownImage image;
    ASSERT_TRUE(desktop->CaptureWindow(dialog, &image));
    ShownWindow link;
    ASSERT_TRUE(desktop->InspectWindow(GetDlgItem(dialog, IDC_WEBSITE), &link));
    int blue = 0, longestRun = 0;
    for (int y = link.rect.top; y < link.rect.bottom + 2 && y < image.height; ++y) {
      int run = 0;
      for (int x = link.rect.left; x < link.rect.right && x < image.width; ++x) {
        bool isBlue = IsLinkBlue(image.pixels[static_cast<size_t>(y * image.width + x)]);
        blue += isBlue;
        run = isBlue ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
      }
    }
    EXPECT_GT(blue, 50) << "the link is drawn in blue";
    EXPECT_GT(longestRun, 60) << "the link is underlined";
    EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/main-dialog.png"));

    // The About box from the system menu (its own script runs inside).
    EXPECT_TRUE(desktop->ChooseSystemMenuItem(dialog, IDM_ABOUTBOX));
    DeliverButtonClick(GetDlgItem(dialog, IDOK));
  });

  desktop->QueueShownScript([&](HWND about) {
    aboutShown = true;
    ShownWindow shown;
    ASSERT_TRUE(desktop->InspectWindow(about, &shown));
    EXPECT_EQ(shown.label, "О программе");
    EXPECT_EQ(shown.rect.right, MulDiv(181, base.cx, 4));
    ShownWindow web;
    ASSERT_TRUE(desktop->InspectWindow(GetDlgItem(about, IDC_ABOUT_WEBSITE), &web));
    EXPECT_EQ(web.rect.left, MulDiv(42, base.cx, 4));
    EXPECT_EQ(web.rect.top, MulDiv(54, base.cy, 8));
    // The same version as the main dialog's label: the build's.
    int versions = 0;
    for (HWND child : about->children) {
      if (child->text.rfind("Версия", 0) != 0) continue;
      ++versions;
      ShownWindow line;
      ASSERT_TRUE(desktop->InspectWindow(child, &line));
      EXPECT_EQ(line.label, "Версия " BREVAN_BUILD_VERSION);
    }
    EXPECT_EQ(versions, 1);
    ShownImage image;
    ASSERT_TRUE(desktop->CaptureWindow(about, &image));
    // The icon: the header row of its sheet is green.
    int green = 0;
    for (int y = 0; y < 40 && y < image.height; ++y) {
      for (int x = 0; x < 60 && x < image.width; ++x) green += image.pixels[static_cast<size_t>(y * image.width + x)] == 0x2E8B57u;
    }
    EXPECT_GT(green, 50) << "the application icon is drawn";
    EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/about-box.png"));
    DeliverButtonClick(GetDlgItem(about, IDOK));
  });

  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(mainShown);
  EXPECT_TRUE(aboutShown);

  // "Закрыть" stored the period as shown.
  std::string ini = (folder / "export1c.ini").string();
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("General", "Date start", -1, ini.c_str())), from);
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("General", "Date stop", -1, ini.c_str())), to);
}

}  // namespace

namespace {

TEST(GuiLocaleTest, NumbersStayInTheCLocaleUnderARussianDesktop) {
  DisplayDriver* desktop = TestDisplay();
  if (!desktop) {
    BREVAN_MISSING_COMPONENT("no display (DISPLAY unset); run under xvfb-run");
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 1234.5);
  EXPECT_STREQ(text, "1234.50");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  // The rest is the person's: the toolkit's dates and texts.
  EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "ru_RU.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "ru_RU.UTF-8");
}

TEST(GuiProgramTest, BrevanWithFolderOpensTheDialog) {
  if (!TestDisplay()) {
    BREVAN_MISSING_COMPONENT("no display (DISPLAY unset); run under xvfb-run");
  }
  TempFolder folder;
  std::string shop = folder.Path("shop");
  ASSERT_EQ(std::system(("'" BREVAN_MAKE_SAMPLE_SHOP "' '" + shop + "' 2>/dev/null").c_str()), 0);
  std::ofstream(shop + "/kesto.exe").put('x');
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(BREVAN_EXECUTABLE, "brevan", "--folder", shop.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int seen = 0;
  for (int i = 0; i < 100 && seen <= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    seen = CountTopLevelWindowsTitled("Люмора: Бреван", pid);
  }
  int status = 0;
  bool stillRunning = waitpid(pid, &status, WNOHANG) == 0;
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  EXPECT_EQ(seen, 1) << "the main dialog is on the display";
  EXPECT_TRUE(stillRunning) << "the program waits in its dialog";
  EXPECT_FALSE(folder.Exists("shop/export1c.ini")) << "nothing stored without Закрыть";
}

}  // namespace

namespace {

// A date chosen in the picker becomes the picker's moment, its time of day
// kept; a date the picker cannot hold is refused, and the picker shows the
// date it holds, so what is stored is what is shown.
TEST_F(GuiTest, ChosenDateReachesTheModelOrIsRefusedVisibly) {
  __time64_t from = CTime(2024, 1, 15, 12, 30, 0).GetTime();
  std::ofstream(folder / "export1c.ini") << "[General]\r\nDate start=" << from << "\r\n";
  struct Case {
    int year, month, day;
    int shownYear, shownMonth, shownDay;
  };
  const Case cases[] = {
      {2024, 5, 3, 2024, 5, 3},
      {1969, 6, 1, 2024, 5, 3},  // before 1970: refused
      {3001, 1, 1, 2024, 5, 3},  // past 3000: refused
  };
  std::vector<__time64_t> held;
  desktop->QueueShownScript([&](HWND dialog) {
    HWND picker = GetDlgItem(dialog, IDC_DATE_FROM);
    for (const Case& c : cases) {
      ASSERT_TRUE(desktop->ChooseDate(picker, c.year, c.month, c.day));
      held.push_back(picker->time);
      ShownWindow shown;
      ASSERT_TRUE(desktop->InspectWindow(picker, &shown));
      EXPECT_EQ(shown.year, c.shownYear) << c.year;
      EXPECT_EQ(shown.month, c.shownMonth) << c.year;
      EXPECT_EQ(shown.day, c.shownDay) << c.year;
    }
    DeliverButtonClick(GetDlgItem(dialog, IDOK));
  });
  {
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  __time64_t chosen = CTime(2024, 5, 3, 12, 30, 0).GetTime();
  EXPECT_EQ(held, (std::vector<__time64_t>{chosen, chosen, chosen}));
  char stored[32];
  GetPrivateProfileStringA("General", "Date start", "", stored, sizeof stored, (folder / "export1c.ini").c_str());
  EXPECT_EQ(std::string(stored), std::to_string(chosen));
}

// Input through the display server reaches the model: the pointer over the
// link shows the hand, Esc and the close box cancel without storing, a
// click on "Закрыть" and Enter store the period.
TEST_F(GuiTest, RealInputReachesTheModel) {
  std::string ini = (folder / "export1c.ini").string();
  HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  HCURSOR seen = nullptr;
  desktop->QueueShownScript([&](HWND dialog) {
    HWND link = GetDlgItem(dialog, IDC_WEBSITE);
    ASSERT_TRUE(desktop->MovePointer(link, 3, 4));  // starts tracking
    ASSERT_TRUE(desktop->MovePointer(link, 5, 5));
    seen = GetCursor();
    ASSERT_TRUE(desktop->MovePointer(dialog, 5, 5));  // off the link
    ASSERT_TRUE(desktop->PressKey(DisplayDriver::Key::Escape));
  });
  {
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(seen, hand);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW)) << "leaving the link restores the arrow";
  EXPECT_FALSE(fs::exists(ini)) << "Esc stores nothing";

  desktop->QueueShownScript([&](HWND dialog) {
    HWND close = GetDlgItem(dialog, IDOK);
    ASSERT_TRUE(desktop->ClickAt(close, 10, 5));
  });
  {
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_TRUE(fs::exists(ini)) << "Закрыть stores the period";

  // Enter, with the focus in the first picker, reaches the OK command.
  fs::remove(ini);
  desktop->QueueShownScript([&](HWND) { ASSERT_TRUE(desktop->PressKey(DisplayDriver::Key::Enter)); });
  {
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_TRUE(fs::exists(ini)) << "Enter stores the period";

  // The close box (or Alt+F4) is the Cancel command: the file stays as it was.
  const std::string before = "[General]\r\nDate start=1700000000\r\n";
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << before;
  desktop->QueueShownScript([&](HWND dialog) { ASSERT_TRUE(desktop->RequestClose(dialog)); });
  {
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  std::ifstream in(ini, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
}

}  // namespace

namespace {

// The save dialog on the display asks nothing itself: a name typed without
// the extension whose file exists is asked about once, the extension
// added, in a real Yes/No question; "no" shows the save dialog again with
// that name in its folder.
TEST_F(GuiTest, SaveDialogAsksOnceAboutTheFileThatWouldBeReplaced) {
  std::ofstream(folder / "Закупки.xlsx") << "old";
  const std::string existing = (folder / "Закупки.xlsx").string();
  struct Case {
    const char* name;
    DisplayDriver::Key answer;  // to the question: Enter takes Yes, Esc closes it unanswered
    INT_PTR result;
    size_t dialogs;
  };
  const Case cases[] = {
      {"yes", DisplayDriver::Key::Enter, IDOK, 2},
      {"no", DisplayDriver::Key::Escape, IDCANCEL, 3},
  };
  for (const Case& c : cases) {
    std::vector<ShownToolkitDialog> seen;
    desktop->QueueToolkitScript([&](const ShownToolkitDialog& shown) {
      seen.push_back(shown);
      ASSERT_TRUE(desktop->ChangeFolder(folder.string()));
      ASSERT_TRUE(desktop->TypeFileName("Закупки"));
      ASSERT_TRUE(desktop->PressKey(DisplayDriver::Key::Enter));
    });
    desktop->QueueToolkitScript([&](const ShownToolkitDialog& shown) {
      seen.push_back(shown);
      ASSERT_TRUE(desktop->PressKey(c.answer));
    });
    if (c.dialogs > 2) {
      desktop->QueueToolkitScript([&](const ShownToolkitDialog& shown) {
        seen.push_back(shown);
        ASSERT_TRUE(desktop->PressKey(DisplayDriver::Key::Escape));
      });
    }
    CFileDialog dialog(FALSE, "XLSX", "Закупки.xlsx", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Файлы Excel (*.xlsx)|*.xlsx|Все файлы (*.*)|*.*||");
    EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
    EXPECT_EQ(std::string(dialog.GetPathName().GetString()), c.result == IDOK ? existing : "") << c.name;
    ASSERT_EQ(seen.size(), c.dialogs) << c.name;
    EXPECT_EQ(seen[0].kind, "file") << c.name;
    EXPECT_EQ(seen[0].title, "Сохранить как") << c.name;
    EXPECT_EQ(seen[0].fileName, "Закупки.xlsx") << c.name;
    EXPECT_FALSE(seen[0].overwritePrompt) << c.name << ": the toolkit would ask about the name as typed";
    EXPECT_EQ(seen[1].kind, "message") << c.name;
    EXPECT_EQ(seen[1].title, "Подтвердить сохранение в виде") << c.name;
    EXPECT_EQ(seen[1].message, existing + " уже существует.\nВы хотите заменить его?") << c.name;
    EXPECT_TRUE(seen[1].yesNo) << c.name;
    if (c.dialogs > 2) {
      EXPECT_EQ(seen[2].kind, "file") << c.name;
      EXPECT_EQ(seen[2].folder, folder.string()) << c.name;
      EXPECT_EQ(seen[2].fileName, "Закупки.xlsx") << c.name;
    }
  }
  std::ifstream in(existing);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old")
      << "the dialog itself replaces nothing";
}

}  // namespace

namespace {

bool ProgressWindowShown(DisplayDriver* desktop, ShownTopLevel* progress) {
  return desktop->InspectTopLevel("Выгрузка", progress) && progress->shown;
}

// A long run on the display, one notice a row: nothing in its first
// second, then a small window over the dialog with the rows written and
// Cancel, the dialog's own buttons unusable meanwhile. Cancel, clicked
// through the X server, reaches the run through its notices; the end of
// the run closes the window and gives the dialog back.
TEST_F(GuiTest, ProgressWindowOfALongRunShowsTheRowsAndCancels) {
  using namespace std::chrono_literals;
  Desktop& shown = desktop->desktop();
  desktop->QueueShownScript([&](HWND dialog) {
    auto started = std::chrono::steady_clock::now();
    auto since = [&]() { return std::chrono::steady_clock::now() - started; };
    long rows = 0;
    ShownTopLevel progress;
    while (since() < 700ms) ASSERT_TRUE(shown.ReportProgress(++rows));
    EXPECT_FALSE(ProgressWindowShown(desktop, &progress)) << "nothing within the first second";

    while (!ProgressWindowShown(desktop, &progress) && since() < 5s) ASSERT_TRUE(shown.ReportProgress(++rows));
    ASSERT_TRUE(progress.shown) << "the window appears after about a second";
    EXPECT_EQ(CountTopLevelWindowsTitled("Выгрузка", getpid()), 1) << "on the display";
    EXPECT_EQ(progress.buttons, std::vector<std::string>{"Отмена"});
    ShownWindow close;
    ASSERT_TRUE(desktop->InspectWindow(GetDlgItem(dialog, IDOK), &close));
    EXPECT_FALSE(close.enabled) << "the dialog's buttons are unusable meanwhile";

    // The count follows the rows, a few times a second.
    auto more = since() + 600ms;
    while (since() < more) ASSERT_TRUE(shown.ReportProgress(++rows));
    ASSERT_TRUE(desktop->InspectTopLevel("Выгрузка", &progress));
    ASSERT_EQ(progress.labels.size(), 2u);
    const std::string prefix = "Записано строк: ";
    ASSERT_EQ(progress.labels[0].rfind(prefix, 0), 0u) << progress.labels[0];
    long shownRows = std::stol(progress.labels[0].substr(prefix.size()));
    EXPECT_GT(shownRows, rows / 2) << progress.labels[0];
    EXPECT_LE(shownRows, rows) << progress.labels[0];
    EXPECT_EQ(progress.labels[1].rfind("Прошло: 0:0", 0), 0u) << progress.labels[1];
    // The screenshot at the count of a real sales report's month.
    for (auto until = since() + 400ms; since() < until;) ASSERT_TRUE(shown.ReportProgress(236974));
    ShownImage image;
    ASSERT_TRUE(desktop->CaptureTopLevel("Выгрузка", &image));
    EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/progress-window.png"));

    ASSERT_TRUE(desktop->ClickButtonIn("Выгрузка", "Отмена"));
    bool cancelled = false;
    while (!cancelled && since() < 10s) cancelled = !shown.ReportProgress(++rows);
    EXPECT_TRUE(cancelled) << "Cancel reaches the run";
    EXPECT_FALSE(shown.ReportProgress(++rows)) << "the run stays cancelled until it ends";

    shown.EndProgress();
    desktop->ProcessEvents(100);
    EXPECT_FALSE(ProgressWindowShown(desktop, &progress)) << "the end of the run closes the window";
    EXPECT_EQ(CountTopLevelWindowsTitled("Выгрузка", getpid()), 0);
    ASSERT_TRUE(desktop->InspectWindow(GetDlgItem(dialog, IDOK), &close));
    EXPECT_TRUE(close.enabled) << "the dialog is usable again";

    // The next run starts afresh: not cancelled, no window at once.
    EXPECT_TRUE(shown.ReportProgress(1));
    EXPECT_FALSE(ProgressWindowShown(desktop, &progress));
    shown.EndProgress();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  CBrevanDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace

namespace {

// The picker on the display, typed into through the display server: the
// fields as the Windows picker edits them, what it shows at each step and
// the moment the model holds (its time of day kept); a pasted date; the
// calendar dropped down and closed with Esc; Tab to the next picker. A
// screenshot of the typed date is written beside the others.
TEST_F(GuiTest, TypedDateReachesTheModelFieldByField) {
  __time64_t from = CTime(2024, 1, 15, 12, 30, 0).GetTime();
  __time64_t to = CTime(2024, 3, 20, 8, 0, 0).GetTime();
  std::ofstream(folder / "export1c.ini") << "[General]\r\nDate start=" << from << "\r\nDate stop=" << to << "\r\n";
  using Key = DisplayDriver::Key;
  bool ran = false;
  desktop->QueueShownScript([&](HWND dialog) {
    ran = true;
    HWND picker = GetDlgItem(dialog, IDC_DATE_FROM);
    auto shown = [&](HWND which) {
      ShownWindow w;
      EXPECT_TRUE(desktop->InspectWindow(which, &w));
      return w;
    };
    auto held = [&]() {
      CTime t(picker->time);
      char text[32];
      std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", t.GetDay(), t.GetMonth(), t.GetYear(), t.GetHour(),
                    t.GetMinute());
      return std::string(text);
    };
    ShownWindow w = shown(picker);
    EXPECT_EQ(w.label, "15.01.2024");
    EXPECT_EQ(w.selectedField, 0) << "the day is focused first";

    // Digits fill a field and move on; the year waits for its fourth digit.
    ASSERT_TRUE(desktop->TypeKeys("03052"));
    w = shown(picker);
    EXPECT_EQ(w.label, "03.05.2");
    EXPECT_EQ(w.selectedField, 2);
    EXPECT_EQ(held(), "03.05.2024 12:30") << "no year 2 is read";
    ASSERT_TRUE(desktop->TypeKeys("023"));
    EXPECT_EQ(shown(picker).label, "03.05.2023");
    EXPECT_EQ(held(), "03.05.2023 12:30");
    // More digits start the year afresh, without piling up.
    ASSERT_TRUE(desktop->TypeKeys("1"));
    EXPECT_EQ(shown(picker).label, "03.05.1");
    EXPECT_EQ(held(), "03.05.2023 12:30");
    ASSERT_TRUE(desktop->TypeKeys("23"));
    EXPECT_EQ(shown(picker).label, "03.05.123");

    // Left, Up, Down, Home, End, Right.
    ASSERT_TRUE(desktop->PressKeys({Key::Left}));
    w = shown(picker);
    EXPECT_EQ(w.label, "03.05.2023") << "a year of three digits is dropped";
    EXPECT_EQ(w.selectedField, 1);
    ASSERT_TRUE(desktop->PressKeys({Key::Up, Key::Up, Key::Down}));
    EXPECT_EQ(held(), "03.06.2023 12:30");
    ASSERT_TRUE(desktop->PressKeys({Key::End}));
    EXPECT_EQ(held(), "03.12.2023 12:30");
    ASSERT_TRUE(desktop->PressKeys({Key::Home, Key::Left, Key::End}));
    EXPECT_EQ(held(), "31.01.2023 12:30");
    ASSERT_TRUE(desktop->PressKeys({Key::Right}));
    ASSERT_TRUE(desktop->TypeKeys("02"));
    EXPECT_EQ(held(), "28.02.2023 12:30") << "never an impossible date";
    EXPECT_EQ(shown(picker).selectedField, 2);

    // A whole date typed with its separators, from the day.
    ASSERT_TRUE(desktop->PressKeys({Key::Left, Key::Left}));
    ASSERT_TRUE(desktop->TypeKeys("5.3.2024"));
    EXPECT_EQ(held(), "05.03.2024 12:30");
    ShownImage image;
    ASSERT_TRUE(desktop->CaptureWindow(dialog, &image));
    EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/typed-date.png"));

    // A pasted whole date is taken; a text that is no date is not.
    ASSERT_TRUE(desktop->PutTextOnClipboard("2024-06-30"));
    ASSERT_TRUE(desktop->PressKeys({Key::Paste}));
    EXPECT_EQ(held(), "30.06.2024 12:30");
    ASSERT_TRUE(desktop->PutTextOnClipboard("31.06.2024"));
    ASSERT_TRUE(desktop->PressKeys({Key::Paste}));
    EXPECT_EQ(held(), "30.06.2024 12:30");

    // The calendar drops down (Alt+Down) and Esc closes it, not the dialog.
    ASSERT_TRUE(desktop->PressKeys({Key::DropDown}));
    EXPECT_TRUE(shown(picker).calendarShown);
    ASSERT_TRUE(desktop->PressKeys({Key::Escape}));
    EXPECT_FALSE(shown(picker).calendarShown);
    EXPECT_FALSE(dialog->modalEnded) << "Esc in the calendar closes the calendar only";
    EXPECT_EQ(held(), "30.06.2024 12:30");
    // In the calendar the arrows move the day and Enter takes it.
    ASSERT_TRUE(desktop->PressKeys({Key::DropDown, Key::Right, Key::Enter}));
    EXPECT_FALSE(shown(picker).calendarShown);
    EXPECT_FALSE(dialog->modalEnded) << "Enter in the calendar takes the day only";
    EXPECT_EQ(held(), "01.07.2024 12:30");

    // Tab takes the focus to the second picker, which edits its own date.
    ASSERT_TRUE(desktop->PressKeys({Key::Tab}));
    HWND second = GetDlgItem(dialog, IDC_DATE_TO);
    EXPECT_EQ(shown(picker).selectedField, -1);
    EXPECT_EQ(shown(second).selectedField, 0);
    ASSERT_TRUE(desktop->TypeKeys("31122024"));
    EXPECT_EQ(CTime(second->time).GetDay(), 31);
    EXPECT_EQ(CTime(second->time).GetMonth(), 12);
    EXPECT_EQ(CTime(second->time).GetHour(), 8);
    DeliverButtonClick(GetDlgItem(dialog, IDOK));
  });
  {
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_TRUE(ran);
  std::string ini = (folder / "export1c.ini").string();
  EXPECT_EQ(static_cast<__time64_t>(GetPrivateProfileIntA("General", "Date start", -1, ini.c_str())),
            CTime(2024, 7, 1, 12, 30, 0).GetTime());
  EXPECT_EQ(static_cast<__time64_t>(GetPrivateProfileIntA("General", "Date stop", -1, ini.c_str())),
            CTime(2024, 12, 31, 8, 0, 0).GetTime());
}

// A date the model cannot hold (in Moscow, 01.01.1970 at 00:30 is before
// the start of 1970 in UTC): the date held comes back, and the field being
// edited stays focused, so the next Up steps the year, not the day.
TEST_F(GuiTest, ADateTheModelRefusesKeepsTheFieldBeingEdited) {
  TimeZoneGuard moscow("Europe/Moscow");
  __time64_t from = CTime(2024, 1, 1, 0, 30, 0).GetTime();
  std::ofstream(folder / "export1c.ini") << "[General]\r\nDate start=" << from << "\r\nDate stop=" << from << "\r\n";
  using Key = DisplayDriver::Key;
  bool ran = false;
  desktop->QueueShownScript([&](HWND dialog) {
    ran = true;
    HWND picker = GetDlgItem(dialog, IDC_DATE_FROM);
    ASSERT_TRUE(desktop->PressKeys({Key::Right, Key::Right}));
    ASSERT_TRUE(desktop->TypeKeys("1970"));
    ShownWindow w;
    ASSERT_TRUE(desktop->InspectWindow(picker, &w));
    EXPECT_EQ(w.label, "01.01.2024");
    EXPECT_EQ(w.selectedField, 2);
    EXPECT_EQ(picker->time, from);
    ASSERT_TRUE(desktop->PressKeys({Key::Up}));
    EXPECT_EQ(picker->time, CTime(2025, 1, 1, 0, 30, 0).GetTime());
    DeliverButtonClick(GetDlgItem(dialog, IDOK));
  });
  {
    CBrevanDlg dlg;
    dlg.DoModal();
  }
  EXPECT_TRUE(ran);
}

}  // namespace

namespace {

// The save dialog on the display starts where this user last saved,
// remembered in his own settings folder; the first time in his documents
// folder, without one in his home folder; never in the working folder or
// the shop folder, and nothing is written there.
TEST_F(GuiTest, SaveDialogStartsWhereThisUserLastSaved) {
  TempFolder user;
  const std::string home = user.Path("home"), documents = home + "/Документы", reports = user.Path("reports");
  fs::create_directories(home + "/.config");
  fs::create_directories(documents);
  fs::create_directories(reports);
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n";
  const char* oldHome = getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  // As the application sets it up at its start.
  SetSaveFolderMemory(SettingsFilePath(SettingsFile::SaveDialog).GetString(),
                      [] { return MakeUserSettingsFolder() != FALSE; });
  const fs::path before = fs::current_path();
  fs::current_path(folder);  // the shop folder is the working folder too
  auto shopFiles = [&]() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> shopBefore = shopFiles();
  auto ask = [&](std::function<void()> answer, INT_PTR result) {
    std::string shownFolder;
    desktop->QueueToolkitScript([&](const ShownToolkitDialog& shown) {
      shownFolder = shown.folder;
      answer();
    });
    CFileDialog dialog(FALSE, "XLSX", "Закупки.xlsx", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Файлы Excel (*.xlsx)|*.xlsx|Все файлы (*.*)|*.*||");
    EXPECT_EQ(dialog.DoModal(), result);
    return shownFolder;
  };

  // The first time: the documents folder. The person saves elsewhere.
  EXPECT_EQ(ask(
                [&] {
                  ASSERT_TRUE(desktop->ChangeFolder(reports));
                  ASSERT_TRUE(desktop->TypeFileName("Закупки.xlsx"));
                  ASSERT_TRUE(desktop->PressKey(DisplayDriver::Key::Enter));
                },
                IDOK),
            documents);
  // The next time: where he saved; cancelling keeps it.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(ask([&] { ASSERT_TRUE(desktop->PressKey(DisplayDriver::Key::Escape)); }, IDCANCEL), reports) << i;
  char kept[4096];
  GetPrivateProfileStringA("Save dialog", "Last folder", "", kept, sizeof kept,
                           (home + "/.config/brevan/save-dialog.ini").c_str());
  EXPECT_EQ(std::string(kept), reports) << "kept in the user's settings folder";
  EXPECT_EQ(shopFiles(), shopBefore) << "nothing in the shop folder";

  // The folder is gone and no documents folder is named: the home folder.
  fs::remove_all(reports);
  fs::remove(home + "/.config/user-dirs.dirs");
  EXPECT_EQ(ask([&] { ASSERT_TRUE(desktop->PressKey(DisplayDriver::Key::Escape)); }, IDCANCEL), home);

  fs::current_path(before);
  SetSaveFolderMemory("", nullptr);
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace

namespace {

// The main dialog's frame as its template says: a sizing border, no
// minimise or maximise box; the About box a fixed frame. Both ask the
// window manager so, through the hints it reads.
TEST_F(GuiTest, TheDialogsFramesAreTheTemplatesOnes) {
  FrameHints main, about;
  bool mainRead = false, aboutRead = false;
  desktop->QueueShownScript([&](HWND dialog) {
    mainRead = ReadFrameHints("Люмора: Бреван", getpid(), &main);
    EXPECT_TRUE(desktop->ChooseSystemMenuItem(dialog, IDM_ABOUTBOX));
    DeliverButtonClick(GetDlgItem(dialog, IDOK));
  });
  desktop->QueueShownScript([&](HWND about_) {
    aboutRead = ReadFrameHints("О программе", getpid(), &about);
    DeliverButtonClick(GetDlgItem(about_, IDOK));
  });
  {
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  ASSERT_TRUE(mainRead);
  ASSERT_TRUE(aboutRead);
  const unsigned long kResize = 2, kMinimise = 8, kMaximise = 16, kClose = 32;
  const unsigned long kResizeHandles = 4, kTitle = 8, kMinimiseBox = 32, kMaximiseBox = 64;
  for (const FrameHints* hints : {&main, &about}) {
    EXPECT_TRUE(hints->functionsGiven && hints->decorationsGiven);
    EXPECT_EQ(hints->functions & (kMinimise | kMaximise), 0u) << "no minimise or maximise";
    EXPECT_EQ(hints->decorations & (kMinimiseBox | kMaximiseBox), 0u) << "no minimise or maximise box";
    EXPECT_NE(hints->functions & kClose, 0u);
    EXPECT_NE(hints->decorations & kTitle, 0u);
    EXPECT_EQ(hints->windowType, "_NET_WM_WINDOW_TYPE_DIALOG");
  }
  EXPECT_NE(main.functions & kResize, 0u) << "the main dialog has a sizing border";
  EXPECT_NE(main.decorations & kResizeHandles, 0u);
  EXPECT_EQ(about.functions & kResize, 0u) << "the About box's frame is fixed";
}

}  // namespace

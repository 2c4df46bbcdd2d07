// The main dialog and the application start on the display-free model:
// the period loaded and stored, labels, system menu, About box, the start
// warning.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "app/about_dlg.h"
#include "app/brevan_dlg.h"
#include "app/build_settings.h"
#include "app/resource.h"
#include "platform/ui/afxwin.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/profile.h"
#include "tests/app/app_fixture.h"
#include "tests/common/components.h"
#include "tests/common/refusing_folder.h"

namespace {

const char kWarning[] =
    "По-видимому, вы сохранили эту программу НЕ в папку программы Люмора. Скорее всего из другой папки эта "
    "программа работать не будет. Пожалуйста, сохраните ее в папку Люморы";

class BrevanDlgTest : public AppTest {
 protected:
  // Runs the dialog; `script` drives it while it is shown.
  INT_PTR Run(std::function<void(HWND)> script) {
    desktop.modalScripts.push_back(script);
    CBrevanDlg dlg;
    return dlg.DoModal();
  }
  static __time64_t PickerTime(HWND dialog, int id) { return GetDlgItem(dialog, id)->time; }
  static void Close(HWND dialog) { DeliverButtonClick(GetDlgItem(dialog, IDOK)); }
  // The period the dialog shows, closed with Esc.
  std::pair<__time64_t, __time64_t> ShownPeriod() {
    std::pair<__time64_t, __time64_t> shown;
    Run([&](HWND dialog) {
      shown = {PickerTime(dialog, IDC_DATE_FROM), PickerTime(dialog, IDC_DATE_TO)};
      SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    return shown;
  }
};

struct QuarterCase {
  int year, month, day;  // today
  int fromYear, fromMonth, fromDay, toYear, toMonth, toDay;
};

void PrintTo(const QuarterCase& c, std::ostream* os) { *os << "today " << c.year << "-" << c.month << "-" << c.day; }

class DefaultPeriodTest : public BrevanDlgTest, public ::testing::WithParamInterface<QuarterCase> {};

TEST_P(DefaultPeriodTest, IsThePreviousQuarter) {
  const QuarterCase& c = GetParam();
  SetToday(c.year, c.month, c.day);
  auto shown = ShownPeriod();
  EXPECT_EQ(shown.first, Local(c.fromYear, c.fromMonth, c.fromDay));
  EXPECT_EQ(shown.second, Local(c.toYear, c.toMonth, c.toDay));
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultPeriodTest,
                         ::testing::Values(QuarterCase{2024, 2, 15, 2023, 10, 1, 2023, 12, 31},
                                           QuarterCase{2024, 1, 1, 2023, 10, 1, 2023, 12, 31},
                                           QuarterCase{2024, 4, 1, 2024, 1, 1, 2024, 3, 31},
                                           QuarterCase{2024, 6, 30, 2024, 1, 1, 2024, 3, 31},
                                           QuarterCase{2024, 9, 30, 2024, 4, 1, 2024, 6, 30},
                                           QuarterCase{2024, 12, 31, 2024, 7, 1, 2024, 9, 30}));

struct StoredCase {
  const char* name;
  const char* ini;
  __time64_t from, to;  // -2: the default bound
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredPeriodTest : public BrevanDlgTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredPeriodTest, ReplacesEachDefaultBoundSeparately) {
  SetToday(2024, 2, 15);
  const StoredCase& c = GetParam();
  folder.Write("export1c.ini", c.ini);
  auto shown = ShownPeriod();
  EXPECT_EQ(shown.first, c.from == -2 ? Local(2023, 10, 1) : c.from);
  EXPECT_EQ(shown.second, c.to == -2 ? Local(2023, 12, 31) : c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPeriodTest,
    ::testing::Values(StoredCase{"OnlyStop", "[General]\nDate stop=1706000000\n", -2, 1706000000},
                      StoredCase{"StartMinusOneIsMissing", "[General]\nDate start=-1\nDate stop=1706000000\n", -2,
                                 1706000000},
                      StoredCase{"NotANumberIsZero", "[General]\nDate start=soon\n", 0, -2},
                      StoredCase{"StartAfterStopUnchanged", "[General]\nDate start=1706000000\nDate stop=1700000000\n",
                                 1706000000, 1700000000},
                      StoredCase{"KeysIgnoreCase", "[general]\ndate START=1700000000\n", 1700000000, -2}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// Before 1970 (what a wrapped value after 2038 becomes): the picker keeps
// the current moment, a valid date.
TEST_F(BrevanDlgTest, UnrepresentableStoredMomentShowsToday) {
  SetToday(2024, 2, 15);
  folder.Write("export1c.ini", "[General]\nDate start=-100000\n");
  auto shown = ShownPeriod();
  EXPECT_EQ(shown.first, CTime::GetCurrentTime().GetTime());
}

TEST_F(BrevanDlgTest, CloseStoresBothBoundsAndTheNextStartShowsThem) {
  SetToday(2024, 2, 15);
  __time64_t from = Local(2024, 5, 3, 14, 25, 10), to = Local(2024, 5, 1);
  EXPECT_EQ(Run([&](HWND dialog) {
              ASSERT_TRUE(SetPickerTime(GetDlgItem(dialog, IDC_DATE_FROM), from));
              ASSERT_TRUE(SetPickerTime(GetDlgItem(dialog, IDC_DATE_TO), to));
              Close(dialog);
            }),
            IDOK);
  EXPECT_EQ(folder.Read("export1c.ini"),
            "[General]\r\nDate start=" + std::to_string(from) + "\r\nDate stop=" + std::to_string(to) + "\r\n");
  auto shown = ShownPeriod();
  EXPECT_EQ(shown.first, from);  // time of day kept, no check of the order
  EXPECT_EQ(shown.second, to);
}

// The keys are 32 bits wide: a moment after 2038 is stored wrapped, and
// the next start shows today for it instead of a date it cannot show.
TEST_F(BrevanDlgTest, MomentAfter2038IsStoredWrappedAndShowsTodayNextTime) {
  SetToday(2024, 2, 15);
  __time64_t late = Local(2040, 1, 1);
  Run([&](HWND dialog) {
    ASSERT_TRUE(SetPickerTime(GetDlgItem(dialog, IDC_DATE_TO), late));
    Close(dialog);
  });
  char stored[32];
  GetPrivateProfileStringA("General", "Date stop", "", stored, sizeof stored, folder.Path("export1c.ini").c_str());
  EXPECT_EQ(std::string(stored), std::to_string(static_cast<int32_t>(late)));
  EXPECT_LT(std::stoll(stored), 0);
  auto shown = ShownPeriod();
  EXPECT_EQ(shown.first, Local(2023, 10, 1));
  EXPECT_EQ(shown.second, CTime::GetCurrentTime().GetTime());
}

TEST_F(BrevanDlgTest, CloseKeepsTheFilesOtherLines) {
  SetToday(2024, 2, 15);
  folder.Write("export1c.ini", "; kept\r\n[General]\r\nDate start=1700000000\r\nMine=1\r\n");
  Run([](HWND dialog) { Close(dialog); });
  EXPECT_EQ(folder.Read("export1c.ini"), "; kept\r\n[General]\r\nDate start=1700000000\r\nMine=1\r\nDate stop=" +
                                             std::to_string(Local(2023, 12, 31)) + "\r\n");
}

TEST_F(BrevanDlgTest, CancelStoresNothing) {
  SetToday(2024, 2, 15);
  const std::string before = "[General]\nDate start=1700000000\n";
  struct Leave {
    const char* how;
    std::function<void(HWND)> leave;
  };
  const Leave ways[] = {
      {"Esc", [](HWND d) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }},
      {"close box", [](HWND d) { SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Leave& way : ways) {
    folder.Write("export1c.ini", before);
    EXPECT_EQ(Run([&](HWND dialog) {
                SetPickerTime(GetDlgItem(dialog, IDC_DATE_FROM), Local(2024, 7, 7));
                way.leave(dialog);
              }),
              IDCANCEL)
        << way.how;
    EXPECT_EQ(folder.Read("export1c.ini"), before) << way.how;
  }
  // Without a file, none appears.
  std::remove(folder.Path("export1c.ini").c_str());
  Run([](HWND d) { SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); });
  EXPECT_FALSE(folder.Exists("export1c.ini"));
}

// A shop folder this user may not write in: the period goes to his own
// settings folder, comes back from there at the next start, and gives way
// again to the shop folder's file once that is written later.
TEST_F(BrevanDlgTest, PeriodOfAShopFolderThatRefusesTheUserIsKeptInHisSettingsFolder) {
  const std::string before = "[General]\r\nDate start=1700000000\r\nDate stop=1700086400\r\n";
  folder.Write("export1c.ini", before);
  const __time64_t from = Local(2024, 3, 1, 12), to = Local(2024, 3, 31, 12);
  {
    CRefusingFolder refusing(folder.path());
    if (!refusing.Refuses()) BREVAN_MISSING_COMPONENT("the file system takes files in a folder that should refuse them");
    Run([&](HWND dialog) {
      SetPickerTime(GetDlgItem(dialog, IDC_DATE_FROM), from);
      SetPickerTime(GetDlgItem(dialog, IDC_DATE_TO), to);
      Close(dialog);
    });
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(folder.Read("export1c.ini"), before) << "the shop folder is left alone";
    EXPECT_EQ(config.Read("brevan/export1c.ini"), "[General]\r\nShop folder=" + folder.path() +
                                                      "\r\nDate start=" + std::to_string(from) +
                                                      "\r\nDate stop=" + std::to_string(to) + "\r\n");
    EXPECT_EQ(ShownPeriod(), std::make_pair(from, to)) << "the next start shows the period kept";
  }
  // Another shop folder does not take this one's period.
  TempFolder other;
  other.Write("export1c.ini", before);
  SetProgramFolderOverride(other.path().c_str());
  EXPECT_EQ(ShownPeriod(), std::make_pair(__time64_t{1700000000}, __time64_t{1700086400}));
  // The shop folder written again (by this user or another): its file wins.
  SetProgramFolderOverride(folder.path().c_str());
  Run([&](HWND dialog) {
    SetPickerTime(GetDlgItem(dialog, IDC_DATE_FROM), Local(2024, 5, 1, 12));
    Close(dialog);
  });
  EXPECT_EQ(ShownPeriod(), std::make_pair(Local(2024, 5, 1, 12), to));
}

// When neither the shop folder nor the user's settings folder takes the
// period, the person is told where it could not go and why.
TEST_F(BrevanDlgTest, PeriodThatCannotBeKeptAnywhereIsAMessage) {
  // Paths under a regular file: nothing can be written there, even by root.
  folder.Write("plain", "x");
  SetProgramFolderOverride(folder.Path("plain").c_str());
  setenv("XDG_CONFIG_HOME", folder.Path("plain").c_str(), 1);
  SetToday(2024, 2, 15);
  EXPECT_EQ(Run([](HWND dialog) { Close(dialog); }), IDOK);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "Не удалось запомнить период: ни в " + folder.Path("plain/export1c.ini") + " (" +
                                          SystemErrorText(ERROR_PATH_NOT_FOUND) + "), ни в " +
                                          folder.Path("plain/brevan") + " (" + SystemErrorText(ERROR_PATH_NOT_FOUND) +
                                          ")");
  EXPECT_EQ(folder.Read("plain"), "x");
}

TEST_F(BrevanDlgTest, LabelsSystemMenuAndIcons) {
  Run([&](HWND dialog) {
    EXPECT_EQ(dialog->text, "Люмора: Бреван");
    HWND caption = GetDlgItem(dialog, IDC_CAPTION);
    ASSERT_TRUE(caption->font);
    EXPECT_EQ(caption->font->logFont.lfWeight, FW_BOLD);
    EXPECT_STREQ(caption->font->logFont.lfFaceName, "MS Shell Dlg");
    EXPECT_EQ(dialog->font->logFont.lfWeight, FW_NORMAL) << "the dialog's own font stays as it was";
    EXPECT_EQ(GetDlgItem(dialog, IDC_VERSION)->text, "Версия 1.0.5");
    EXPECT_EQ(GetDlgItem(dialog, IDC_WEBSITE)->text, kMakerWebAddress);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_DATE_FROM));

    HMENU menu = GetSystemMenu(dialog, FALSE);
    ASSERT_TRUE(menu);
    // The window's own close item, then what the dialog appended, once.
    ASSERT_EQ(menu->items.size(), 3u);
    EXPECT_EQ(menu->items[0].id, static_cast<UINT_PTR>(SC_CLOSE));
    const MenuItem& separator = menu->items[menu->items.size() - 2];
    const MenuItem& about = menu->items.back();
    EXPECT_TRUE(separator.flags & MF_SEPARATOR);
    EXPECT_EQ(about.id, static_cast<UINT_PTR>(IDM_ABOUTBOX));
    EXPECT_EQ(about.text, "&About Brevan...");

    HICON icon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_TRUE(icon);
    EXPECT_EQ(dialog->bigIcon, icon);
    EXPECT_EQ(dialog->smallIcon, icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0)), icon);

    // The export buttons are there and run their export: in a folder
    // without a shop file each click says so, and the dialog stays.
    for (int id : {IDC_EXPORT_SALES, IDC_EXPORT_PURCHASE_PAYMENTS, IDC_EXPORT_OTHER_EXPENSES}) {
      ASSERT_TRUE(GetDlgItem(dialog, id)) << id;
      DeliverButtonClick(GetDlgItem(dialog, id));
    }
    EXPECT_TRUE(IsWindow(dialog) && !dialog->modalEnded);
    ASSERT_EQ(desktop.messages.size(), 3u);
    for (const ScriptedDesktop::Message& message : desktop.messages)
      EXPECT_EQ(message.text, "Не удалось подключиться к базе данных: Database file \"" + folder.Path("kesto.db") +
                                  "\" does not exist");
    Close(dialog);
  });
}

TEST_F(BrevanDlgTest, ControlsInTemplateOrderWithDialogUnitsConverted) {
  Run([&](HWND dialog) {
    // Base units of the model's fixed metrics: 6 by 13 pixels.
    EXPECT_EQ(dialog->rect.right - dialog->rect.left, 437);  // 436.5 rounds up
    EXPECT_EQ(dialog->rect.bottom - dialog->rect.top, MulDiv(140, 13, 8));
    const int order[] = {IDC_DATE_FROM, IDC_DATE_TO, IDC_EXPORT_SALES, IDC_EXPORT_PURCHASE_PAYMENTS,
                         IDC_EXPORT_OTHER_EXPENSES, IDOK};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(dialog->children[i]->id, order[i]);
    HWND link = GetDlgItem(dialog, IDC_WEBSITE);
    EXPECT_EQ(link->rect.left, MulDiv(12, 6, 4));
    EXPECT_EQ(link->rect.top, MulDiv(96, 13, 8));
    EXPECT_EQ(link->rect.right, MulDiv(120, 6, 4));
    EXPECT_EQ(link->rect.bottom, MulDiv(104, 13, 8));
    EXPECT_TRUE(link->style & SS_NOTIFY) << "the link label takes clicks";
    Close(dialog);
  });
}

TEST_F(BrevanDlgTest, AboutBoxFromTheSystemMenu) {
  bool aboutShown = false;
  desktop.modalScripts.push_back([&](HWND dialog) {
    SendMessageA(dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    EXPECT_TRUE(aboutShown);
    EXPECT_FALSE(dialog->modalEnded) << "the main dialog stays";
    SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);  // other commands as usual
  });
  desktop.modalScripts.push_back([&](HWND about) {
    aboutShown = true;
    EXPECT_EQ(about->text, "О программе");
    ASSERT_EQ(about->children.size(), 6u);
    EXPECT_EQ(about->children[0]->staticIcon, LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME)));
    EXPECT_EQ(about->children[1]->text, "Бреван");
    EXPECT_TRUE(about->children[1]->style & SS_NOPREFIX);
    EXPECT_EQ(about->children[2]->text, kMakerNotice);
    EXPECT_EQ(about->children[4]->text, std::string("Версия ") + kBuildVersion)
        << "the About box keeps its template's version, the build's";
    EXPECT_EQ(GetDlgItem(about, IDC_ABOUT_WEBSITE)->text, kMakerWebAddress);
    DeliverButtonClick(GetDlgItem(about, IDOK));
  });
  CBrevanDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(desktop.modalDialogs.size(), 2u);
  EXPECT_EQ(desktop.unscriptedModals, 0);
}

TEST_F(BrevanDlgTest, MinimisedPaintDrawsTheIconInTheMiddle) {
  Run([&](HWND dialog) {
    dialog->iconic = true;
    desktop.Paint(dialog);
    ASSERT_EQ(desktop.drawnIcons.size(), 1u);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(desktop.drawnIcons[0].x, (client.right - 32 + 1) / 2);
    EXPECT_EQ(desktop.drawnIcons[0].y, (client.bottom - 32 + 1) / 2);
    dialog->iconic = false;
    desktop.Paint(dialog);
    EXPECT_EQ(desktop.drawnIcons.size(), 1u);
    Close(dialog);
  });
}

TEST_F(BrevanDlgTest, StartWarnsOnceWithoutTheShopProgramThenShowsTheDialog) {
  desktop.modalScripts.push_back([](HWND dialog) { SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); });
  folder.Write("export1c.ini", "");  // the program's own file is not the shop's
  EXPECT_FALSE(app.InitInstance());
  ASSERT_EQ(desktop.messages.size(), 1u);
  // The warning, then which folder was looked at and how to name another.
  EXPECT_EQ(desktop.messages[0].text,
            std::string(kWarning) + "\n\nВ папке " + folder.path() +
                " нет ни kesto.exe, ни kesto.ini, ни kesto.db. Укажите папку магазина в файле " +
                config.Path("brevan/brevan.ini") + " (для всех пользователей компьютера — в " +
                config.Path("machine.ini") +
                "):\n\n[General]\nshop folder=/путь/к/папке/магазина\n\nили запустите программу так: brevan "
                "--folder /путь/к/папке/магазина");
  EXPECT_EQ(desktop.messages[0].type, static_cast<UINT>(MB_OK));
  // Without a name of its own the application is called as its program file.
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string program = exe;
  EXPECT_EQ(desktop.messages[0].caption, program.substr(program.rfind('/') + 1));
  EXPECT_EQ(desktop.modalDialogs.size(), 1u);
  EXPECT_EQ(desktop.unscriptedModals, 0);
}

// The start's warning: an installed program with nothing naming the shop
// folder says first how to name it, and nothing about saving the program
// into the shop program's folder, which means nothing for /usr/bin; a
// program in a folder of its own, or a folder named that holds no shop,
// keeps the warning, then says how to name one.
TEST_F(BrevanDlgTest, TheStartWarningOfAnInstalledProgramSaysHowToNameTheShopFolder) {
  struct Case {
    const char* folder;  // the program's folder ("" for the test's own)
    FolderOption option;
    bool warnsToSaveTheProgram;
  };
  const Case cases[] = {
      {"/usr/bin", FolderOption::NotGiven, false},
      {"/usr/local/bin", FolderOption::NotGiven, false},
      {"/opt/brevan/bin", FolderOption::NotGiven, false},
      {"", FolderOption::NotGiven, true},
      {"/usr/bin", FolderOption::Given, true},
  };
  for (const Case& c : cases) {
    const std::string programFolder = *c.folder ? c.folder : folder.path();
    SetProgramFolderOverride(programFolder.c_str());
    const std::string warning = GetStartWarning(c.option).GetString();
    const std::string howTo = "В папке " + programFolder + " нет ни kesto.exe, ни kesto.ini, ни kesto.db.";
    if (c.warnsToSaveTheProgram) {
      EXPECT_EQ(warning.rfind(std::string(kWarning) + "\n\n" + howTo, 0), 0u) << programFolder << "\n" << warning;
    } else {
      EXPECT_EQ(warning.rfind(howTo, 0), 0u) << programFolder << "\n" << warning;
      EXPECT_EQ(warning.find("сохраните ее"), std::string::npos) << programFolder;
    }
    EXPECT_NE(warning.find("brevan --folder /путь/к/папке/магазина"), std::string::npos) << programFolder;
  }
  // A folder with the shop program's files: no warning.
  SetProgramFolderOverride(folder.path().c_str());
  folder.Write("kesto.db", "");
  EXPECT_EQ(std::string(GetStartWarning(FolderOption::NotGiven).GetString()), "");
}

// A shop folder on this system may hold the shop program's settings or
// database without its Windows program: any one of them is enough.
TEST_F(BrevanDlgTest, StartBesideTheShopProgramWarnsNothing) {
  for (const char* name : {"kesto.exe", "kesto.ini", "kesto.db"}) {
    TempFolder shop;
    shop.Write(name, "");
    SetProgramFolderOverride(shop.path().c_str());
    desktop.messages.clear();
    desktop.modalScripts.push_back([](HWND dialog) { SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(desktop.messages.empty()) << name;
  }
  EXPECT_EQ(desktop.modalDialogs.size(), 3u);
}

}  // namespace

// The display-free model of the user interface: message maps and default
// handling, data exchange, dialogs, the shared bold font, and the desktop's
// calls (message boxes, save dialog, wait cursor, opening documents).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <thread>

#include "platform/ui/afxwin.h"
#include "platform/ui/console_desktop.h"
#include "platform/ui/scripted_desktop.h"
#include "support/bold_font.h"
#include "tests/common/temp_folder.h"

namespace {

// RegisterTestTemplate registers the template under this id, and BaseDialog and the Create calls
// look it up by the same id. It has to stay different from 4242, which a test below uses as an id
// without a template.
const UINT kTemplate = 910;

// Runs before each ModelTest through SetUp, so the same id is registered again every time. The
// tests depend on its ids, sizes and order of controls.
void RegisterTestTemplate() {
  DialogTemplate t;
  t.style = DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.exStyle = 0;
  t.x = t.y = 0;
  t.cx = 100;
  t.cy = 60;
  t.caption = "model";
  t.fontFace = "MS Shell Dlg";
  t.pointSize = 8;
  // Each row is id, class, text, x, y, width, height and style, measured in dialog units. The two
  // labels come before OK and lack WS_TABSTOP, which is what lets the focus test tell the first
  // tab stop from the first control.
  t.items = {{100, ControlClass::Static, "first label", 4, 4, 60, 8, SS_LEFT},
             {101, ControlClass::Static, "second label", 4, 16, 60, 8, SS_LEFT},
             {IDOK, ControlClass::Button, "OK", 4, 40, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
             {102, ControlClass::Button, "Other", 50, 40, 40, 14, BS_PUSHBUTTON | WS_TABSTOP}};
  RegisterDialogTemplate(kTemplate, t);
}

// A base dialog handles WM_PAINT and button 102; the derived one adds
// its own WM_PAINT, which wins, and passes it on to the base.
class BaseDialog : public CDialogEx {
 public:
  BaseDialog() : CDialogEx(kTemplate) {}
  // Base and derived handlers append to this one list, so a single comparison checks both which
  // handlers ran and in what order.
  std::vector<std::string> log;
  CStatic m_label;

 protected:
  // Runs once to load the controls and again to save them when the dialog ends with OK. The
  // DDX_Control line is executed on both passes, so the second one meets a label that is already
  // attached.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 100, m_label);
    log.push_back(pDX->m_bSaveAndValidate ? "save" : "load");
  }
  // Not virtual: which OnPaint runs is decided by the message map alone. It logs before calling
  // its base, so the log shows the handlers in the order they were entered.
  void OnPaint() {
    log.push_back("base paint");
    CDialogEx::OnPaint();
  }
  void OnOther() { log.push_back("other"); }
  DECLARE_MESSAGE_MAP()
};

// DerivedDialog has no entry for button 102, so a click on it in a derived dialog is found only by
// going on to this map.
BEGIN_MESSAGE_MAP(BaseDialog, CDialogEx)
  ON_WM_PAINT()
  ON_BN_CLICKED(102, &BaseDialog::OnOther)
END_MESSAGE_MAP()

class DerivedDialog : public BaseDialog {
 protected:
  // Hides the base's OnPaint rather than overriding it. The base handler runs only because of the
  // explicit call here; without it "base paint" would be missing from the log.
  void OnPaint() {
    log.push_back("derived paint");
    BaseDialog::OnPaint();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedDialog, BaseDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTemplate(); }
  // A new desktop for every test, so queued scripts and answers, and the recorded messages and
  // requests, never carry over from one test to the next.
  ScriptedDesktop desktop;
};

TEST_F(ModelTest, MessageMapsRunTheMostDerivedEntryAndCommandsReachTheBase) {
  // DoModal does not return until the dialog ends, so the script that plays the person must be
  // queued first, and its last step must close the dialog.
  desktop.modalScripts.push_back([](HWND dialog) {
    SendMessageA(dialog, WM_PAINT, 0, 0);
    DeliverButtonClick(GetDlgItem(dialog, 102));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(555, BN_CLICKED), 0);  // unmapped: nothing
    DeliverButtonClick(GetDlgItem(dialog, IDOK));
  });
  DerivedDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // "load" comes from opening the dialog, the two paint entries from the one WM_PAINT, "other"
  // from button 102 and "save" from OK. Command 555 leaves no entry.
  std::vector<std::string> expected = {"load", "derived paint", "base paint", "other", "save"};
  EXPECT_EQ(dlg.log, expected);
  EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone after DoModal";
  EXPECT_EQ(dlg.m_label.m_hWnd, nullptr);
}

TEST_F(ModelTest, DataExchangeSubclassesOnceAndCancelSavesNothing) {
  desktop.modalScripts.push_back([](HWND dialog) {
    CWnd* label = CWnd::FromHandle(GetDlgItem(dialog, 100));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->m_hWnd, GetDlgItem(dialog, 100));
    // Closing from the system menu counts as Cancel, so the log checked below holds the "load" of
    // the opening and no "save".
    SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  BaseDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.log, std::vector<std::string>{"load"});
}

// With no script queued the desktop counts the dialog and cancels it, so a forgotten script shows
// up as a wrong result and not as a hang. The -1 for a missing template is distinct from every
// button id.
TEST_F(ModelTest, UnscriptedDialogEndsWithCancelAndMissingTemplateGivesMinusOne) {
  BaseDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(desktop.unscriptedModals, 1);
  CDialogEx missing(4242);
  EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(ModelTest, FocusGoesToTheFirstTabStop) {
  BaseDialog dlg;
  // Create gives a window without a modal loop, so the test can look at it directly, and must
  // destroy it itself at the end.
  ASSERT_TRUE(dlg.Create(kTemplate));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, IDOK));
  dlg.DestroyWindow();
}

TEST_F(ModelTest, PlainStaticPaintsItsTextWrappedInItsFont) {
  BaseDialog dlg;
  ASSERT_TRUE(dlg.Create(kTemplate));
  HWND second = GetDlgItem(dlg.m_hWnd, 101);
  // 60 dialog units are 90 pixels: "second label" (72) fits, a longer text wraps.
  SetWindowTextA(second, "second label again");
  // Paint returns one entry for each line of text drawn. At the 6 pixels a character implied by 72
  // for "second label", the 18 characters of the new text need 108, more than 90, so the break
  // falls at the last blank, which is dropped.
  auto drawn = desktop.Paint(second);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "second label");
  EXPECT_EQ(drawn[1].text, "again");
  EXPECT_EQ(drawn[1].y, 13);
  EXPECT_EQ(drawn[0].color, RGB(0, 0, 0));
  EXPECT_EQ(drawn[0].bkMode, TRANSPARENT);
  EXPECT_STREQ(drawn[0].font.lfFaceName, "MS Shell Dlg");
  dlg.DestroyWindow();
}

// The order of the calls matters: the null and fontless windows come before the first real one, so
// that either of them fixing the shared font would make the later checks fail.
TEST_F(ModelTest, BoldFontIsMadeOnceFromTheFirstWindowsFont) {
  BaseDialog dlg;
  ASSERT_TRUE(dlg.Create(kTemplate));
  SetBoldFont(nullptr);  // nothing
  // A window without a font gets none and makes none: the next window's
  // font is the one the bold font is made from.
  HWND fontless = GetDlgItem(dlg.m_hWnd, IDOK);
  // A null font handle takes the font away from the button that the template's font was given to.
  SendMessageA(fontless, WM_SETFONT, 0, FALSE);
  SetBoldFont(CWnd::FromHandle(fontless));
  EXPECT_EQ(fontless->font, nullptr);
  CWnd* first = dlg.GetDlgItem(100);
  CWnd* second = dlg.GetDlgItem(101);
  // Face and height both differ from the template's, so a bold font wrongly made from the second
  // window would fail the checks on face and height.
  LOGFONTA big = DialogLogFont("Other Face", 20);
  CFont other;
  other.CreateFontIndirect(&big);
  second->SetFont(&other);
  SetBoldFont(first);
  HFONT bold = first->m_hWnd->font;
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->logFont.lfWeight, FW_BOLD);
  EXPECT_STREQ(bold->logFont.lfFaceName, "MS Shell Dlg");
  EXPECT_EQ(bold->logFont.lfHeight, dlg.m_hWnd->font->logFont.lfHeight);
  SetBoldFont(second);
  // Compares handles, not properties: a second bold font with equal settings would fail here. It
  // also shows that the label's own "Other Face" font is replaced.
  EXPECT_EQ(second->m_hWnd->font, bold) << "later windows get the same font";
  dlg.DestroyWindow();
}

TEST_F(ModelTest, MessageBoxCarriesTheApplicationNameAndTheAnswer) {
  CWinApp app("Бреван");
  // Only one answer is queued. The second message box finds the queue empty and gets IDOK.
  desktop.messageAnswers.push_back(IDNO);
  EXPECT_EQ(AfxMessageBox("Вопрос?", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(AfxMessageBox("Готово"), IDOK);
  ASSERT_EQ(desktop.messages.size(), 2u);
  EXPECT_EQ(desktop.messages[0].text, "Вопрос?");
  EXPECT_EQ(desktop.messages[0].caption, "Бреван");
  EXPECT_EQ(desktop.messages[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(ModelTest, SaveDialogAddsTheDefaultExtensionOnlyWhenMissing) {
  struct Case {
    // What the person chose in the dialog; nullopt stands for Cancel and leaves the path empty.
    std::optional<std::string> answer;
    INT_PTR result;
    std::string path;
  };
  // The first name has no extension and gets ".xlsx". The second keeps ".xls" although it differs
  // from the default, since any extension present is left alone.
  const Case cases[] = {{std::string("/tmp/out/Продажи"), IDOK, "/tmp/out/Продажи.xlsx"},
                        {std::string("/tmp/out.d/report.xls"), IDOK, "/tmp/out.d/report.xls"},
                        {std::nullopt, IDCANCEL, ""}};
  for (const Case& c : cases) {
    desktop.saveAnswers.push_back(c.answer);
    CFileDialog dialog(FALSE, "xlsx", "Продажи.xlsx", OFN_OVERWRITEPROMPT, "Excel (*.xlsx)|*.xlsx||");
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(std::string(dialog.GetPathName().GetString()), c.path);
  }
  // The extension added is spelt as the shown file type spells it: on a
  // file system where case matters, ".XLSX" would be another file.
  struct Spelling {
    const char* defaultExtension;
    const char* filter;
    std::string path;
  };
  // Only the first file type of the filter counts, and only if it is a single pattern naming the
  // same extension. In the third row "*.*" comes first, so the later "*.xlsx" is ignored and
  // "XLSX" stays; in the fourth a list of two patterns also leaves the default as given.
  const Spelling spellings[] = {
      {"XLSX", "Файлы Excel (*.xlsx)|*.xlsx|Все файлы (*.*)|*.*||", "/tmp/out/Закупки.xlsx"},
      {"xlsx", "Excel (*.XLSX)|*.XLSX||", "/tmp/out/Закупки.XLSX"},
      {"XLSX", "Все файлы (*.*)|*.*|Файлы Excel (*.xlsx)|*.xlsx||", "/tmp/out/Закупки.XLSX"},
      {"XLSX", "Книги (*.xlsx;*.xlsm)|*.xlsx;*.xlsm||", "/tmp/out/Закупки.XLSX"},
      {"XLSX", "", "/tmp/out/Закупки.XLSX"},
  };
  for (const Spelling& c : spellings) {
    desktop.saveAnswers.push_back(std::string("/tmp/out/Закупки"));
    CFileDialog dialog(FALSE, c.defaultExtension, "Закупки.xlsx", OFN_OVERWRITEPROMPT, c.filter);
    EXPECT_EQ(dialog.DoModal(), IDOK) << c.filter;
    EXPECT_EQ(std::string(dialog.GetPathName().GetString()), c.path) << c.filter;
  }
  // Each dialog run so far left one request: three from the first table and one for each spelling.
  // The 3 has to change with the first table.
  ASSERT_EQ(desktop.saveRequests.size(), 3u + std::size(spellings));
  EXPECT_EQ(desktop.saveRequests[0].fileName, "Продажи.xlsx");
  EXPECT_EQ(desktop.saveRequests[0].filter, "Excel (*.xlsx)|*.xlsx||");
  EXPECT_TRUE(desktop.saveRequests[0].overwritePrompt);
}

// The overwrite question names the path that will be used, the default
// extension added; "no" shows the dialog again with that same path.
TEST(SaveDialogTest, AsksAboutTheFinalPathAndAsksAgainOnNo) {
  TempFolder folder;
  folder.Write("Закупки.xlsx", "old");
  const std::string existing = folder.Path("Закупки.xlsx");
  struct Case {
    const char* name;
    DWORD flags;
    std::vector<std::optional<std::string>> answers;  // what the person chose, in order
    std::deque<bool> replace;                         // the answers to the overwrite question
    INT_PTR result;
    std::string path;
    std::vector<std::string> questions;
  };
  const DWORD prompt = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  // In the "same name again" row the first answer becomes the existing path and is refused, the
  // dialog returns, and the second answer raises the same question, now accepted: two answers, two
  // questions. A new file, or flags without OFN_OVERWRITEPROMPT, raises no question.
  const Case cases[] = {
      {"typed without the extension, replaced", prompt, {folder.Path("Закупки")}, {true}, IDOK, existing, {existing}},
      {"typed with the extension, replaced", prompt, {existing}, {true}, IDOK, existing, {existing}},
      {"no, then another name", prompt, {folder.Path("Закупки"), folder.Path("Другие")}, {false}, IDOK,
       folder.Path("Другие.xlsx"), {existing}},
      {"no, then cancelled", prompt, {folder.Path("Закупки"), std::nullopt}, {false}, IDCANCEL, "", {existing}},
      {"no, the same name again, yes", prompt, {folder.Path("Закупки"), existing}, {false, true}, IDOK, existing,
       {existing, existing}},
      {"a new file", prompt, {folder.Path("Новые")}, {}, IDOK, folder.Path("Новые.xlsx"), {}},
      {"no prompt asked for", OFN_HIDEREADONLY, {folder.Path("Закупки")}, {}, IDOK, existing, {}},
  };
  for (const Case& c : cases) {
    // A desktop for each case, so that the questions and requests counted below belong to that
    // case alone.
    ScriptedDesktop desktop;
    desktop.saveAnswers.assign(c.answers.begin(), c.answers.end());
    desktop.overwriteAnswers = c.replace;
    CFileDialog dialog(FALSE, "XLSX", "Закупки.xlsx", c.flags, "Файлы Excel (*.xlsx)|*.xlsx||");
    EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
    EXPECT_EQ(std::string(dialog.GetPathName().GetString()), c.path) << c.name;
    EXPECT_EQ(desktop.overwriteQuestions, c.questions) << c.name;
    // One dialog for each answer means that none was shown too often or too seldom. It is an
    // ASSERT because the next lines index the requests.
    ASSERT_EQ(desktop.saveRequests.size(), c.answers.size()) << c.name;
    EXPECT_EQ(desktop.saveRequests[0].fileName, "Закупки.xlsx") << c.name;
    EXPECT_FALSE(desktop.saveRequests[0].askedAgain) << c.name;
    for (size_t i = 1; i < desktop.saveRequests.size(); ++i) {
      EXPECT_EQ(desktop.saveRequests[i].fileName, existing) << c.name << ": the refused name is proposed again";
      EXPECT_TRUE(desktop.saveRequests[i].askedAgain) << c.name;
    }
  }
  EXPECT_EQ(folder.Read("Закупки.xlsx"), "old") << "the dialog itself replaces nothing";
}

TEST_F(ModelTest, WaitCursorNests) {
  {
    CWaitCursor outer;
    CCmdTarget target;
    target.BeginWaitCursor();
    // The CWaitCursor object and BeginWaitCursor share one depth, here 1 + 1. Only the step from 0
    // to 1 shows the cursor, which is why waitCursorShown ends at 1.
    EXPECT_EQ(desktop.waitDepth, 2);
    target.EndWaitCursor();
  }
  EXPECT_EQ(desktop.waitDepth, 0);
  EXPECT_EQ(desktop.waitCursorShown, 1);
}

TEST_F(ModelTest, ShellExecuteOpensThroughTheDesktop) {
  HINSTANCE ok = ShellExecuteA(nullptr, "open", "https://example.org/a b", nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecute reports success as a value above 32 and an error as 32 or less, dressed up as an
  // HINSTANCE, hence the cast to an integer.
  EXPECT_GT(reinterpret_cast<uintptr_t>(ok), 32u);
  desktop.openSucceeds = false;
  HINSTANCE failed = ShellExecuteA(nullptr, "open", "/none", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_LE(reinterpret_cast<uintptr_t>(failed), 32u);
  EXPECT_EQ(desktop.openedDocuments, (std::vector<std::string>{"https://example.org/a b", "/none"}));
}

TEST(ConsoleDesktopTest, OpensWithXdgOpenWithoutAShell) {
  // A stand-in xdg-open first on PATH writes down the arguments it got, one
  // a line.
  TempFolder folder;
  std::string marker = folder.Path("argument");
  // The arguments go to a ".part" file that is then renamed, so the marker appears only when
  // complete and the polling loop cannot read half of it. With one line for each argument, a
  // target split at its blanks would show as several lines.
  folder.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker + ".part'; mv '" + marker + ".part' '" +
                               marker + "'\n");
  chmod(folder.Path("xdg-open").c_str(), 0755);
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (folder.path() + ":" + oldPath).c_str(), 1);
  struct Case {
    std::string target, argument;
  };
  const Case cases[] = {
      {"report; touch " + folder.Path("injected") + " $(id).xlsx", "report; touch " + folder.Path("injected") + " $(id).xlsx"},
      // Not an option of xdg-open, but the file of that name.
      {"--version", "./--version"},
      {"-x.xlsx", "./-x.xlsx"},
      {"/tmp/-a.xlsx", "/tmp/-a.xlsx"},
  };
  // xdg-open is asked only where there is a display.
  const char* display = getenv("DISPLAY");
  std::string oldDisplay = display ? display : "";
  setenv("DISPLAY", ":99", 1);
  ConsoleDesktop console;
  for (const Case& c : cases) {
    // Removes the previous case's marker; otherwise the wait would end at once and the old
    // argument would be compared.
    std::remove(marker.c_str());
    std::string why;
    bool started = console.OpenDocument(c.target, &why);
    EXPECT_TRUE(started) << c.target;
    // The program runs detached, so there is nothing to wait on but the file: up to 300 turns of
    // 10 ms, about 3 seconds, and no wait if the start failed.
    for (int i = 0; started && i < 300 && !folder.Exists("argument"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(folder.Read("argument"), c.argument + "\n") << c.target;
  }
  // The environment belongs to the whole process, so PATH and DISPLAY are put back for the tests
  // that follow; a DISPLAY that was unset is unset again, not left empty.
  setenv("PATH", oldPath.c_str(), 1);
  if (display) setenv("DISPLAY", oldDisplay.c_str(), 1);
  else unsetenv("DISPLAY");
  EXPECT_FALSE(folder.Exists("injected"));
}

TEST(ConsoleDesktopTest, MissingProgramIsReported) {
  EXPECT_FALSE(StartDetachedProgram("brevan-no-such-program", "x"));
}

TEST(ConsoleDesktopTest, MessagesGoToStderrAndTheSaveDialogTakesTheGivenPath) {
  ConsoleDesktop console;
  testing::internal::CaptureStderr();
  EXPECT_EQ(console.ShowMessage(nullptr, "Нет данных за период", "brevan", MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Нет данных за период\n");
  std::string path;
  SaveFileRequest request;
  // Without a path set beforehand the console has nothing to offer, and the request counts as
  // cancelled.
  EXPECT_FALSE(console.AskSavePath(nullptr, request, &path));
  console.SetSavePath("/tmp/x.xlsx");
  EXPECT_TRUE(console.AskSavePath(nullptr, request, &path));
  EXPECT_EQ(path, "/tmp/x.xlsx");
}

// Counts the save dialogs; from the third on it cancels, so that a dialog
// asking again for ever fails the test instead of hanging it.
class CountingConsole : public ConsoleDesktop {
 public:
  bool AskSavePath(HWND owner, const SaveFileRequest& request, std::string* path) override {
    // The first two calls go to the real console, the third returns false. A correct run asks at
    // most twice, so this limit does not affect the expected counts.
    if (++asked > 2) return false;
    return ConsoleDesktop::AskSavePath(owner, request, path);
  }
  int asked = 0;
};

// Nobody can answer the overwrite question on the console: the caller's
// rule does, silently, and a refusal cancels the dialog instead of asking
// again for ever.
TEST(ConsoleDesktopTest, ExistingFileIsReplacedOrRefusedByTheRule) {
  using Rule = ConsoleDesktop::OverwriteRule;
  TempFolder folder;
  folder.Write("Продажи.xlsx", "old");
  struct Case {
    const char* name;
    std::optional<Rule> rule;  // nullopt: as the console starts
    const char* answer;
    INT_PTR result;
    bool refused;
    int asked;
  };
  // A refusal takes two requests: the first gives the path, the rule refuses it, and the second is
  // answered with a cancel. "Продажи" gets its extension before the check, so it meets the
  // existing "Продажи.xlsx". Replacing, or a new name, needs one request.
  const Case cases[] = {
      {"refused by default", std::nullopt, "Продажи", IDCANCEL, true, 2},
      {"refused", Rule::Refuse, "Продажи.xlsx", IDCANCEL, true, 2},
      {"replaced", Rule::Replace, "Продажи", IDOK, false, 1},
      {"a new file under the refusing rule", Rule::Refuse, "Новые", IDOK, false, 1},
  };
  for (const Case& c : cases) {
    CountingConsole console;
    SetDesktop(&console);
    if (c.rule) console.SetOverwriteRule(*c.rule);
    console.SetSavePath(folder.Path(c.answer));
    CFileDialog dialog(FALSE, "XLSX", "Продажи.xlsx", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Файлы Excel (*.xlsx)|*.xlsx||");
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    EXPECT_EQ(console.RefusedExisting(), c.refused) << c.name;
    EXPECT_EQ(console.asked, c.asked) << c.name << ": asked again once at most, and cancelled";
    // The console is a local of the loop body, so the global desktop pointer must be cleared
    // before it is destroyed.
    SetDesktop(nullptr);
  }

  // A refusal is forgotten by the next save dialog.
  CountingConsole console;
  SetDesktop(&console);
  console.SetSavePath(folder.Path("Продажи"));
  const DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  const char* filter = "Файлы Excel (*.xlsx)|*.xlsx||";
  CFileDialog refused(FALSE, "XLSX", "Продажи.xlsx", flags, filter);
  EXPECT_EQ(refused.DoModal(), IDCANCEL);
  EXPECT_TRUE(console.RefusedExisting());
  // With the file gone the same path is a new file, so the next dialog succeeds under the same
  // refusing rule, and any refusal still reported would be left over from the last one.
  ASSERT_EQ(std::remove(folder.Path("Продажи.xlsx").c_str()), 0);
  console.asked = 0;
  CFileDialog saved(FALSE, "XLSX", "Продажи.xlsx", flags, filter);
  EXPECT_EQ(saved.DoModal(), IDOK);
  EXPECT_FALSE(console.RefusedExisting());
  SetDesktop(nullptr);
}

// Points stderr at another file while it lives.
class StderrRedirect {
 public:
  // The duplicate is taken before dup2 replaces stderr, and the flush sends text already buffered
  // to the old target. The caller keeps ownership of fd.
  explicit StderrRedirect(int fd) : m_saved(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(fd, STDERR_FILENO);
  }
  ~StderrRedirect() {
    // Flushed while stderr still points at the other file, so that late output lands there and not
    // in the restored stderr.
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
  }

 private:
  int m_saved;
};

// Rows reported over about 1.4 seconds, the way a long run reports them;
// a message after the last one when asked.
void ReportSlowRun(ConsoleDesktop& console, bool messageInTheMiddle) {
  for (long rows = 1; rows <= 14; ++rows) {
    EXPECT_TRUE(console.ReportProgress(rows)) << "the console never cancels";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Comes after the last row but before EndProgress, so the terminal test can check that
    // EndProgress adds nothing once a message has ended the progress line.
    if (messageInTheMiddle && rows == 14) console.ShowMessage(nullptr, "Сбой", "brevan", MB_OK);
  }
  console.EndProgress();
}

TEST(ConsoleDesktopTest, ProgressIsSilentWhenStderrIsNotATerminal) {
  TempFolder folder;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  int file = open(folder.Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  struct Case {
    const char* name;
    int fd;
  };
  const Case cases[] = {{"a file", file}, {"a pipe", pipeEnds[1]}};
  for (const Case& c : cases) {
    ConsoleDesktop console;
    StderrRedirect redirect(c.fd);
    ReportSlowRun(console, false);
  }
  close(file);
  // The read below returns 0 only when no write end is left open. The redirect's copy went with
  // its scope, and this closes the last one; otherwise the read would block.
  close(pipeEnds[1]);
  char byte;
  EXPECT_EQ(read(pipeEnds[0], &byte, 1), 0) << "nothing reached the pipe";
  close(pipeEnds[0]);
  EXPECT_EQ(folder.Read("stderr"), "") << "nothing reached the file";
}

// On a terminal: one line, rewritten in place after about a second, ended
// with the last count; a message goes on a line of its own.
TEST(ConsoleDesktopTest, ProgressIsOneLineRewrittenInPlaceOnATerminal) {
  struct Case {
    const char* name;
    bool message;
    std::string pattern;
  };
  // Each redraw starts with a carriage return and has no newline, which is what keeps it on one
  // line. The pattern leaves count and seconds open, since they depend on timing, but allows no
  // more than 9 seconds.
  const std::string line = "\rЗаписано строк: \\d+, прошло 0:0\\d";
  // A plain run ends with a final redraw showing all 14 rows and a newline. In the message case a
  // newline closes the progress line, the text follows, and nothing may come after it.
  const Case cases[] = {
      {"a run", false, "(" + line + ")+\rЗаписано строк: 14, прошло 0:0\\d\n"},
      {"a message before the end", true, "(" + line + ")+\nСбой\n"},
  };
  for (const Case& c : cases) {
    int master = -1, slave = -1;
    termios raw;
    cfmakeraw(&raw);  // bytes as written: no newline translation
    ASSERT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
    {
      ConsoleDesktop console;
      StderrRedirect redirect(slave);
      ReportSlowRun(console, c.message);
    }
    // The inner scope has already put stderr back, so this closes the last slave descriptor. Only
    // then does reading the master stop, with an end or an error, after the buffered output; the
    // loop takes either as the end.
    close(slave);
    std::string shown;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<size_t>(n));
    close(master);
    // regex_match must cover the whole output, so a stray byte before, between or after the
    // expected lines fails the case.
    EXPECT_TRUE(std::regex_match(shown, std::regex(c.pattern))) << c.name << ": " << shown;
  }
}

}  // namespace

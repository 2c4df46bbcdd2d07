// An export from the real dialog on a display (run under Xvfb): the sample
// shop, the period chosen in the date pickers, a click on the sales button
// through the X server, and the saved workbook read back with openpyxl.
//
// The desktop of the test forwards everything to the wx desktop except
// what would wait for a person or leave the test: the save dialog answers
// with a path of the test's folder, the overwrite question with yes, a
// message box is recorded (a failure shows in the test instead of a box
// nobody closes), and the saved file is not handed to xdg-open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/brevan_app.h"
#include "app/brevan_dlg.h"
#include "app/resource.h"
#include "platform/spreadsheet/spreadsheet_server.h"
#include "platform/ui/wx_desktop.h"
#include "platform/win32/files.h"
#include "tests/common/components.h"
#include "tests/common/temp_folder.h"
#include "tests/fixtures/shop_fixture.h"
#include "tests/spreadsheet/workbook_reader.h"
#include "tests/ui/display.h"

namespace {

class AnsweringDesktop : public Desktop {
 public:
  AnsweringDesktop(DisplayDesktop& shown, std::string saveFolder) : m_shown(shown), m_saveFolder(saveFolder) {
    SetDesktop(this);
  }
  ~AnsweringDesktop() override { SetDesktop(&m_shown); }

  int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    messages.push_back(text);
    return showsMessages ? m_shown.ShowMessage(owner, text, caption, type) : IDOK;
  }
  bool AskSavePath(HWND, const SaveFileRequest& request, std::string* path) override {
    saveRequests.push_back(request);
    *path = m_saveFolder + "/" + request.fileName;
    return true;
  }
  bool ConfirmOverwrite(HWND, const std::string& path) override {
    overwriteQuestions.push_back(path);
    return true;
  }
  bool OpenDocument(const std::string& target, std::string* why) override {
    openedDocuments.push_back(target);
    return opensDocuments ? m_shown.OpenDocument(target, why) : true;
  }

  void BeginWaitCursor() override { m_shown.BeginWaitCursor(); }
  void EndWaitCursor() override { m_shown.EndWaitCursor(); }
  bool ReportProgress(long rowsWritten) override { return m_shown.ReportProgress(rowsWritten); }
  void EndProgress() override { m_shown.EndProgress(); }
  void RunModal(HWND dialog) override { m_shown.RunModal(dialog); }
  void EndModal(HWND dialog) override { m_shown.EndModal(dialog); }
  void WindowChanged(HWND window) override { m_shown.WindowChanged(window); }
  void WindowDestroyed(HWND window) override { m_shown.WindowDestroyed(window); }
  void CursorChanged(HCURSOR cursor) override { m_shown.CursorChanged(cursor); }
  SIZE DialogBaseUnits(const LOGFONTA& font) override { return m_shown.DialogBaseUnits(font); }
  DeviceContext* ClientContext(HWND window) override { return m_shown.ClientContext(window); }
  void ReleaseContext(DeviceContext* dc) override { m_shown.ReleaseContext(dc); }
  DeviceContext* PaintContext(HWND window) override { return m_shown.PaintContext(window); }
  void EndPaintContext(DeviceContext* dc) override { m_shown.EndPaintContext(dc); }

  // The wx desktop shows the message boxes and opens the saved file.
  bool showsMessages = false;
  bool opensDocuments = false;
  std::vector<std::string> messages;
  std::vector<SaveFileRequest> saveRequests;
  std::vector<std::string> overwriteQuestions;
  std::vector<std::string> openedDocuments;

 private:
  DisplayDesktop& m_shown;
  std::string m_saveFolder;
};

TEST(ExportGuiTest, SalesButtonClickedOnTheDisplaySavesAWorkbook) {
  DisplayDriver* display = TestDisplay();
  if (!display) {
    BREVAN_MISSING_COMPONENT("no display (DISPLAY unset); run under xvfb-run");
  }
  REQUIRE_WORKBOOK_READER();
  RegisterSpreadsheetServer();

  TempFolder shop, saved;
  shop.Write("kesto.exe", "x");
  std::string error;
  ASSERT_TRUE(CreateSQLiteShop(shop.Path("kesto.db"), ShopOptions(), &error)) << error;
  SetProgramFolderOverride(shop.path().c_str());
  CBrevanApp app;
  AnsweringDesktop desktop(display->desktop(), saved.path());

  ExportResult result;
  display->QueueShownScript([&](HWND dialog) {
    // The sample shop's year, chosen in the pickers' own view.
    ASSERT_TRUE(display->ChooseDate(GetDlgItem(dialog, IDC_DATE_FROM), 2024, 1, 1));
    ASSERT_TRUE(display->ChooseDate(GetDlgItem(dialog, IDC_DATE_TO), 2024, 12, 31));
    ASSERT_TRUE(display->ClickAt(GetDlgItem(dialog, IDC_EXPORT_SALES), 10, 5));
    // The run ends by opening the saved file or with a message.
    for (int i = 0; i < 100 && desktop.openedDocuments.empty() && desktop.messages.empty(); ++i)
      display->ProcessEvents(50);
    ASSERT_TRUE(display->ClickAt(GetDlgItem(dialog, IDOK), 10, 5));
  });
  {
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    result = dlg.GetLastExport();
  }
  SetProgramFolderOverride(nullptr);

  EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0];
  ASSERT_EQ(result.outcome, ExportOutcome::Saved);
  ASSERT_EQ(desktop.saveRequests.size(), 1u);
  EXPECT_EQ(desktop.saveRequests[0].fileName, "Продажи.xlsx");
  EXPECT_TRUE(desktop.saveRequests[0].overwritePrompt);
  std::string path = saved.Path("Продажи.xlsx");
  EXPECT_EQ(std::string(result.path.GetString()), path);
  EXPECT_EQ(desktop.openedDocuments, std::vector<std::string>{path}) << "the saved file is opened";

  WorkbookContent content;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  const std::string header = " General Calibri/12/bold/color=FF0000C8";
  EXPECT_EQ(content.cells["A1"], "s \"Дата продажи\"" + header);
  EXPECT_EQ(content.cells["N1"], "s \"ID строки продажи\"" + header);
  ASSERT_GT(result.rows, 100) << "the sample shop's sales of 2024";
  // The last data row is there, and nothing after it.
  std::string last = std::to_string(result.rows + 1);
  EXPECT_EQ(content.cells["A" + last].rfind("d \"2024-", 0), 0u) << content.cells["A" + last];
  EXPECT_EQ(content.cells["N" + last].rfind("n ", 0), 0u) << content.cells["N" + last];
  EXPECT_EQ(content.cells.count("A" + std::to_string(result.rows + 2)), 0u);
}

}  // namespace

namespace {

// What the accountant sees on the display when the saved file cannot be
// opened (no application for .xlsx: xdg-open answers 3) and when the save
// fails on a missing folder: a real message box, naming the file, and the
// system's description of the code with the folder concerned.
TEST(ExportGuiTest, MessagesOfAFileThatCannotBeOpenedOrSaved) {
  DisplayDriver* display = TestDisplay();
  if (!display) {
    BREVAN_MISSING_COMPONENT("no display (DISPLAY unset); run under xvfb-run");
  }
  RegisterSpreadsheetServer();
  TempFolder shop, saved, tools;
  shop.Write("kesto.exe", "x");
  std::string error;
  ASSERT_TRUE(CreateSQLiteShop(shop.Path("kesto.db"), ShopOptions(), &error)) << error;
  mkdir(tools.Path("bin").c_str(), 0755);
  tools.Write("bin/xdg-open", "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
  chmod(tools.Path("bin/xdg-open").c_str(), 0755);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (tools.Path("bin") + ":" + oldPath).c_str(), 1);
  SetProgramFolderOverride(shop.path().c_str());
  CBrevanApp app;

  struct Case {
    std::string folder;  // where the save dialog answers
    std::string message;
  };
  const std::string missing = saved.Path("нет-такой");
  const Case cases[] = {
      {saved.path(), "Файл «" + saved.Path("Прочие расходы.xlsx") +
                         "» сохранён, но открыть его не удалось: нет программы, которая открывает такие файлы"},
      {missing, "Не удалось сохранить файл Excel: Не удалось сохранить файл Excel: Функция "
                "IDispatch::Invoke(\"SaveAs\"=0000011c) вернула ошибку 0x80070003 (системе не удаётся найти "
                "указанный путь: " + missing + ")"},
  };
  for (const Case& c : cases) {
    AnsweringDesktop desktop(display->desktop(), c.folder);
    desktop.showsMessages = desktop.opensDocuments = true;
    std::vector<ShownToolkitDialog> boxes;
    display->QueueToolkitScript([&](const ShownToolkitDialog& shown) {
      boxes.push_back(shown);
      ASSERT_TRUE(display->PressKey(DisplayDriver::Key::Enter));
    });
    display->QueueShownScript([&](HWND dialog) {
      ASSERT_TRUE(display->ChooseDate(GetDlgItem(dialog, IDC_DATE_FROM), 2024, 1, 1));
      ASSERT_TRUE(display->ChooseDate(GetDlgItem(dialog, IDC_DATE_TO), 2024, 12, 31));
      ASSERT_TRUE(display->ClickAt(GetDlgItem(dialog, IDC_EXPORT_OTHER_EXPENSES), 10, 5));
      for (int i = 0; i < 100 && boxes.empty(); ++i) display->ProcessEvents(50);
      ASSERT_TRUE(display->ClickAt(GetDlgItem(dialog, IDOK), 10, 5));
    });
    CBrevanDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(boxes.size(), 1u) << c.folder;
    EXPECT_EQ(boxes[0].kind, "message");
    EXPECT_EQ(boxes[0].message, c.message);
  }
  EXPECT_TRUE(saved.Exists("Прочие расходы.xlsx")) << "saved, though it could not be opened";
  SetProgramFolderOverride(nullptr);
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace

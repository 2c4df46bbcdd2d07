/*
 * Drives the main dialog through an export and inspects what it leaves behind. SetUp builds the
 * dialog on top of AppTest; a test then creates its shop database and calls Click, which sets the
 * dates, queues the save dialog's answer and presses the button. The saved workbook is read back
 * as cells or joined rows, while WatchAsks and ShopFilesOpen show which resources the program
 * holds when it asks something.
 */
#include "tests/export/export_fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <sstream>

#include "platform/spreadsheet/spreadsheet_server.h"
#include "platform/ui/window_object.h"
#include "tests/fixtures/shop_fixture.h"

void ExportTest::SetUp() {
  AppTest::SetUp();
  REQUIRE_WORKBOOK_READER();
  RegisterSpreadsheetServer();
  dialog = new CBrevanDlg();
  ASSERT_TRUE(dialog->Create(IDD_BREVAN_DIALOG));
}

void ExportTest::TearDown() {
  // TearDown also runs after a SetUp that stopped early, so the dialog may not exist. Its window
  // goes before the object, and both before the application is taken down.
  if (dialog) {
    dialog->DestroyWindow();
    delete dialog;
    dialog = nullptr;
  }
  AppTest::TearDown();
}

void ExportTest::MakeShop(const std::vector<std::string>& rows) {
  std::string error;
  ASSERT_TRUE(CreateSQLiteShop(folder.Path("kesto.db"), rows, &error)) << error;
}

ExportResult ExportTest::Click(int button, __time64_t from, __time64_t to, const std::string& saveAs) {
  SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_FROM), from);
  SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_TO), to);
  // The answer must be queued before the click, since the result is read as soon as the click has
  // been delivered.
  if (saveAs.empty())
    desktop.saveAnswers.push_back(std::nullopt);
  else
    desktop.saveAnswers.push_back(PathOf(saveAs));
  DeliverButtonClick(GetDlgItem(dialog->m_hWnd, button));
  return dialog->GetLastExport();
}

void ExportTest::WatchAsks() {
  desktop.onAsk = [this] {
    asks.push_back({desktop.waitDepth, app.m_pDatabase != nullptr, ShopFilesOpen(),
                    !desktop.progress.empty() && desktop.progressEnded == 0});
  };
}

int ExportTest::ShopFilesOpen() const {
  std::string shop = folder.Path("kesto.db");
  int count = 0;
  DIR* descriptors = opendir("/proc/self/fd");
  // -1 keeps an unreadable descriptor list apart from a count of zero.
  if (!descriptors) return -1;
  while (dirent* entry = readdir(descriptors)) {
    std::string link = std::string("/proc/self/fd/") + entry->d_name;
    char target[PATH_MAX];
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    // readlink adds no terminating null, so the text is cut at n; entries that are not links
    // return -1 and are skipped. The whole path must match, so a journal file beside kesto.db is
    // not counted.
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == shop) ++count;
  }
  closedir(descriptors);
  return count;
}

std::set<std::string> ExportTest::FolderEntries(const std::string& name) const {
  std::vector<std::string> names = TempFolder::Entries(name.empty() ? folder.path() : folder.Path(name));
  return std::set<std::string>(names.begin(), names.end());
}

WorkbookContent ExportTest::Read(const std::string& path) {
  WorkbookContent content;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(ReadWorkbook(PathOf(path), &content, &error)) << error;
  return content;
}

std::vector<std::string> ExportTest::DataRows(const std::string& path, int columns) {
  WorkbookContent content = Read(path);
  std::vector<std::string> rows;
  for (int row = 2;; ++row) {
    std::string line;
    bool any = false;
    for (int column = 0; column < columns; ++column) {
      // One letter per column, so this works for up to 26 columns.
      std::string address = std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
      auto found = content.cells.find(address);
      if (column > 0) line += "|";
      // The separator is already added, so an empty cell keeps its place: A and C filled with 1
      // and 2 give "1||2".
      if (found == content.cells.end()) continue;
      any = true;
      // "<type> <JSON value> <format> <font>": the value without its quotes.
      std::string cell = found->second;
      // The value lies between the type and the second-last space, so it may contain spaces
      // itself. In "n 30.51 0.00 Calibri/11" that space is at index 7, and 7 - 2 = 5 characters
      // from index 2 give "30.51".
      std::string value = cell.substr(2, cell.rfind(' ', cell.rfind(' ') - 1) - 2);
      if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
      line += value;
    }
    // The first row without a cell in these columns ends the data, so rows below a gap are not
    // returned.
    if (!any) break;
    rows.push_back(line);
  }
  return rows;
}

std::string Row(const std::string& table, const std::string& columns, const std::string& values) {
  // The parts are joined as they are, so text values must bring their own SQL quotes.
  return "INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")";
}

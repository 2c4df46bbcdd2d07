// What the export tests share: a shop folder with a small SQLite shop
// (the schema of the shop program and rows the test states itself), the
// main dialog made without a display, the scripted desktop answering the
// save dialog, and the saved workbook read back with openpyxl.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/brevan_dlg.h"
#include "app/resource.h"
#include "tests/app/app_fixture.h"
#include "tests/spreadsheet/workbook_reader.h"

// What the program holds at the moment it asks something (a message box or
// the save dialog): by then a run has let go of the database, the wait
// cursor and its progress notice.
struct AskMoment {
  int waitDepth;
  bool databaseHeld;   // the application's m_pDatabase
  int shopFilesOpen;   // descriptors of this process on kesto.db
  bool progressShown;  // a progress notice reported and not ended
};

class ExportTest : public AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // kesto.db of the shop folder: the schema, then the statements given.
  void MakeShop(const std::vector<std::string>& rows);

  // Sets the pickers to the local dates (time of day as given) and clicks
  // the button (IDC_EXPORT_...). The save dialog answers with `saveAs`
  // (a name in the shop folder, or an absolute path); empty: cancelled.
  ExportResult Click(int button, __time64_t from, __time64_t to, const std::string& saveAs = "report.xlsx");

  // The saved workbook's cells: cells["A1"] = "<type> <JSON value> <format> <font>".
  WorkbookContent Read(const std::string& path);
  // The data rows as "value|value|..." per row (texts and numbers as
  // openpyxl shows them, dates as yyyy-mm-dd), from row 2 down.
  std::vector<std::string> DataRows(const std::string& path, int columns);

  std::string PathOf(const std::string& name) const { return name[0] == '/' ? name : folder.Path(name); }

  // From now on every ask is recorded in `asks`.
  void WatchAsks();
  // Descriptors of this process open on the shop folder's kesto.db: a
  // connection or statement left behind keeps one.
  int ShopFilesOpen() const;
  // The names in a folder of the shop folder ("" the shop folder itself),
  // hidden ones included.
  std::set<std::string> FolderEntries(const std::string& name = "") const;

  CBrevanDlg* dialog = nullptr;
  std::vector<AskMoment> asks;
};

// A picker object over one of the dialog's picker windows, for calling the
// run directly; the dialog's own picker stays attached.
class CPickerWindow : public CDateTimeCtrl {
 public:
  explicit CPickerWindow(HWND window) { m_hWnd = window; }
  ~CPickerWindow() override { m_hWnd = nullptr; }
};

// A statement that inserts one row: Row("payments", "id, cost", "1, 2.5").
std::string Row(const std::string& table, const std::string& columns, const std::string& values);

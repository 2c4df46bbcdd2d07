// What the export tests share: a shop folder with a small SQLite shop
// (the schema of the shop program and rows the test states itself), the
// main dialog made without a display, the scripted desktop answering the
// save dialog, and the saved workbook read back with openpyxl.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/brevan_dlg.h"
#include "app/resource.h"
#include "tests/app/app_fixture.h"
#include "tests/spreadsheet/workbook_reader.h"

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

  CBrevanDlg* dialog = nullptr;
};

// A statement that inserts one row: Row("payments", "id, cost", "1, 2.5").
std::string Row(const std::string& table, const std::string& columns, const std::string& values);

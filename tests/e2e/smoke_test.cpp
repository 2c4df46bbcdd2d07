// The end-to-end harness itself: a good run, and a run that is killed when
// it takes longer than its time.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"
#include "tests/common/temp_folder.h"
#include "tests/spreadsheet/workbook_reader.h"

namespace {

// Builds a one-row SQLite shop, runs the export on it and reads the workbook back, so the shop
// maker, the runner and the reader are tried together.
TEST(EndToEndTest, ExportOfAStatedShopWithoutADisplay) {
  REQUIRE_WORKBOOK_READER();
  TempFolder shop, out;
  std::string error;
  // 1709629200 is 5 March 2024, 12:00 in Moscow, so the row falls inside the March range.
  ASSERT_TRUE(MakeSQLiteShop(shop.Path("kesto.db"),
                             {"INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, "
                              "record_type, expense_type_id, payment_type) VALUES (7, 1709629200, 'Аренда', 5000, "
                              "NULL, 0, -1, 1, 1)"},
                             &error))
      << error;
  // Taken before the run, for the last check: an export must leave the shop folder as it was.
  auto before = FolderBytes(shop.path());
  BrevanRun run = RunBrevan({"export", "expenses", "--from", "2024-03-01", "--to", "2024-03-31", "--folder",
                             shop.path()},
                            out.path(), {"TZ=Europe/Moscow"});
  EXPECT_EQ(run.status, 0) << run.err;
  // With no --output, the report is expected in the out folder under this name.
  EXPECT_EQ(run.out, out.Path("Прочие расходы.xlsx") + ": 1 строка за 01.03.2024–31.03.2024\n");
  WorkbookContent content;
  ASSERT_TRUE(ReadWorkbook(out.Path("Прочие расходы.xlsx"), &content, &error)) << error;
  EXPECT_EQ(content.cells["B2"], "s \"Аренда\" General Calibri/11");
  EXPECT_EQ(FolderBytes(shop.path()), before);
}

}  // namespace

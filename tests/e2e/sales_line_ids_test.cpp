// The real binary on sale line ids past 32 bits: each line gets its own
// purchase lots only. Line 2^32+17, cut to 32 bits, would be line 17 and
// take its lot a second time.
#include <gtest/gtest.h>

#include <string>

#include "tests/common/temp_folder.h"
#include "tests/e2e/e2e_support.h"
#include "tests/spreadsheet/workbook_reader.h"

namespace {

const char kDocuments[] =
    "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, "
    "is_deleted) VALUES ";
const char kLines[] =
    "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted) "
    "VALUES ";

TEST(SalesLineIdsTest, ALineIdPast32BitsGetsOnlyItsOwnLots) {
  REQUIRE_WORKBOOK_READER();
  TempFolder shop, out;
  std::string error;
  // 5 March 2024, 10:00 Moscow; the sale is paid on the 6th.
  ASSERT_TRUE(MakeSQLiteShop(
      shop.Path("kesto.db"),
      {
          "INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')",
          "INSERT INTO goods (id, name, decimal_places) VALUES (1, 'Соль', 0)",
          std::string(kDocuments) + "(10, 1706767200, 'З-1001', NULL, 1, 1, 2213.20, 2213.20, 0)",
          std::string(kLines) + "(11, 10, 1, 221.32, 10, 0, 0, 0, 0)",
          std::string(kDocuments) + "(20, 1709622000, 'П-20', NULL, 1, -1, 400, 400, 0)",
          std::string(kLines) + "(17, 20, 1, 300, 1, 0, 0, 0, 0)",
          std::string(kLines) + "(4294967313, 20, 1, 50, 2, 0, 0, 0, 0)",
          "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (30, 20, 1709719200, 400, 0)",
          "INSERT INTO shipment_sales (id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, "
          "is_production_buy) VALUES (40, 17, 11, 1, 221.32, 0, 0)",
      },
      &error))
      << error;
  BrevanRun run = RunBrevan({"export", "sales", "--from", "2024-03-01", "--to", "2024-03-31", "--folder",
                             shop.path(), "--output", out.Path("sales.xlsx")},
                            out.path(), {"TZ=Europe/Moscow"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(out.Path("sales.xlsx") + ": 2 ", 0), 0u) << run.out;
  WorkbookContent content;
  ASSERT_TRUE(ReadWorkbook(out.Path("sales.xlsx"), &content, &error)) << error;
  // Row 2, line 2^32+17: its rest row of 2 units, no purchase.
  EXPECT_EQ(content.cells["N2"], "n 4294967313 0 Calibri/11");
  EXPECT_EQ(content.cells["C2"], "n 2 0 Calibri/11");
  EXPECT_EQ(content.cells["F2"], "n 100 0.00 Calibri/11");
  for (const char* empty : {"J2", "K2", "L2", "M2"}) EXPECT_EQ(content.cells.count(empty), 0u) << empty;
  // Row 3, line 17: its one lot of purchase З-1001.
  EXPECT_EQ(content.cells["N3"], "n 17 0 Calibri/11");
  EXPECT_EQ(content.cells["K3"], "s \"З-1001\" General Calibri/11");
  EXPECT_EQ(content.cells["L3"], "n 221.32 0.00 Calibri/11");
  EXPECT_EQ(content.cells.count("A4"), 0u);
}

}  // namespace

#include "tests/fixtures/shop_fixture.h"

#include <gtest/gtest.h>

#include "db/sqlite_database.h"
#include "tests/fixtures/temp_folder.h"

namespace {
int Count(CAbstractDatabase& db, const char* sql) {
  CAbstractRecordset* rs = nullptr;
  CString error;
  EXPECT_TRUE(db.OpenRecordset(sql, error, &rs)) << error.GetString() << " " << sql;
  if (!rs) return -1;
  int n = rs->Fetch() ? rs->GetInt(0) : -1;
  rs->Close();
  delete rs;
  return n;
}
}  // namespace

TEST(ShopFixture, SameSeedSameShopAndSizeFollowsTheParameter) {
  ShopOptions options;
  EXPECT_EQ(ShopRows(options), ShopRows(options));
  ShopOptions other = options;
  other.seed += 1;
  EXPECT_NE(ShopRows(options), ShopRows(other));
  ShopOptions big = options;
  big.documents = 3000;
  EXPECT_GT(ShopRows(big).size(), 8 * ShopRows(options).size());
}

TEST(ShopFixture, TheShopHoldsWhatTheReportsMustSortOut) {
  TempFolder folder;
  std::string path = folder.Path("kesto.db");
  std::string message;
  ASSERT_TRUE(CreateSQLiteShop(path, ShopOptions(), &message)) << message;

  CSQLiteDatabase db;
  CString error;
  ASSERT_TRUE(db.Connect(path.c_str(), "", "", error));
  struct Check {
    const char* what;
    const char* sql;
  } checks[] = {
      {"purchases", "SELECT count(*) FROM waybills WHERE record_type=1"},
      {"other purchase documents", "SELECT count(*) FROM waybills WHERE record_type=2"},
      {"sales of both kinds", "SELECT count(DISTINCT record_type) FROM waybills WHERE record_type IN (-1, -4)"},
      {"deleted documents", "SELECT count(*) FROM waybills WHERE is_deleted=1"},
      {"purchases without supplier", "SELECT count(*) FROM waybills WHERE record_type=1 AND contractor_id IS NULL"},
      {"documents without currency", "SELECT count(*) FROM waybills WHERE currency_id IS NULL"},
      {"sales paid in part", "SELECT count(*) FROM waybills WHERE record_type IN (-1,-4) AND cost>paid+0.005"},
      {"deleted payments", "SELECT count(*) FROM payments WHERE is_deleted=1"},
      {"zero payments", "SELECT count(*) FROM payments WHERE cost<=0.005"},
      {"shipment links", "SELECT count(*) FROM shipment_sales"},
      {"production links", "SELECT count(*) FROM shipment_sales WHERE is_production_sell=1"},
      {"sale lines returning goods", "SELECT count(*) FROM waybill_items WHERE quantity<0"},
      {"goods counted in decimals", "SELECT count(*) FROM goods WHERE decimal_places=3"},
      {"Cyrillic names", "SELECT count(*) FROM goods WHERE name LIKE '%Молоко%'"},
      {"expenses", "SELECT count(*) FROM expenses WHERE record_type=-1"},
      {"expense types left out", "SELECT count(*) FROM expenses WHERE expense_type_id IN (-2,-3)"},
      {"expenses without currency", "SELECT count(*) FROM expenses WHERE currency_id IS NULL"},
      {"names with quotes and semicolons", "SELECT count(*) FROM expenses WHERE name LIKE '%;%' OR name LIKE '%''%'"},
  };
  for (const Check& c : checks) EXPECT_GT(Count(db, c.sql), 0) << c.what;
  // Every link points from a sale line to a purchase line of the same good.
  EXPECT_EQ(Count(db,
                  "SELECT count(*) FROM shipment_sales s, waybill_items si, waybill_items bi "
                  "WHERE s.sell_item_id=si.id AND s.buy_item_id=bi.id AND si.goods_id<>bi.goods_id"),
            0);
  db.Disconnect();
}

/*
 * Checks that the generated shop is repeatable, grows with its options and contains the awkward
 * records that reports have to sort out. The first test compares the output of ShopRows for
 * different options without a database. The second writes the default shop to a SQLite file,
 * connects to it and runs a table of counting queries through Count, each of which must find
 * something. A last query makes sure that linked sale and purchase lines agree on the goods.
 */
#include "tests/fixtures/shop_fixture.h"

#include <gtest/gtest.h>

#include "db/sqlite_database.h"
#include "tests/common/temp_folder.h"

namespace {
// Returns the first column of the first row, or -1 when the query cannot be opened or gives no
// row. As -1 is neither above 0 nor equal to 0, a failed query cannot pass for a result in the
// checks below. The recordset belongs to the caller, hence the close and delete.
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

// Equal options must give equal rows, or a failure seen in one run could not be repeated in the
// next. Changing the seed alone must change the rows.
TEST(ShopFixture, SameSeedSameShopAndSizeFollowsTheParameter) {
  ShopOptions options;
  EXPECT_EQ(ShopRows(options), ShopRows(options));
  ShopOptions other = options;
  other.seed += 1;
  EXPECT_NE(ShopRows(options), ShopRows(other));
  ShopOptions big = options;
  big.documents = 3000;
  // A lower bound, not an exact ratio: the two option sets differ in the number of documents
  // alone, and other rows need not grow with it.
  EXPECT_GT(ShopRows(big).size(), 8 * ShopRows(options).size());
}

TEST(ShopFixture, TheShopHoldsWhatTheReportsMustSortOut) {
  // Declared before db, so it is destroyed after it and the folder outlives the connection.
  TempFolder folder;
  std::string path = folder.Path("kesto.db");
  std::string message;
  ASSERT_TRUE(CreateSQLiteShop(path, ShopOptions(), &message)) << message;

  CSQLiteDatabase db;
  CString error;
  ASSERT_TRUE(db.Connect(path.c_str(), "", "", error));
  // The margin of 0.005 keeps rounding noise from counting as debt: cost 10.01 with 10.00 paid is
  // partly paid, a difference of 0.001 is not. For links of both kinds, flags 1 and 0 on one sale
  // line sum to 1, which is above 0 and below the count of 2; flags 1 and 1 give 2 and do not
  // match. In the query for an uncovered rest, coalesce turns the missing sum of a line without
  // links into 0, as a comparison with NULL would drop that line.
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
      {"zero payments", "SELECT count(*) FROM payments WHERE cost=0"},
      {"negative payments", "SELECT count(*) FROM payments WHERE cost<0"},
      {"purchases paid in part", "SELECT count(*) FROM waybills WHERE record_type=1 AND cost>paid+0.005"},
      {"purchases paid in several payments",
       "SELECT count(*) FROM (SELECT waybill_id FROM payments p, waybills w WHERE p.waybill_id=w.id "
       "AND w.record_type=1 AND p.is_deleted=0 AND p.cost>0.005 GROUP BY waybill_id HAVING count(*)>1)"},
      {"deleted document lines", "SELECT count(*) FROM waybill_items WHERE is_deleted=1"},
      {"shipment links", "SELECT count(*) FROM shipment_sales"},
      {"production links of sales", "SELECT count(*) FROM shipment_sales WHERE is_production_sell=1"},
      {"production links of purchases", "SELECT count(*) FROM shipment_sales WHERE is_production_buy=1"},
      {"links of both kinds on one sale line",
       "SELECT count(*) FROM (SELECT sell_item_id FROM shipment_sales GROUP BY sell_item_id "
       "HAVING sum(is_production_sell + is_production_buy)>0 AND sum(is_production_sell + is_production_buy)<count(*))"},
      {"sale lines with a rest that no lot covers",
       "SELECT count(*) FROM waybill_items i, waybills w WHERE i.waybill_id=w.id AND w.record_type IN (-1,-4) "
       "AND i.quantity>0 AND i.quantity > 0.001 + (SELECT coalesce(sum(s.quantity), 0) FROM shipment_sales s "
       "WHERE s.sell_item_id=i.id)"},
      {"sale lines returning goods", "SELECT count(*) FROM waybill_items WHERE quantity<0"},
      {"every named taxation code", "SELECT count(DISTINCT tax_mode)=6 FROM waybill_items WHERE tax_mode BETWEEN 0 AND 5"},
      {"an unknown taxation code", "SELECT count(*) FROM waybill_items WHERE tax_mode NOT BETWEEN 0 AND 5"},
      {"goods counted in decimals", "SELECT count(*) FROM goods WHERE decimal_places=3"},
      {"Cyrillic names", "SELECT count(*) FROM goods WHERE name LIKE '%Молоко%'"},
      {"expenses", "SELECT count(*) FROM expenses WHERE record_type=-1"},
      {"expense type -2", "SELECT count(*) FROM expenses WHERE expense_type_id=-2"},
      {"expense type -3", "SELECT count(*) FROM expenses WHERE expense_type_id=-3"},
      {"payment type -1", "SELECT count(*) FROM expenses WHERE payment_type=-1"},
      {"expenses of another record type", "SELECT count(*) FROM expenses WHERE record_type<>-1"},
      {"deleted expenses", "SELECT count(*) FROM expenses WHERE is_deleted=1"},
      {"zero expenses", "SELECT count(*) FROM expenses WHERE cost<=0.005"},
      {"suppliers with quotes", "SELECT count(*) FROM suppliers WHERE name LIKE '%\"%' OR name LIKE '%''%'"},
      {"expenses without currency", "SELECT count(*) FROM expenses WHERE currency_id IS NULL"},
      {"names with quotes and semicolons", "SELECT count(*) FROM expenses WHERE name LIKE '%;%' OR name LIKE '%''%'"},
  };
  // EXPECT lets the loop go on, so one run names each missing kind of record. The query on named
  // taxation codes returns a truth value, not a count: 1 when all six codes from 0 to 5 occur.
  for (const Check& c : checks) EXPECT_GT(Count(db, c.sql), 0) << c.what;
  // Every link points from a sale line to a purchase line of the same good.
  EXPECT_EQ(Count(db,
                  "SELECT count(*) FROM shipment_sales s, waybill_items si, waybill_items bi "
                  "WHERE s.sell_item_id=si.id AND s.buy_item_id=bi.id AND si.goods_id<>bi.goods_id"),
            0);
  db.Disconnect();
}

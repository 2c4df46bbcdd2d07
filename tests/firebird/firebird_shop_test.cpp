// The generated shop in a dialect 1 Firebird database, filled through the
// class under test, reads back as the same shop in SQLite does.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "db/sqlite_database.h"
#include "tests/firebird/firebird_test_support.h"
#include "tests/fixtures/shop_fixture.h"
#include "tests/common/temp_folder.h"

// Fills a Firebird and a SQLite database from the same options and compares them table by table,
// row by row. Firebird supplies the table list and the column names, and both sides run the same
// select.
TEST_F(FirebirdTest, TheShopReadsBackAsTheSQLiteShop) {
  ShopOptions options;
  options.documents = 120;
  std::string message;
  ASSERT_TRUE(FillShopDatabase(m_db, ShopDialect::Firebird, options, &message)) << message;
  EXPECT_FALSE(m_db.IsInTransaction());

  TempFolder folder;
  ASSERT_TRUE(CreateSQLiteShop(folder.Path("kesto.db"), options, &message)) << message;
  CSQLiteDatabase lite;
  CString error;
  ASSERT_TRUE(lite.Connect(folder.Path("kesto.db").c_str(), "", "", error)) << error.GetString();

  CStringArray tables;
  ASSERT_TRUE(m_db.GetTableNames(tables, error)) << error.GetString();
  EXPECT_EQ(tables.GetSize(), 8);

  // Text columns compare as text, the others as numbers: the two engines
  // write doubles differently.
  const std::set<std::string> textColumns = {"CURRENCY_CODE", "NAME", "WAYBILL_NUMBER"};
  for (INT_PTR t = 0; t < tables.GetSize(); ++t) {
    SCOPED_TRACE(tables[t].GetString());
    // Without the sort, rows of the two engines could not be paired, so each table needs an id
    // column.
    CString sql = CString("select * from ") + tables[t] + " order by id";
    CAbstractRecordset* fb = Query(sql);
    CAbstractRecordset* sq = nullptr;
    ASSERT_TRUE(lite.OpenRecordset(sql, error, &sq)) << error.GetString();
    ASSERT_EQ(fb->GetColumnCount(), sq->GetColumnCount());
    int rows = 0;
    while (fb->Fetch()) {
      ASSERT_TRUE(sq->Fetch()) << "row " << rows;
      for (int c = 0; c < fb->GetColumnCount(); ++c) {
        // SQLite is read by this name, not by position, so its column order may differ.
        CString name = fb->GetColumnName(c);
        if (textColumns.count(name.str())) {
          EXPECT_EQ(fb->GetString(c), sq->GetString(name)) << name.GetString() << " row " << rows;
        } else {
          EXPECT_NEAR(fb->GetDouble(c), sq->GetDouble(name), 1e-9) << name.GetString() << " row " << rows;
        }
      }
      ++rows;
    }
    // Firebird drives the loop, so a surplus row in SQLite would show up here.
    EXPECT_FALSE(sq->Fetch());
    EXPECT_FALSE(fb->GetFetchError(error)) << error.GetString();
    // Two empty tables would otherwise agree without a comparison.
    EXPECT_GT(rows, 0);
    Release(fb);
    Release(sq);
  }
  lite.Disconnect();
}

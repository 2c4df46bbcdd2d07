// How the database engines run the reports' statements, read from their
// plans on the generated shop with the keys the shop program indexes
// (payments by document, shipment links by sale line):
//
//   - the linkage statement, run once for every sale line, reaches the
//     links by the sale line's index and the purchase line and document by
//     their keys: a full read of waybill_items or waybills there costs a
//     whole table for every line of the report;
//   - the sales report reads the payments in one place only: the latest
//     live payment of a document is worked out once, not again for each
//     bound of the period and for the column;
//   - the tables beside the one a report reads in full are reached by key.
//
// SQLite's plan comes through the database interface (EXPLAIN QUERY PLAN),
// Firebird's from the server (the statement prepared, not run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/firebird_database.h"
#include "db/sqlite_database.h"
#include "export/other_expenses_report.h"
#include "export/purchase_payments_report.h"
#include "export/sales_report.h"
#include "tests/firebird/firebird_test_support.h"
#include "tests/fixtures/shop_fixture.h"
#include "tests/common/temp_folder.h"

namespace {

const char* const kShopKeys[] = {
    "CREATE INDEX payments_waybill ON payments (waybill_id)",
    "CREATE INDEX shipment_sales_sell_item ON shipment_sales (sell_item_id)",
};

// 2024 in UTC; the bounds only fill the query text.
const int64_t kYearStart = 1704067200, kYearEnd = 1735689599;

// A database that remembers the statements a report prepares on it.
template <class Database>
class CPreparedTexts : public Database {
 public:
  BOOL Prepare(const char* sql, CString& error, CAbstractRecordset** recordset) override {
    texts.push_back(sql);
    return Database::Prepare(sql, error, recordset);
  }
  std::vector<std::string> texts;
};

// The statement the sales report prepares (its linkage), prepared and
// released again on `database`.
template <class Database>
std::string LinkageText(CPreparedTexts<Database>& database) {
  CSalesReport report;
  CString error;
  EXPECT_TRUE(report.PrepareStatements(database, error)) << error.GetString();
  report.ReleaseStatements();
  EXPECT_EQ(database.texts.size(), 1u);
  return database.texts.empty() ? std::string() : database.texts.back();
}

// Plan lines that contain `text`.
int Count(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos;
  return count;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

class SQLitePlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShopOptions options;
    options.documents = 120;
    std::string error;
    ASSERT_TRUE(CreateSQLiteShop(folder.Path("kesto.db"), options, &error)) << error;
    CString message;
    ASSERT_TRUE(db.Connect(folder.Path("kesto.db").c_str(), "", "", message)) << message.GetString();
    for (const char* key : kShopKeys) ASSERT_TRUE(db.ExecuteSQL(key, message)) << message.GetString();
  }
  void TearDown() override { db.Disconnect(); }

  // The "detail" column of EXPLAIN QUERY PLAN: one step per line.
  std::vector<std::string> Plan(const std::string& sql) {
    std::vector<std::string> lines;
    CAbstractRecordset* plan = nullptr;
    CString error;
    EXPECT_TRUE(db.OpenRecordset(("EXPLAIN QUERY PLAN " + sql).c_str(), error, &plan)) << error.GetString();
    if (!plan) return lines;
    while (plan->Fetch()) lines.push_back(plan->GetString("detail").str());
    EXPECT_FALSE(plan->GetFetchError(error)) << error.GetString();
    plan->Close();
    delete plan;
    return lines;
  }

  TempFolder folder;
  CPreparedTexts<CSQLiteDatabase> db;
};

TEST_F(SQLitePlanTest, TheLinkageReachesEveryTableByKey) {
  std::vector<std::string> plan = Plan(LinkageText(db));
  SCOPED_TRACE("plan:" + Joined(plan));
  ASSERT_EQ(plan.size(), 4u);
  EXPECT_EQ(Count(plan, "SCAN"), 0);
  EXPECT_EQ(Count(plan, "AUTOMATIC"), 0);
  EXPECT_EQ(Count(plan, "SEARCH shipment_sales USING INDEX shipment_sales_sell_item (sell_item_id=?)"), 1);
  EXPECT_EQ(Count(plan, "SEARCH waybill_items USING INTEGER PRIMARY KEY"), 1);
  EXPECT_EQ(Count(plan, "SEARCH waybills USING INTEGER PRIMARY KEY"), 1);
  EXPECT_EQ(Count(plan, "SEARCH currencies USING INTEGER PRIMARY KEY"), 1);
}

TEST_F(SQLitePlanTest, TheSalesQueryReadsThePaymentsOnce) {
  std::vector<std::string> plan = Plan(CSalesReport().BuildQuery(kYearStart, kYearEnd).str());
  SCOPED_TRACE("plan:" + Joined(plan));
  // One step reads the payments, by the document index.
  EXPECT_EQ(Count(plan, " payments "), 1);
  EXPECT_EQ(Count(plan, "USING INDEX payments_waybill"), 1);
  EXPECT_EQ(Count(plan, "CORRELATED"), 0);
  // The lines are read once, in full; the rest by key.
  EXPECT_EQ(Count(plan, "SCAN waybill_items"), 1);
  EXPECT_EQ(Count(plan, "SCAN waybills"), 0);
  EXPECT_EQ(Count(plan, "SEARCH waybills USING INTEGER PRIMARY KEY"), 1);
  EXPECT_EQ(Count(plan, "SEARCH goods USING INTEGER PRIMARY KEY"), 1);
  EXPECT_EQ(Count(plan, "SEARCH currencies USING INTEGER PRIMARY KEY"), 1);
}

// Payments or documents, whichever the planner takes first, are read in
// full once; the other by its key or index, like the suppliers and the
// currencies.
TEST_F(SQLitePlanTest, ThePurchaseQueryReadsOneTableInFull) {
  std::vector<std::string> plan = Plan(CPurchasePaymentsReport().BuildQuery(kYearStart, kYearEnd).str());
  SCOPED_TRACE("plan:" + Joined(plan));
  EXPECT_EQ(Count(plan, "SCAN"), 1);
  EXPECT_EQ(Count(plan, "AUTOMATIC"), 0);
  EXPECT_EQ(Count(plan, "SEARCH suppliers USING INTEGER PRIMARY KEY"), 1);
  EXPECT_EQ(Count(plan, "SEARCH currencies USING INTEGER PRIMARY KEY"), 1);
}

TEST_F(SQLitePlanTest, TheExpenseQueryReachesTheCurrenciesByKey) {
  std::vector<std::string> plan = Plan(COtherExpensesReport().BuildQuery(kYearStart, kYearEnd).str());
  SCOPED_TRACE("plan:" + Joined(plan));
  EXPECT_EQ(Count(plan, "SCAN currencies"), 0);
  EXPECT_EQ(Count(plan, "SEARCH currencies USING INTEGER PRIMARY KEY"), 1);
}

// Firebird names the tables in capitals; a table read in full is NATURAL.
class FirebirdPlanTest : public FirebirdTest {
 protected:
  void SetUp() override {
    FirebirdTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ShopOptions options;
    options.documents = 120;
    std::string error;
    ASSERT_TRUE(FillShopDatabase(m_db, ShopDialect::Firebird, options, &error)) << error;
    for (const char* key : kShopKeys) Exec(key);
  }

  std::string Plan(const std::string& sql) {
    std::string plan, error;
    EXPECT_TRUE(StatementPlan(Address(), "SYSDBA", m_server.password, sql, &plan, &error)) << error;
    return plan;
  }
};

int Count(const std::string& plan, const std::string& text) {
  int count = 0;
  for (size_t at = plan.find(text); at != std::string::npos; at = plan.find(text, at + 1)) ++count;
  return count;
}

TEST_F(FirebirdPlanTest, TheLinkageReachesEveryTableByKey) {
  CPreparedTexts<CFireBirdDatabase> recorder;
  CString message;
  ASSERT_TRUE(recorder.Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), message))
      << message.GetString();
  std::string linkage = LinkageText(recorder);
  if (recorder.IsInTransaction()) recorder.RollbackTransaction(message);
  recorder.Disconnect();

  std::string plan = Plan(linkage);
  SCOPED_TRACE("plan: " + plan);
  EXPECT_EQ(Count(plan, "NATURAL"), 0);
  EXPECT_EQ(Count(plan, "SHIPMENT_SALES INDEX (SHIPMENT_SALES_SELL_ITEM)"), 1);
  EXPECT_EQ(Count(plan, "WAYBILL_ITEMS INDEX"), 1);
  EXPECT_EQ(Count(plan, "WAYBILLS INDEX"), 1);
  EXPECT_EQ(Count(plan, "CURRENCIES INDEX"), 1);
}

TEST_F(FirebirdPlanTest, TheSalesQueryReadsThePaymentsOnce) {
  std::string plan = Plan(CSalesReport().BuildQuery(kYearStart, kYearEnd).str());
  SCOPED_TRACE("plan: " + plan);
  // One plan, one stream of payments (in document order, by the index).
  EXPECT_EQ(Count(plan, "PLAN "), 1);
  EXPECT_EQ(Count(plan, " PAYMENTS "), 1);
  EXPECT_EQ(Count(plan, "PAYMENTS NATURAL"), 0);
  EXPECT_EQ(Count(plan, "WAYBILLS NATURAL"), 0);
  EXPECT_EQ(Count(plan, "GOODS NATURAL"), 0);
  EXPECT_EQ(Count(plan, "CURRENCIES NATURAL"), 0);
}

TEST_F(FirebirdPlanTest, ThePurchaseQueryReadsOneTableInFull) {
  std::string plan = Plan(CPurchasePaymentsReport().BuildQuery(kYearStart, kYearEnd).str());
  SCOPED_TRACE("plan: " + plan);
  EXPECT_EQ(Count(plan, "NATURAL"), 1);
  EXPECT_EQ(Count(plan, "SUPPLIERS NATURAL"), 0);
  EXPECT_EQ(Count(plan, "CURRENCIES NATURAL"), 0);
}

}  // namespace

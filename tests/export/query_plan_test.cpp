// How the database engines run the reports' statements, read from their
// plans on the generated shop with the keys the shop program indexes
// (payments by document, shipment links by sale line), and without the
// link index, which a shop's database need not have:
//
//   - the sales report's links come from one statement for the whole
//     period, which makes the period's sale line ids once and reads the
//     links once: in one pass (a scan, in the link index's order where
//     there is one; a hash join) or by the link index from each sale line
//     id, never a scan of the links for each line; the purchase line and
//     document are reached by their keys;
//   - the sales report reads the payments in one place only: the latest
//     live payment of a document is worked out once, not again for each
//     bound of the period and for the column;
//   - the sales report's lines come in their order from one scan on
//     SQLite, the goods by key; Firebird, which sorts them, looks the goods
//     up after its sort, for the period's lines only, as the rows stream;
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

// The sales report's linkage, the first of the statements it prepares
// (then its read of the currencies), prepared and released again on
// `database`.
template <class Database>
std::string LinkageText(CPreparedTexts<Database>& database) {
  CSalesReport report;
  CString error;
  EXPECT_TRUE(report.PrepareStatements(database, error)) << error.GetString();
  report.ReleaseStatements();
  EXPECT_EQ(database.texts.size(), 2u);
  return database.texts.empty() ? std::string() : database.texts.front();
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

// A plan test run on a shop with and without the link index.
template <class PlanTest>
class WithAndWithoutTheLinkIndex : public PlanTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    this->linkIndex = this->GetParam();
    PlanTest::SetUp();
  }
};

std::string LinkIndexName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "WithTheLinkIndex" : "WithoutTheLinkIndex";
}

class SQLitePlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShopOptions options;
    options.documents = 120;
    std::vector<std::string> rows = ShopRows(options);
    for (const char* key : kShopKeys)
      if (linkIndex || std::string(key).find("shipment_sales") == std::string::npos) rows.push_back(key);
    std::string error;
    ASSERT_TRUE(CreateSQLiteShop(folder.Path("kesto.db"), rows, &error)) << error;
    CString message;
    ASSERT_TRUE(db.Connect(folder.Path("kesto.db").c_str(), "", "", message)) << message.GetString();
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

  bool linkIndex = true;  // the shop has the index of the links by sale line
  TempFolder folder;
  CPreparedTexts<CSQLiteDatabase> db;
};

class SQLiteLinkagePlanTest : public WithAndWithoutTheLinkIndex<SQLitePlanTest> {
 protected:
  // The loops of the statement itself, outermost first (the grouped
  // payments, a selection of their own, aside).
  std::vector<std::string> Loops(const std::vector<std::string>& plan) {
    std::vector<std::string> loops;
    for (const std::string& step : plan)
      if ((step.rfind("SCAN ", 0) == 0 || step.rfind("SEARCH ", 0) == 0) && step.find("payments") == std::string::npos)
        loops.push_back(step);
    return loops;
  }
};

TEST_P(SQLiteLinkagePlanTest, TheLinkageReadsTheLinksOnceAndTheRestByKey) {
  std::vector<std::string> plan = Plan(LinkageText(db));
  SCOPED_TRACE("plan:" + Joined(plan));
  std::vector<std::string> loops = Loops(plan);
  // The period's sale line ids made once, in one scan of the lines.
  EXPECT_EQ(Count(plan, "MATERIALIZE sale_lines"), 1);
  EXPECT_EQ(Count(loops, "SCAN waybill_items"), 1);
  // The links in one scan (in the order of their index, when the shop has
  // it), each looking its line's id up in the made ids, never a pass over
  // the links per line.
  EXPECT_EQ(Count(plan, "shipment_sales"), 1);
  EXPECT_EQ(Count(loops, "SCAN shipment_sales"), 1);
  EXPECT_EQ(Count(loops, "SEARCH sale_lines USING AUTOMATIC COVERING INDEX (id=?)"), 1);
  // The other loops reach their row by its key: the line's document, the
  // purchase line and document. No currency is looked up per link: the
  // codes are read once per run.
  EXPECT_EQ(Count(loops, "SCAN"), 2);
  EXPECT_EQ(Count(loops, "USING INTEGER PRIMARY KEY"), 3);
  EXPECT_EQ(Count(plan, "currencies"), 0);
  EXPECT_EQ(loops.size(), 6u);
  // The index gives the links in their order; without it they are sorted.
  EXPECT_EQ(Count(plan, "USE TEMP B-TREE FOR ORDER BY"), linkIndex ? 0 : 1);
  // The payments once, and no statement run per line.
  EXPECT_EQ(Count(plan, " payments "), 1);
  EXPECT_EQ(Count(plan, "CORRELATED"), 0);
}

INSTANTIATE_TEST_SUITE_P(LinkIndex, SQLiteLinkagePlanTest, ::testing::Values(true, false), LinkIndexName);

using SQLiteSalesQueryPlanTest = WithAndWithoutTheLinkIndex<SQLitePlanTest>;

TEST_P(SQLiteSalesQueryPlanTest, TheSalesQueryReadsThePaymentsOnce) {
  std::vector<std::string> plan = Plan(CSalesReport().BuildQuery(kYearStart, kYearEnd).str());
  SCOPED_TRACE("plan:" + Joined(plan));
  // One step reads the payments, by the document index.
  EXPECT_EQ(Count(plan, " payments "), 1);
  EXPECT_EQ(Count(plan, "USING INDEX payments_waybill"), 1);
  EXPECT_EQ(Count(plan, "CORRELATED"), 0);
  // The lines are read once, in full and in their order; the rest by key,
  // the good in one step.
  EXPECT_EQ(Count(plan, "SCAN waybill_items"), 1);
  EXPECT_EQ(Count(plan, "TEMP B-TREE"), 0);
  EXPECT_EQ(Count(plan, "SCAN waybills"), 0);
  EXPECT_EQ(Count(plan, "SEARCH waybills USING INTEGER PRIMARY KEY"), 1);
  EXPECT_EQ(Count(plan, " goods "), 1);
  EXPECT_EQ(Count(plan, "SEARCH goods USING INTEGER PRIMARY KEY"), 1);
  // No currency per line: the codes are read once per run.
  EXPECT_EQ(Count(plan, "currencies"), 0);
}

INSTANTIATE_TEST_SUITE_P(LinkIndex, SQLiteSalesQueryPlanTest, ::testing::Values(true, false), LinkIndexName);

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
    for (const char* key : kShopKeys)
      if (linkIndex || std::string(key).find("shipment_sales") == std::string::npos) Exec(key);
  }

  bool linkIndex = true;  // the shop has the index of the links by sale line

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

// Where the group that opens at `open` (a "(") closes in `plan`.
size_t GroupEnd(const std::string& plan, size_t open) {
  int depth = 0;
  for (size_t at = open; at < plan.size(); ++at) {
    if (plan[at] == '(') ++depth;
    if (plan[at] == ')' && --depth == 0) return at;
  }
  return std::string::npos;
}

// Where the plan's SORT group closes; npos without one.
size_t SortEnd(const std::string& plan) {
  const size_t sort = plan.find("SORT (");
  return sort == std::string::npos ? std::string::npos : GroupEnd(plan, sort + 5);
}

using FirebirdLinkagePlanTest = WithAndWithoutTheLinkIndex<FirebirdPlanTest>;

TEST_P(FirebirdLinkagePlanTest, TheLinkageReadsTheLinksOnceAndTheRestByKey) {
  CPreparedTexts<CFireBirdDatabase> recorder;
  CString message;
  ASSERT_TRUE(recorder.Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), message))
      << message.GetString();
  std::string linkage = LinkageText(recorder);
  if (recorder.IsInTransaction()) recorder.RollbackTransaction(message);
  recorder.Disconnect();

  std::string plan = Plan(linkage);
  SCOPED_TRACE("plan: " + plan);
  // One plan: no statement per line.
  EXPECT_EQ(Count(plan, "PLAN "), 1);
  // The links in one stream: read whole as the outer stream of a join (a
  // nested loop's outer stream is read once, a hash join reads each of
  // its streams once), or by the link index.
  EXPECT_EQ(Count(plan, "SHIPMENT_SALES "), 1);
  const bool natural = Count(plan, "SHIPMENT_SALES NATURAL") == 1;
  if (natural) {
    // The statement's derived table names its streams "LOTS ...".
    EXPECT_EQ(Count(plan, "(LOTS SHIPMENT_SALES NATURAL"), 1) << "the links read per line";
  } else {
    EXPECT_EQ(Count(plan, "SHIPMENT_SALES INDEX (SHIPMENT_SALES_SELL_ITEM)"), 1);
  }
  if (!GetParam()) {
    EXPECT_TRUE(natural);
  }
  // The period's sale line ids made once, from one pass over the lines;
  // no other table is read whole.
  EXPECT_EQ(Count(plan, "LOTS SALE_LINES WAYBILL_ITEMS NATURAL"), 1);
  EXPECT_EQ(Count(plan, "NATURAL"), natural ? 2 : 1) << "no other stream read whole";
  EXPECT_EQ(Count(plan, "PURCHASE_LINES INDEX"), 1);
  EXPECT_EQ(Count(plan, "PURCHASES INDEX"), 1);
  // No currency per link: the codes are read once per run.
  EXPECT_EQ(Count(plan, "CURRENCIES"), 0);
  EXPECT_EQ(Count(plan, " PAYMENTS "), 1);
  // The links sorted before their purchases are looked up: inside the sort
  // the lookups would all come before the first row, for rows the sort
  // would carry whole.
  const size_t sortEnd = SortEnd(plan);
  ASSERT_NE(sortEnd, std::string::npos);
  for (const char* lookup : {"PURCHASE_LINES INDEX", "PURCHASES INDEX"})
    EXPECT_GT(plan.find(lookup), sortEnd) << lookup << " before the sort";
}

INSTANTIATE_TEST_SUITE_P(LinkIndex, FirebirdLinkagePlanTest, ::testing::Values(true, false), LinkIndexName);

using FirebirdSalesQueryPlanTest = WithAndWithoutTheLinkIndex<FirebirdPlanTest>;

TEST_P(FirebirdSalesQueryPlanTest, TheSalesQueryReadsThePaymentsOnceAndTheGoodsAfterItsSort) {
  std::string plan = Plan(CSalesReport().BuildQuery(kYearStart, kYearEnd).str());
  SCOPED_TRACE("plan: " + plan);
  // One plan, one stream of payments (in document order, by the index).
  EXPECT_EQ(Count(plan, "PLAN "), 1);
  EXPECT_EQ(Count(plan, " PAYMENTS "), 1);
  EXPECT_EQ(Count(plan, "PAYMENTS NATURAL"), 0);
  EXPECT_EQ(Count(plan, "WAYBILLS NATURAL"), 0);
  // No currency per line: the codes are read once per run.
  EXPECT_EQ(Count(plan, "CURRENCIES"), 0);
  // The goods by key, joined to the sorted lines: inside the sort they
  // would be looked up for every line of the shop before the documents
  // leave most out, and their names would go through the sort.
  EXPECT_EQ(Count(plan, "GOODS "), 1);
  EXPECT_EQ(Count(plan, "GOODS INDEX"), 1);
  const size_t sortEnd = SortEnd(plan);
  ASSERT_NE(sortEnd, std::string::npos);
  EXPECT_GT(plan.find("GOODS INDEX"), sortEnd) << "the goods looked up before the sort";
}

INSTANTIATE_TEST_SUITE_P(LinkIndex, FirebirdSalesQueryPlanTest, ::testing::Values(true, false), LinkIndexName);

TEST_F(FirebirdPlanTest, ThePurchaseQueryReadsOneTableInFull) {
  std::string plan = Plan(CPurchasePaymentsReport().BuildQuery(kYearStart, kYearEnd).str());
  SCOPED_TRACE("plan: " + plan);
  EXPECT_EQ(Count(plan, "NATURAL"), 1);
  EXPECT_EQ(Count(plan, "SUPPLIERS NATURAL"), 0);
  EXPECT_EQ(Count(plan, "CURRENCIES NATURAL"), 0);
}

}  // namespace

// The three reports on Firebird: the generated shop in a dialect 1 database
// on the private test server, reached through kesto.ini in network mode,
// gives the same workbook as the same shop in kesto.db, cell for cell
// (value, type, number format, font) with the same header and widths.
//
// The purchase and expense reports order their rows by the first column
// only, so rows with equal sort keys may come in another order on the
// other engine. Such a run of rows (one payment or expense date; one sale
// line, whose lots come oldest purchase first on both) is compared as a
// multiset; the runs themselves must follow each other in the same order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/firebird_database.h"
#include "tests/export/export_fixture.h"
#include "tests/firebird/firebird_test_support.h"
#include "tests/fixtures/shop_fixture.h"

namespace {

// A workbook as rows of cell descriptions ("" for an empty cell), row 1
// the header.
struct SheetRows {
  std::vector<std::vector<std::string>> rows;
  std::map<std::string, std::string> widths;
};

SheetRows ToRows(const WorkbookContent& content) {
  SheetRows sheet;
  sheet.widths = content.widths;
  for (const auto& cell : content.cells) {
    size_t letters = 0;
    while (letters < cell.first.size() && std::isalpha(static_cast<unsigned char>(cell.first[letters]))) ++letters;
    // The reports have at most 14 columns: one letter.
    EXPECT_EQ(letters, 1u) << cell.first;
    size_t column = static_cast<size_t>(cell.first[0] - 'A');
    size_t row = std::stoul(cell.first.substr(letters)) - 1;
    if (sheet.rows.size() <= row) sheet.rows.resize(row + 1);
    if (sheet.rows[row].size() <= column) sheet.rows[row].resize(column + 1);
    sheet.rows[row][column] = cell.second;
  }
  size_t columns = sheet.rows.empty() ? 0 : sheet.rows[0].size();
  for (auto& row : sheet.rows) row.resize(std::max(columns, row.size()));
  return sheet;
}

std::string Joined(const std::vector<std::string>& row) {
  std::string text;
  for (size_t i = 0; i < row.size(); ++i) text += (i ? " | " : "") + row[i];
  return text;
}

struct ReportCase {
  const char* name;
  int button;
  size_t keyColumn;  // rows with the same cell here may come in any order
  // Columns that the shop leaves empty in some rows and fills in others
  // (an outer join without a match; the sales report's rest rows).
  std::vector<size_t> sometimesEmpty;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class FirebirdReportsTest : public ExportTest, public ::testing::WithParamInterface<ReportCase> {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    BREVAN_NEED_FIREBIRD(server);

    // A database of the test's own; parameterised names hold "/".
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    path = server.folder + "/databases/reports-" + name + "-" + std::to_string(getpid()) + ".fdb";
    std::string error;
    ASSERT_TRUE(CreateDialect1Database(server.Address(path), "SYSDBA", server.password, &error)) << error;
    created = true;
    CFireBirdDatabase database;
    CString message;
    ASSERT_TRUE(database.Connect(server.Address(path).c_str(), "SYSDBA", server.password.c_str(), message))
        << message.GetString();
    bool filled = FillShopDatabase(database, ShopDialect::Firebird, options, &error);
    database.Disconnect();
    ASSERT_TRUE(filled) << error;

    ASSERT_TRUE(CreateSQLiteShop(folder.Path("kesto.db"), options, &error)) << error;
  }

  void TearDown() override {
    if (created) DropDatabase(server.Address(path), "SYSDBA", server.password);
    ExportTest::TearDown();
  }

  // kesto.ini: network mode on the test database, or none (kesto.db).
  void UseFirebird() {
    folder.Write("kesto.ini", "[General]\r\nNETWORK MODE=1\r\nFIREBIRD SERVER ADDRESS=" + server.host + "/" +
                                  server.port + "\r\nFIREBIRD DATABASE=" + path +
                                  "\r\nFIREBIRD LOGIN=SYSDBA\r\nFIREBIRD PASSWORD=" + server.password + "\r\n");
  }

  // The report of the period from both engines: SQLite first (no
  // kesto.ini), then Firebird; each must be saved without a message.
  void ExportBoth(__time64_t from, __time64_t to, SheetRows* lite, SheetRows* fb) {
    folder.Write("kesto.ini", "[General]\r\nNETWORK MODE=0\r\n");
    ExportResult fromLite = Click(GetParam().button, from, to, "sqlite.xlsx");
    ASSERT_EQ(fromLite.outcome, ExportOutcome::Saved) << FirstMessage();
    UseFirebird();
    ExportResult fromFb = Click(GetParam().button, from, to, "firebird.xlsx");
    ASSERT_EQ(fromFb.outcome, ExportOutcome::Saved) << FirstMessage();
    EXPECT_TRUE(desktop.messages.empty()) << FirstMessage();
    EXPECT_EQ(fromFb.rows, fromLite.rows);
    *lite = ToRows(Read("sqlite.xlsx"));
    *fb = ToRows(Read("firebird.xlsx"));
  }

  // The same header, widths and rows; rows of one run of equal keys in any
  // order.
  void ExpectSameSheet(const SheetRows& expected, const SheetRows& actual) {
    EXPECT_EQ(actual.widths, expected.widths);
    ASSERT_EQ(actual.rows.size(), expected.rows.size());
    ASSERT_FALSE(expected.rows.empty());
    EXPECT_EQ(actual.rows[0], expected.rows[0]) << "header";
    const size_t key = GetParam().keyColumn;
    ASSERT_LT(key, expected.rows[0].size());
    for (size_t first = 1; first < expected.rows.size();) {
      size_t end = first;
      while (end < expected.rows.size() && expected.rows[end][key] == expected.rows[first][key]) ++end;
      SCOPED_TRACE("rows " + std::to_string(first + 1) + " to " + std::to_string(end) + ", key " +
                   expected.rows[first][key]);
      std::vector<std::vector<std::string>> want(expected.rows.begin() + static_cast<long>(first),
                                                 expected.rows.begin() + static_cast<long>(end));
      std::vector<std::vector<std::string>> got(actual.rows.begin() + static_cast<long>(first),
                                                actual.rows.begin() + static_cast<long>(end));
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(Joined(got[i]), Joined(want[i]));
      first = end;
    }
  }

  std::string FirstMessage() const { return desktop.messages.empty() ? "" : desktop.messages[0].text; }

  ShopOptions options;  // a few hundred documents of 2024
  FirebirdServer server;
  std::string path;
  bool created = false;
};

TEST_P(FirebirdReportsTest, WholeShopGivesTheSQLiteWorkbookCellForCell) {
  // Every document of the shop and every payment after it.
  SheetRows lite, fb;
  ExportBoth(Local(2024, 1, 1), Local(2025, 2, 28), &lite, &fb);
  if (HasFatalFailure()) return;
  ASSERT_GT(lite.rows.size(), 20u) << "the shop gives a report of some size";
  for (size_t column : GetParam().sometimesEmpty) {
    size_t empty = 0;
    for (size_t row = 1; row < lite.rows.size(); ++row) empty += lite.rows[row][column].empty();
    EXPECT_GT(empty, 0u) << "column " << column << " is empty somewhere";
    EXPECT_LT(empty, lite.rows.size() - 1) << "column " << column << " is filled somewhere";
  }
  ExpectSameSheet(lite, fb);
}

TEST_P(FirebirdReportsTest, PeriodInsideTheYearGivesTheSQLiteWorkbookCellForCell) {
  // Bounds that cut through the documents and their payments.
  SheetRows lite, fb;
  ExportBoth(Local(2024, 5, 17), Local(2024, 8, 9), &lite, &fb);
  if (HasFatalFailure()) return;
  ASSERT_GT(lite.rows.size(), 5u);
  ExpectSameSheet(lite, fb);
}

// Purchases and expenses: a run is one date (column A). Sales: one sale
// line, whose linked rows and rest row carry the line's id in column N;
// its currencies are G and M, and a rest row leaves J to M empty.
INSTANTIATE_TEST_SUITE_P(Reports, FirebirdReportsTest,
                         ::testing::Values(ReportCase{"PurchasePayments", IDC_EXPORT_PURCHASE_PAYMENTS, 0, {2, 4}},
                                           ReportCase{"Sales", IDC_EXPORT_SALES, 13, {6, 9, 12}},
                                           ReportCase{"OtherExpenses", IDC_EXPORT_OTHER_EXPENSES, 0, {3}}),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// Rights, which the test server checks as a shop's server does
// (scripts/firebird-test-server runs it with its security database in
// force): the reports only read, so a login with the SELECT right on the
// shop's tables and no other gets each of them, the same workbook as
// SYSDBA's; without the right on shipment_sales the sales report is
// refused, naming the table. On a server that checks no rights (a boot
// build) every one of these fails: the reader writes, and reads what it
// may not.
const char* const kShopTables[] = {"currencies", "suppliers", "goods",          "waybills",
                                   "waybill_items", "payments", "shipment_sales", "expenses"};

class FirebirdRightsTest : public FirebirdReportsTest {
 protected:
  void TearDown() override {
    if (!reader.empty()) {
      std::string ignored;
      RunStatement(server.Address(path), "SYSDBA", server.password, "DROP USER " + reader, &ignored);
    }
    FirebirdReportsTest::TearDown();
  }

  // A login of the test's own with the SELECT right on the shop's tables
  // but `except`, and no other right; kesto.ini names it.
  void UseReader(const std::string& except = "") {
    static int counter = 0;
    reader = "BREVAN_READER_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    std::random_device random;
    readerPassword = "r" + std::to_string(random()) + "x" + std::to_string(random());
    std::string error;
    ASSERT_TRUE(RunStatement(server.Address(path), "SYSDBA", server.password,
                             "CREATE USER " + reader + " PASSWORD '" + readerPassword + "'", &error))
        << error;
    for (const char* table : kShopTables) {
      if (except == table) continue;
      ASSERT_TRUE(RunStatement(server.Address(path), "SYSDBA", server.password,
                               std::string("GRANT SELECT ON ") + table + " TO " + reader, &error))
          << error;
    }
    folder.Write("kesto.ini", "[General]\r\nNETWORK MODE=1\r\nFIREBIRD SERVER ADDRESS=" + server.host + "/" +
                                  server.port + "\r\nFIREBIRD DATABASE=" + path + "\r\nFIREBIRD LOGIN=" + reader +
                                  "\r\nFIREBIRD PASSWORD=" + readerPassword + "\r\n");
  }

  // What the reader may do besides reading: nothing (the server checks).
  void ExpectTheReaderCannotWrite() {
    CFireBirdDatabase database;
    CString message;
    ASSERT_TRUE(database.Connect(server.Address(path).c_str(), reader.c_str(), readerPassword.c_str(), message))
        << message.GetString();
    EXPECT_FALSE(database.ExecuteSQL("UPDATE currencies SET currency_code = currency_code", message))
        << "a login with the SELECT right alone changed a table: the server checks no rights";
    EXPECT_NE(std::string(message.GetString()).find("no permission for UPDATE access to TABLE CURRENCIES"),
              std::string::npos)
        << message.GetString();
    database.Disconnect();
  }

  std::string reader, readerPassword;
};

TEST_P(FirebirdRightsTest, ALoginThatMayOnlyReadGetsTheReport) {
  folder.Write("kesto.ini", "[General]\r\nNETWORK MODE=0\r\n");
  ExportResult fromLite = Click(GetParam().button, Local(2024, 1, 1), Local(2025, 2, 28), "sqlite.xlsx");
  ASSERT_EQ(fromLite.outcome, ExportOutcome::Saved) << FirstMessage();
  ASSERT_NO_FATAL_FAILURE(UseReader());
  ASSERT_NO_FATAL_FAILURE(ExpectTheReaderCannotWrite());
  ExportResult fromFb = Click(GetParam().button, Local(2024, 1, 1), Local(2025, 2, 28), "reader.xlsx");
  ASSERT_EQ(fromFb.outcome, ExportOutcome::Saved) << FirstMessage();
  EXPECT_TRUE(desktop.messages.empty()) << FirstMessage();
  EXPECT_EQ(fromFb.rows, fromLite.rows);
  ExpectSameSheet(ToRows(Read("sqlite.xlsx")), ToRows(Read("reader.xlsx")));
}

INSTANTIATE_TEST_SUITE_P(Reports, FirebirdRightsTest,
                         ::testing::Values(ReportCase{"PurchasePayments", IDC_EXPORT_PURCHASE_PAYMENTS, 0, {2, 4}},
                                           ReportCase{"Sales", IDC_EXPORT_SALES, 13, {6, 9, 12}},
                                           ReportCase{"OtherExpenses", IDC_EXPORT_OTHER_EXPENSES, 0, {3}}),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

class FirebirdSalesRightsTest : public FirebirdRightsTest {};

TEST_P(FirebirdSalesRightsTest, WithoutTheRightToReadTheLinksTheSalesReportIsRefusedNamingTheTable) {
  ASSERT_NO_FATAL_FAILURE(UseReader("shipment_sales"));
  ASSERT_NO_FATAL_FAILURE(ExpectTheReaderCannotWrite());
  ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 1, 1), Local(2025, 2, 28), "reader.xlsx");
  EXPECT_EQ(result.outcome, ExportOutcome::Failed);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "Не удалось подготовить запрос к базе данных: no permission for SELECT access to TABLE SHIPMENT_SALES");
  EXPECT_FALSE(folder.Exists("reader.xlsx"));
}

INSTANTIATE_TEST_SUITE_P(Sales, FirebirdSalesRightsTest,
                         ::testing::Values(ReportCase{"Sales", IDC_EXPORT_SALES, 13, {6, 9, 12}}),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

}  // namespace

// A sale or purchase without a date has an empty date cell on a Firebird
// shop too: the shop program's own schema (dialect 1, nullable INTEGER
// dates) on the suite's private server, through the real binary, the
// workbook read back by openpyxl.
#include <unistd.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/common/temp_folder.h"
#include "tests/e2e/e2e_support.h"
#include "tests/firebird/firebird_test_support.h"
#include "tests/fixtures/shop_fixture.h"
#include "tests/spreadsheet/workbook_reader.h"

namespace {

// The text the workbook reader gives for a date cell: Date("2024-03-05") is d "2024-03-05"
// dd.mm.yyyy Calibri/11. A match therefore checks the value, the number format and the font
// together.
std::string Date(const std::string& isoDate) { return "d \"" + isoDate + "\" dd.mm.yyyy Calibri/11"; }

// Sale line 501 of 5 at 100.00, sold 05.03.2024 and paid 06.03.2024, one
// lot of 2 from purchase "П-7" of 27.02.2024: row 2 the lot's (A2 the sale's
// date, J2 the purchase's), row 3 the rest.
const char* const kSale[] = {
    "INSERT INTO goods (id, name, decimal_places) VALUES (5, 'Мыло', 3)",
    "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, "
    "is_deleted) VALUES (50, 1709629200, 'Р-1', NULL, NULL, -1, 500, 500, 0)",
    "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted) "
    "VALUES (501, 50, 5, 100, 5, 0, 10, 0, 0)",
    "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (200, 50, 1709715600, 500, 0)",
    "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, "
    "is_deleted) VALUES (60, 1709000000, 'П-7', NULL, NULL, 1, 600, 600, 0)",
    "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted) "
    "VALUES (601, 60, 5, 60, 10, 0, 0, 0, 0)",
    "INSERT INTO shipment_sales (id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, "
    "is_production_buy) VALUES (1, 501, 601, 2, 60, 0, 0)",
};

// One run of the test: `changes` are SQL statements applied on top of kSale, and `cells` maps a
// cell's address to its expected text. Cells not listed are not compared.
struct FirebirdFigureCase {
  const char* name;
  std::vector<std::string> changes;
  std::map<std::string, std::string> cells;  // "" for an empty cell
};

// GoogleTest finds this by argument type and prints the case's name in its messages.
void PrintTo(const FirebirdFigureCase& c, std::ostream* os) { *os << c.name; }

// Each case gets a database of its own on the server, which TearDown drops again.
class TrueFiguresFirebirdTest : public ::testing::TestWithParam<FirebirdFigureCase> {
 protected:
  void SetUp() override { BREVAN_NEED_FIREBIRD(m_server); }
  void TearDown() override {
    // TearDown runs even when an ASSERT ended the test early, so the drop depends on whether the
    // database was created, not on how the test went.
    if (m_created) DropDatabase(m_server.Address(m_path), "SYSDBA", m_server.password);
  }

  FirebirdServer m_server;
  std::string m_path;
  // Turns true only once CreateDialect1Database has succeeded.
  bool m_created = false;
};

TEST_P(TrueFiguresFirebirdTest, ReachTheCell) {
  REQUIRE_WORKBOOK_READER();
  const FirebirdFigureCase& c = GetParam();
  // The case name and process id keep databases apart when cases or whole test runs share the
  // server.
  m_path = m_server.folder + "/databases/true-figures-" + c.name + "-" + std::to_string(getpid()) + ".fdb";
  const std::string address = m_server.Address(m_path);
  std::string error;
  ASSERT_TRUE(CreateDialect1Database(address, "SYSDBA", m_server.password, &error)) << error;
  m_created = true;
  // The order matters: the tables first, then the sale's rows, then the case's changes, whose
  // UPDATEs would match no row if they ran earlier.
  std::vector<std::string> statements = ShopSchema(ShopDialect::Firebird);
  statements.insert(statements.end(), std::begin(kSale), std::end(kSale));
  statements.insert(statements.end(), c.changes.begin(), c.changes.end());
  for (const std::string& sql : statements)
    ASSERT_TRUE(RunStatement(address, "SYSDBA", m_server.password, sql, &error)) << error << " [" << sql << "]";

  TempFolder shop, out;
  // The shop folder holds only this settings file; the data is reached over the network at
  // host/port.
  shop.Write("kesto.ini", "[General]\r\nNETWORK MODE=1\r\nFIREBIRD SERVER ADDRESS=" + m_server.host + "/" +
                              m_server.port + "\r\nFIREBIRD DATABASE=" + m_path +
                              "\r\nFIREBIRD LOGIN=SYSDBA\r\nFIREBIRD PASSWORD=" + m_server.password + "\r\n");
  const std::string workbook = out.Path("report.xlsx");
  BrevanRun run = RunBrevan({"export", "sales", "--from", "2024-03-01", "--to", "2024-03-31", "--folder",
                             shop.path(), "--output", workbook},
                            out.path(), {"TZ=Europe/Moscow"});
  ASSERT_EQ(run.status, 0) << run.err;
  WorkbookContent content;
  ASSERT_TRUE(ReadWorkbook(workbook, &content, &error)) << error;
  for (const auto& cell : c.cells) {
    // An empty cell may be missing from the map, so a missing one counts as "", the same as the
    // expected text for no date.
    auto found = content.cells.find(cell.first);
    EXPECT_EQ(found == content.cells.end() ? std::string() : found->second, cell.second) << cell.first;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrueFiguresFirebirdTest,
    ::testing::Values(
        FirebirdFigureCase{"SaleWithoutADate",
                           {"UPDATE waybills SET waybill_date=NULL WHERE id=50"},
                           {{"A2", ""}, {"A3", ""}, {"E2", Date("2024-03-06")}, {"J2", Date("2024-02-27")}}},
        FirebirdFigureCase{"LotWithoutADate",
                           {"UPDATE waybills SET waybill_date=NULL WHERE id=60"},
                           {{"A2", Date("2024-03-05")}, {"J2", ""}}},
        FirebirdFigureCase{"DatesAsStored", {}, {{"A2", Date("2024-03-05")}, {"J2", Date("2024-02-27")}}}),
    [](const ::testing::TestParamInfo<FirebirdFigureCase>& info) { return std::string(info.param.name); });

}  // namespace

// The real `brevan export` on Firebird shops made the ways real shop
// databases are made: dialect 3 with BIGINT ids and NUMERIC(18,2) amounts,
// dialect 1 with NUMERIC(9,2) amounts, texts in every character set a
// Russian shop meets; and what a person meets around them: a port written
// after a colon, a kesto.ini that cannot be read, a text too long for a
// cell, a signal just after the start. Each shop is a database of its own
// on the suite's private server; the workbooks are read back by openpyxl.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/temp_folder.h"
#include "tests/common/time_bounds.h"
#include "tests/e2e/e2e_support.h"
#include "tests/firebird/firebird_test_support.h"
#include "tests/spreadsheet/workbook_reader.h"

namespace {

const char kConnectFailed[] = "Не удалось подключиться к базе данных: ";
const char kCellFailed[] = "Не удалось записать данные в таблицу Excel: ";

// Cells as the reader prints them.
std::string Text(const std::string& text) { return "s \"" + text + "\" General Calibri/11"; }
std::string Number(const std::string& value, const std::string& format) {
  return "n " + value + " " + format + " Calibri/11";
}
std::string Date(const std::string& isoDate) { return "d \"" + isoDate + "\" dd.mm.yyyy Calibri/11"; }

// Bytes written as hexadecimal pairs.
std::string Bytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string NetworkSettings(const std::string& address, const std::string& database, const std::string& password) {
  return "[General]\r\nNETWORK MODE=1\r\nFIREBIRD SERVER ADDRESS=" + address + "\r\nFIREBIRD DATABASE=" + database +
         "\r\nFIREBIRD LOGIN=SYSDBA\r\nFIREBIRD PASSWORD=" + password + "\r\n";
}

// The column types of a shop's tables: the shop program's own Firebird
// schema (dialect 1) has INTEGER keys and dates and DOUBLE amounts; a shop
// made in dialect 3 has BIGINT and NUMERIC.
struct ShopTypes {
  std::string key, reference, date, money, quantity, small, text;
};

std::vector<std::string> Schema(const ShopTypes& t) {
  const std::string key = t.key + " NOT NULL PRIMARY KEY";
  const std::string flag = t.small + " DEFAULT 0";
  return {
      "CREATE TABLE currencies (id " + key + ", currency_code VARCHAR(10))",
      "CREATE TABLE suppliers (id " + key + ", name " + t.text + ")",
      "CREATE TABLE goods (id " + key + ", name " + t.text + ", decimal_places " + t.small + ")",
      "CREATE TABLE waybills (id " + key + ", waybill_date " + t.date + ", waybill_number VARCHAR(60), contractor_id " +
          t.reference + ", currency_id " + t.reference + ", record_type " + t.small + ", cost " + t.money + ", paid " +
          t.money + ", is_deleted " + flag + ")",
      "CREATE TABLE waybill_items (id " + key + ", waybill_id " + t.reference + ", goods_id " + t.reference +
          ", price " + t.money + ", quantity " + t.quantity + ", discount " + t.money + ", vat " + t.money +
          ", tax_mode " + t.small + ", is_deleted " + flag + ")",
      "CREATE TABLE payments (id " + key + ", waybill_id " + t.reference + ", payment_date " + t.date + ", cost " +
          t.money + ", is_deleted " + flag + ")",
      "CREATE TABLE shipment_sales (id " + key + ", sell_item_id " + t.reference + ", buy_item_id " + t.reference +
          ", quantity " + t.quantity + ", buy_price " + t.money + ", is_production_sell " + flag +
          ", is_production_buy " + flag + ")",
      "CREATE TABLE expenses (id " + key + ", expense_date " + t.date + ", name " + t.text + ", cost " + t.money +
          ", currency_id " + t.reference + ", is_deleted " + flag + ", record_type " + t.small +
          ", expense_type_id " + t.reference + ", payment_type " + t.small + ")",
  };
}

// One row of each report in March 2024 (Moscow time): payment `paymentId`
// of 500.75 for "П-1" of "ООО Ромашка"; sale line 501 of 2 "Мыло" at 25.25
// (no decimals), paid 06.03.2024, one lot of 2 at 20.10 from "П-7"; expense
// 7, "Аренда", 1234.56.
std::vector<std::string> Rows(const std::string& paymentId) {
  return {
      "INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')",
      "INSERT INTO suppliers (id, name) VALUES (3, 'ООО Ромашка')",
      "INSERT INTO goods (id, name, decimal_places) VALUES (5, 'Мыло', NULL)",
      "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, "
      "is_deleted) VALUES (10, 1709000000, 'П-1', 3, 1, 1, 500.75, 500.75, 0)",
      "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (" + paymentId + ", 10, "
      "1709629200, 500.75, 0)",
      "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, "
      "is_deleted) VALUES (50, 1709629200, 'Р-1', NULL, 1, -1, 50.5, 50.5, 0)",
      "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted) "
      "VALUES (501, 50, 5, 25.25, 2, 0, 0, 2, 0)",
      "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (200, 50, 1709715600, 50.5, 0)",
      "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, "
      "is_deleted) VALUES (60, 1709000000, 'П-7', NULL, 1, 1, 201, 201, 0)",
      "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted) "
      "VALUES (601, 60, 5, 20.1, 10, 0, 0, 0, 0)",
      "INSERT INTO shipment_sales (id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, "
      "is_production_buy) VALUES (1, 501, 601, 2, 20.1, 0, 0)",
      "INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, expense_type_id, "
      "payment_type) VALUES (7, 1709629200, 'Аренда', 1234.56, 1, 0, -1, 1, 1)",
  };
}

// A database of the test's own on the suite's server, dropped at the end.
class ShopDatabase {
 public:
  ShopDatabase(const FirebirdServer& server, const std::string& stem) : m_server(server) {
    static int counter = 0;
    m_path = server.folder + "/databases/" + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter) +
             ".fdb";
  }
  ~ShopDatabase() {
    if (m_created) DropDatabase(m_server.Address(m_path), "SYSDBA", m_server.password);
  }

  bool Create(int dialect, const std::string& characterSet, const std::vector<std::string>& statements,
              std::string* error) {
    if (!CreateDatabase(m_server.Address(m_path), "SYSDBA", m_server.password, dialect, characterSet, error))
      return false;
    m_created = true;
    for (const std::string& sql : statements) {
      if (!RunStatementInDialect(m_server.Address(m_path), "SYSDBA", m_server.password, dialect, sql, error)) {
        *error += " [" + sql + "]";
        return false;
      }
    }
    return true;
  }

  const std::string& path() const { return m_path; }

 private:
  const FirebirdServer& m_server;
  std::string m_path;
  bool m_created = false;
};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The suite's server, read before any test runs: the fault tests take its
// password out of the environment once they have read it.
struct SuiteServerFound {
  FirebirdServer server;
  std::string why;
  bool found = FirebirdServer::FromEnvironment(&server, &why);
};
const SuiteServerFound kSuiteServer;

class FirebirdShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kSuiteServer.found) BREVAN_MISSING_COMPONENT(kSuiteServer.why);
    m_server = kSuiteServer.server;
  }

  std::string ServerAddress() const { return m_server.host + "/" + m_server.port; }

  // `brevan export REPORT` for March 2024 with kesto.ini as given.
  BrevanRun Export(const std::string& report, const std::string& settings, const std::vector<std::string>& more = {}) {
    m_shop.Write("kesto.ini", settings);
    std::vector<std::string> args = {"export", report, "--from", "2024-03-01", "--to", "2024-03-31", "--folder",
                                     m_shop.path(), "--output", Workbook()};
    args.insert(args.end(), more.begin(), more.end());
    return RunBrevan(args, m_out.path(), {"TZ=Europe/Moscow"});
  }

  std::string Workbook() const { return m_out.Path("report.xlsx"); }

  // The cells of the saved workbook that the case names; "" for an empty one.
  void ExpectCells(const BrevanRun& run, const std::map<std::string, std::string>& cells) {
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    WorkbookContent content;
    std::string error;
    ASSERT_TRUE(ReadWorkbook(Workbook(), &content, &error)) << error;
    for (const auto& cell : cells) {
      auto found = content.cells.find(cell.first);
      EXPECT_EQ(found == content.cells.end() ? std::string() : found->second, cell.second) << cell.first;
    }
  }

  FirebirdServer m_server;
  TempFolder m_shop, m_out;
};

// ---- column types ----

struct TypesCase {
  const char* name;
  int dialect;
  ShopTypes types;
  const char* report;
  std::map<std::string, std::string> cells;
};

void PrintTo(const TypesCase& c, std::ostream* os) { *os << c.name; }

class FirebirdShopTypesTest : public FirebirdShopTest, public ::testing::WithParamInterface<TypesCase> {};

TEST_P(FirebirdShopTypesTest, IdsAmountsAndQuantitiesReachTheirCells) {
  REQUIRE_WORKBOOK_READER();
  const TypesCase& c = GetParam();
  ShopDatabase shop(m_server, "types");
  std::string error;
  const std::string paymentId = c.dialect == 3 ? "5000000000" : "100";
  ASSERT_TRUE(shop.Create(c.dialect, "UTF8", Joined(Schema(c.types), Rows(paymentId)), &error)) << error;
  ExpectCells(Export(c.report, NetworkSettings(ServerAddress(), shop.path(), m_server.password)), c.cells);
}

const ShopTypes kDialect3 = {"BIGINT", "BIGINT", "BIGINT", "NUMERIC(18,2)", "NUMERIC(18,2)", "SMALLINT",
                             "VARCHAR(250)"};
const ShopTypes kDialect3Nullable = {"BIGINT", "NUMERIC(18,0)", "NUMERIC(18,0)", "DECIMAL(18,2)", "DECIMAL(18,3)",
                                     "SMALLINT", "VARCHAR(250)"};
// Dialect 1 keeps NUMERIC(9,2) as an INTEGER with a scale; its keys and
// dates cannot be BIGINT.
const ShopTypes kDialect1 = {"INTEGER", "INTEGER", "INTEGER", "NUMERIC(9,2)", "NUMERIC(9,3)", "SMALLINT",
                             "VARCHAR(250)"};

// Dialect 1 keeps NUMERIC(18,0) as a double: ids of that type.
const ShopTypes kDialect1DoubleIds = {"NUMERIC(18,0)", "NUMERIC(18,0)", "INTEGER", "NUMERIC(9,2)", "NUMERIC(9,3)",
                                      "SMALLINT", "VARCHAR(250)"};

INSTANTIATE_TEST_SUITE_P(
    Shops, FirebirdShopTypesTest,
    ::testing::Values(
        TypesCase{"Dialect3Purchases", 3, kDialect3, "purchases",
                  {{"A2", Date("2024-03-05")}, {"D2", Number("500.75", "0.00")}, {"F2", Number("5000000000", "0")}}},
        TypesCase{"Dialect3Sales", 3, kDialect3, "sales",
                  {{"A2", Date("2024-03-05")},
                   {"C2", Number("2", "0")},
                   {"E2", Date("2024-03-06")},
                   {"F2", Number("50.5", "0.00")},
                   {"I2", Text("УСН 6%")},
                   {"J2", Date("2024-02-27")},
                   {"L2", Number("40.2", "0.00")},
                   {"N2", Number("501", "0")},
                   {"A3", ""}}},
        TypesCase{"Dialect3Expenses", 3, kDialect3, "expenses",
                  {{"A2", Date("2024-03-05")}, {"C2", Number("1234.56", "0.00")}, {"E2", Number("7", "0")}}},
        // Nullable BIGINT and NUMERIC(18,0) references, DECIMAL amounts.
        TypesCase{"Dialect3NullableSales", 3, kDialect3Nullable, "sales",
                  {{"C2", Number("2", "0")},
                   {"F2", Number("50.5", "0.00")},
                   {"L2", Number("40.2", "0.00")},
                   {"N2", Number("501", "0")}}},
        TypesCase{"Dialect1NumericPurchases", 1, kDialect1, "purchases",
                  {{"D2", Number("500.75", "0.00")}, {"F2", Number("100", "0")}}},
        TypesCase{"Dialect1NumericSales", 1, kDialect1, "sales",
                  {{"C2", Number("2", "0")}, {"F2", Number("50.5", "0.00")}, {"L2", Number("40.2", "0.00")}}},
        // Ids kept as doubles show as the whole numbers they are.
        TypesCase{"Dialect1DoubleIdsPurchases", 1, kDialect1DoubleIds, "purchases",
                  {{"D2", Number("500.75", "0.00")}, {"F2", Number("100", "0")}}},
        TypesCase{"Dialect1DoubleIdsSales", 1, kDialect1DoubleIds, "sales",
                  {{"C2", Number("2", "0")}, {"L2", Number("40.2", "0.00")}, {"N2", Number("501", "0")}}},
        TypesCase{"Dialect1DoubleIdsExpenses", 1, kDialect1DoubleIds, "expenses",
                  {{"C2", Number("1234.56", "0.00")}, {"E2", Number("7", "0")}}}),
    [](const ::testing::TestParamInfo<TypesCase>& info) { return std::string(info.param.name); });

// ---- character sets ----

// The expense's name as stored: the database's default character set, the
// column's own (empty: the default) and the stored bytes. The connection
// asks for UTF8, so the server converts every declared character set; a
// column of NONE comes as its bytes, read as UTF-8 when they are valid
// UTF-8 and as Windows-1251 otherwise.
struct CharsetCase {
  const char* name;
  const char* database;
  const char* column;
  std::string stored;
  std::string expected;
};

void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }

class FirebirdShopCharsetTest : public FirebirdShopTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(FirebirdShopCharsetTest, TheNameArrivesAsItsLetters) {
  REQUIRE_WORKBOOK_READER();
  const CharsetCase& c = GetParam();
  ShopDatabase shop(m_server, "charset");
  const std::string column = std::string("VARCHAR(250)") + (*c.column ? std::string(" CHARACTER SET ") + c.column : "");
  // The rows go in through a connection of character set NONE: the bytes
  // of the statement's literal are stored as they stand.
  std::string error;
  ASSERT_TRUE(shop.Create(3, c.database,
                          {"CREATE TABLE currencies (id INTEGER NOT NULL PRIMARY KEY, currency_code VARCHAR(10))",
                           "CREATE TABLE expenses (id INTEGER NOT NULL PRIMARY KEY, expense_date INTEGER, name " +
                               column +
                               ", cost DOUBLE PRECISION, currency_id INTEGER, is_deleted INTEGER, record_type "
                               "INTEGER, expense_type_id INTEGER, payment_type INTEGER)",
                           "INSERT INTO currencies VALUES (1, 'RUB')",
                           "INSERT INTO expenses VALUES (7, 1709629200, '" + c.stored + "', 100, 1, 0, -1, 1, 1)"},
                          &error))
      << error;
  ExpectCells(Export("expenses", NetworkSettings(ServerAddress(), shop.path(), m_server.password)),
              {{"B2", Text(c.expected)}, {"D2", Text("RUB")}});
}

const char kRent[] = "Аренда склада";

INSTANTIATE_TEST_SUITE_P(
    Shops, FirebirdShopCharsetTest,
    ::testing::Values(
        CharsetCase{"Koi8rColumnInAWin1251Database", "WIN1251", "KOI8R", Bytes("E1D2C5CEC4C120D3CBCCC1C4C1"), kRent},
        CharsetCase{"Dos866ColumnInAUtf8Database", "UTF8", "DOS866", Bytes("80E0A5ADA4A020E1AAABA0A4A0"), kRent},
        CharsetCase{"Iso8859_5Database", "ISO8859_5", "", Bytes("B0E0D5DDD4D020E1DADBD0D4D0"), kRent},
        CharsetCase{"Win1251Database", "WIN1251", "", Bytes("C0F0E5EDE4E020F1EAEBE0E4E0"), kRent},
        // Windows-1251 bytes that happen to be valid UTF-8 (C2 B9 is "¹").
        CharsetCase{"Win1251TextThatLooksLikeUtf8", "WIN1251", "", Bytes("C2B93132"), "В№12"},
        CharsetCase{"Utf8Database", "UTF8", "", kRent, kRent},
        CharsetCase{"NoneDatabaseWithUtf8Bytes", "NONE", "", kRent, kRent},
        CharsetCase{"NoneDatabaseWithWin1251Bytes", "NONE", "", Bytes("C0F0E5EDE4E020F1EAEBE0E4E0"), kRent}),
    [](const ::testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

// ---- single-precision amounts ----

// Amounts kept as FLOAT are taken at their own precision before they are
// rounded to money: 2.675 and 1.005 as the shop shows them, not as the
// nearest floats (2.6749999523 and 1.0049999952) would round.
TEST_F(FirebirdShopTest, SinglePrecisionAmountsRoundAsTheShopShowsThem) {
  REQUIRE_WORKBOOK_READER();
  ShopDatabase shop(m_server, "float");
  std::string error;
  ASSERT_TRUE(shop.Create(3, "UTF8",
                          {"CREATE TABLE currencies (id INTEGER NOT NULL PRIMARY KEY, currency_code VARCHAR(10))",
                           "CREATE TABLE expenses (id INTEGER NOT NULL PRIMARY KEY, expense_date INTEGER, name "
                           "VARCHAR(250), cost FLOAT, currency_id INTEGER, is_deleted INTEGER, record_type INTEGER, "
                           "expense_type_id INTEGER, payment_type INTEGER)",
                           "INSERT INTO currencies VALUES (1, 'RUB')",
                           "INSERT INTO expenses VALUES (7, 1709629200, 'Аренда', 2.675, 1, 0, -1, 1, 1)",
                           "INSERT INTO expenses VALUES (8, 1709542800, 'Связь', 1.005, 1, 0, -1, 1, 1)"},
                          &error))
      << error;
  ExpectCells(Export("expenses", NetworkSettings(ServerAddress(), shop.path(), m_server.password)),
              {{"C2", Number("2.68", "0.00")}, {"C3", Number("1.01", "0.00")}});
}

// ---- a shop with the listed columns only ----

// A shop whose tables have the columns the sales report reads and no
// others, and no keys: the links have no id of their own, and two sale
// lines can share one. The same rows on SQLite and on Firebird (dialect 3).
std::vector<std::string> ListedColumnsSchema() {
  return {
      "CREATE TABLE currencies (id INTEGER, currency_code VARCHAR(10))",
      "CREATE TABLE goods (id INTEGER, name VARCHAR(250), decimal_places INTEGER)",
      "CREATE TABLE waybills (id INTEGER, waybill_date INTEGER, waybill_number VARCHAR(60), is_deleted INTEGER, "
      "record_type INTEGER, cost DOUBLE PRECISION, paid DOUBLE PRECISION, currency_id INTEGER)",
      "CREATE TABLE waybill_items (id INTEGER, waybill_id INTEGER, goods_id INTEGER, price DOUBLE PRECISION, "
      "quantity DOUBLE PRECISION, discount DOUBLE PRECISION, vat DOUBLE PRECISION, tax_mode INTEGER, "
      "is_deleted INTEGER)",
      "CREATE TABLE payments (payment_date INTEGER, waybill_id INTEGER, is_deleted INTEGER)",
      "CREATE TABLE shipment_sales (sell_item_id INTEGER, buy_item_id INTEGER, quantity DOUBLE PRECISION, "
      "buy_price DOUBLE PRECISION, is_production_sell INTEGER, is_production_buy INTEGER)",
  };
}

// Sale "Р-1" of 05.03.2024, paid 06.03.2024 (Moscow time): line 501 of 6
// units with five links (one of them twice) to purchase "П-5" of
// 15.02.2024 (line 701) and "П-7" of 27.02.2024 (lines 601 and 602);
// two lines of id 502, of 1 unit each, and the one link of that id.
std::vector<std::string> ListedColumnsRows() {
  const std::string document = "INSERT INTO waybills VALUES ";
  const std::string line = "INSERT INTO waybill_items VALUES ";
  const std::string link = "INSERT INTO shipment_sales VALUES ";
  return {
      "INSERT INTO currencies VALUES (1, 'RUB')",
      "INSERT INTO goods VALUES (5, 'Мыло', 0)",
      document + "(70, 1708000000, 'П-5', 0, 1, 190, 190, 1)",
      line + "(701, 70, 5, 19, 10, 0, 0, 0, 0)",
      document + "(60, 1709000000, 'П-7', 0, 1, 410, 410, 1)",
      line + "(601, 60, 5, 20, 10, 0, 0, 0, 0)",
      line + "(602, 60, 5, 21, 10, 0, 0, 0, 0)",
      document + "(50, 1709629200, 'Р-1', 0, -1, 800, 800, 1)",
      line + "(501, 50, 5, 100, 6, 0, 0, 0, 0)",
      line + "(502, 50, 5, 100, 1, 0, 0, 0, 0)",
      line + "(502, 50, 5, 100, 1, 0, 0, 0, 0)",
      "INSERT INTO payments VALUES (1709715600, 50, 0)",
      link + "(501, 602, 1, 21, 0, 0)",
      link + "(501, 601, 2, 20, 0, 0)",
      link + "(501, 601, 1, 20, 0, 0)",
      link + "(501, 701, 1, 19, 0, 0)",
      link + "(501, 601, 1, 20, 0, 0)",
      link + "(502, 701, 1, 19, 0, 0)",
  };
}

class ListedColumnsTest : public FirebirdShopTest, public ::testing::WithParamInterface<const char*> {};

// Each line of id 502 gets that id's lot (no rest row); line 501's lots
// come oldest purchase first, then by purchase line, then by quantity, the
// two equal links as two equal rows.
TEST_P(ListedColumnsTest, EveryLineGetsItsLotsInTheirOrder) {
  REQUIRE_WORKBOOK_READER();
  std::vector<std::string> statements = ListedColumnsSchema();
  for (const std::string& row : ListedColumnsRows()) statements.push_back(row);
  std::string error;
  BrevanRun run;
  ShopDatabase shop(m_server, "listed");
  if (std::string(GetParam()) == "SQLite") {
    std::string script;
    for (const std::string& statement : statements) script += statement + ";\n";
    ASSERT_TRUE(ExecSQLite(m_shop.Path("kesto.db"), script, &error)) << error;
    run = Export("sales", "[General]\r\nNETWORK MODE=0\r\n");
  } else {
    ASSERT_TRUE(shop.Create(3, "UTF8", statements, &error)) << error;
    run = Export("sales", NetworkSettings(ServerAddress(), shop.path(), m_server.password));
  }
  std::map<std::string, std::string> cells;
  const char* const expected[][4] = {
      // line, purchase, quantity, purchase amount
      {"502", "П-5", "1", "19"}, {"502", "П-5", "1", "19"}, {"501", "П-5", "1", "19"}, {"501", "П-7", "1", "20"},
      {"501", "П-7", "1", "20"}, {"501", "П-7", "2", "40"}, {"501", "П-7", "1", "21"},
  };
  int row = 2;
  for (const auto& e : expected) {
    const std::string r = std::to_string(row++);
    cells["N" + r] = Number(e[0], "0");
    cells["K" + r] = Text(e[1]);
    cells["C" + r] = Number(e[2], "0");
    cells["L" + r] = Number(e[3], "0.00");
  }
  cells["A" + std::to_string(row)] = "";
  ExpectCells(run, cells);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListedColumnsTest, ::testing::Values("SQLite", "Firebird"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ---- kesto.ini in every form the profile functions read ----

// The text's bytes in UTF-16 with its byte-order mark.
std::string Utf16(const std::string& utf8, bool littleEnd) {
  std::string bytes = littleEnd ? "\xFF\xFE" : "\xFE\xFF";
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    int n = 1;
    if (c >= 0xF0) cp = c & 0x07, n = 4;
    else if (c >= 0xE0) cp = c & 0x0F, n = 3;
    else if (c >= 0xC0) cp = c & 0x1F, n = 2;
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    std::u16string units;
    if (cp >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(cp);
    }
    for (char16_t u : units) {
      const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
      bytes += littleEnd ? low : high;
      bytes += littleEnd ? high : low;
    }
  }
  return bytes;
}

// The text's bytes in Windows-1251 (Russian letters and ASCII only).
std::string Windows1251(const std::string& utf8) {
  std::string bytes;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
      continue;
    }
    const char32_t cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    bytes += static_cast<char>(cp == 0x401 ? 0xA8 : cp == 0x451 ? 0xB8 : cp - 0x410 + 0xC0);
  }
  return bytes;
}

std::string WithLineEnds(std::string text, const std::string& ending) {
  std::string out;
  for (size_t at; (at = text.find("\r\n")) != std::string::npos; text.erase(0, at + 2)) out += text.substr(0, at) + ending;
  return out + text;
}

struct SettingsFormCase {
  const char* name;
  std::string (*bytes)(const std::string& settings);  // the settings' UTF-8 text with CR LF ends
};

void PrintTo(const SettingsFormCase& c, std::ostream* os) { *os << c.name; }

class SettingsFormTest : public FirebirdShopTest, public ::testing::WithParamInterface<SettingsFormCase> {};

// kesto.ini names the server and a database whose file name is Russian;
// beside it lies a kesto.db that is no shop at all, which a file read as
// empty would send the export to.
TEST_P(SettingsFormTest, TheServerItNamesIsTheShop) {
  REQUIRE_WORKBOOK_READER();
  // The client takes the database's path in the character locale.
  ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
  ShopDatabase shop(m_server, "магазин");
  std::string error;
  ASSERT_TRUE(shop.Create(3, "UTF8", Joined(Schema(kDialect3), Rows("100")), &error)) << error;
  m_shop.Write("kesto.db", "");
  const std::string settings = NetworkSettings(ServerAddress(), shop.path(), m_server.password);
  BrevanRun run = Export("expenses", GetParam().bytes(settings));
  ExpectCells(run, {{"B2", Text("Аренда")}, {"C2", Number("1234.56", "0.00")}, {"E2", Number("7", "0")}});
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SettingsFormTest,
    ::testing::Values(
        SettingsFormCase{"Utf16LittleEndWithMark", [](const std::string& s) { return Utf16(s, true); }},
        SettingsFormCase{"Utf16BigEndWithMark", [](const std::string& s) { return Utf16(s, false); }},
        SettingsFormCase{"Utf8WithMark", [](const std::string& s) { return "\xEF\xBB\xBF" + s; }},
        SettingsFormCase{"Utf8WithoutMark", [](const std::string& s) { return s; }},
        SettingsFormCase{"Windows1251", [](const std::string& s) { return Windows1251(s); }},
        SettingsFormCase{"CrLineEnds", [](const std::string& s) { return WithLineEnds(s, "\r"); }},
        SettingsFormCase{"Utf16WithCrLineEnds", [](const std::string& s) { return Utf16(WithLineEnds(s, "\r"), true); }},
        SettingsFormCase{"LfLineEnds", [](const std::string& s) { return WithLineEnds(s, "\n"); }}),
    [](const ::testing::TestParamInfo<SettingsFormCase>& info) { return std::string(info.param.name); });

// ---- what a person meets around the shop ----

// A port written after a colon, as most programs write it: Firebird takes
// the colon for the start of the database path and tries its own port, so
// the message says, after the client's text, how Firebird writes a port.
TEST_F(FirebirdShopTest, APortAfterAColonIsExplainedAfterTheClientsText) {
  const std::string address = m_server.host + ":" + m_server.port;
  BrevanRun run = Export("expenses", NetworkSettings(address, m_server.folder + "/databases/shop.fdb", m_server.password));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string hint = " (Firebird пишет порт сервера через косую черту: " + m_server.host + "/" + m_server.port +
                           ", а не " + address + ")\n";
  ASSERT_GT(run.err.size(), std::string(kConnectFailed).size() + hint.size()) << run.err;
  EXPECT_EQ(run.err.compare(0, std::string(kConnectFailed).size(), kConnectFailed), 0) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - hint.size()), hint) << run.err;
  EXPECT_EQ(run.err.find(m_server.password), std::string::npos);
  EXPECT_TRUE(FolderNames(m_out.path()).empty());
}

// kesto.ini there but not readable by the person (mode 0600 of another
// user): its settings cannot be known, so the run says so rather than
// falling back to local mode and a kesto.db the shop never had. brevan
// runs as the user nobody; the folders let it in.
TEST_F(FirebirdShopTest, ASettingsFileThatCannotBeReadIsNamedWithTheReason) {
  m_shop.Write("kesto.ini", NetworkSettings(ServerAddress(), "shop.fdb", m_server.password));
  ASSERT_EQ(chmod(m_shop.Path("kesto.ini").c_str(), 0600), 0);
  ASSERT_EQ(chmod(m_shop.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(m_out.path().c_str(), 0777), 0);
  BrevanRun run = RunBrevan({"export", "expenses", "--from", "2024-03-01", "--to", "2024-03-31", "--folder",
                             m_shop.path(), "--output", Workbook()},
                            m_out.path(), {"TZ=Europe/Moscow"});
  // The same through setpriv as nobody: the file is root's, 0600.
  ChildProcess nobody({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", BREVAN_EXECUTABLE, "export",
                       "expenses", "--from", "2024-03-01", "--to", "2024-03-31", "--folder", m_shop.path(),
                       "--output", Workbook()},
                      m_out.path(), {"TZ=Europe/Moscow", "HOME=" + m_out.path()});
  BrevanRun refused = nobody.Wait(60);
  ASSERT_NE(refused.status, 127) << "setpriv: " << refused.err;
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, std::string(kConnectFailed) + "файл настроек магазина " + m_shop.Path("kesto.ini") +
                             " не удаётся прочитать: Отказано в доступе.\n");
  EXPECT_TRUE(FolderNames(m_out.path()).empty());
  // The owner reads it: the settings lead to the server (no such database
  // there, but no word of a local kesto.db).
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find("kesto.db"), std::string::npos) << run.err;
}

// A text longer than a cell (a 53,248-character BLOB name): refused, and
// the message names the cell, its column and the row's document.
TEST_F(FirebirdShopTest, ATextTooLongForACellIsNamedByItsColumnAndDocument) {
  ShopDatabase shop(m_server, "long-text");
  std::vector<std::string> statements = {
      "CREATE TABLE currencies (id INTEGER NOT NULL PRIMARY KEY, currency_code VARCHAR(10))",
      "CREATE TABLE expenses (id INTEGER NOT NULL PRIMARY KEY, expense_date INTEGER, name BLOB SUB_TYPE TEXT "
      "CHARACTER SET UTF8, cost DOUBLE PRECISION, currency_id INTEGER, is_deleted INTEGER, record_type INTEGER, "
      "expense_type_id INTEGER, payment_type INTEGER)",
      "INSERT INTO currencies VALUES (1, 'RUB')",
      "INSERT INTO expenses VALUES (7, 1709629200, 'Наименование ', 100, 1, 0, -1, 1, 1)"};
  // 13 characters doubled 12 times.
  for (int i = 0; i < 12; ++i) statements.push_back("UPDATE expenses SET name = name || name");
  std::string error;
  ASSERT_TRUE(shop.Create(3, "UTF8", statements, &error)) << error;
  BrevanRun run = Export("expenses", NetworkSettings(ServerAddress(), shop.path(), m_server.password));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, std::string(kCellFailed) +
                         "Не удалось записать диапазон использованных ячеек Excel: Функция "
                         "IDispatch::Invoke(\"Value\"=00000006) вернула ошибку 0x8002000a (ячейка B2, столбец "
                         "«Причина», расход 7)\n");
  EXPECT_TRUE(FolderNames(m_out.path()).empty());
}

// What /proc tells of a process: whether it runs brevan, catches SIGTERM,
// and how many threads it has.
struct ProcessLook {
  bool brevan = false, catchesTerm = false;
  int threads = 0;
};

ProcessLook Look(pid_t pid) {
  ProcessLook look;
  const std::string proc = "/proc/" + std::to_string(pid);
  char exe[4096] = {};
  look.brevan = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1) > 0 &&
                std::string(exe) == std::string(BREVAN_EXECUTABLE);
  const std::string status = TempFolder::ReadFile(proc + "/status");
  size_t at = status.find("\nSigCgt:");
  if (at != std::string::npos)
    look.catchesTerm = (std::strtoull(status.c_str() + at + 8, nullptr, 16) >> (SIGTERM - 1)) & 1;
  at = status.find("\nThreads:");
  if (at != std::string::npos) look.threads = std::atoi(status.c_str() + at + 9);
  return look;
}

// A loopback port that takes connections and never answers them: a run
// that turns to it waits for the server until its connect timeout.
class SilentServer {
 public:
  SilentServer() { m_listener = ListenOnLoopback(m_port); }
  ~SilentServer() {
    if (m_listener >= 0) close(m_listener);
  }
  std::string Address() const { return "127.0.0.1/" + std::to_string(m_port); }
  int port() const { return m_port; }

 private:
  int m_listener = -1;
  int m_port = 0;
};

// A SIGTERM just after the start, before the command has done anything:
// the command's own ending, 143 with its message, never the signal's
// default. The handlers come before the libraries' own start-up (tens of
// milliseconds, longer under the sanitizers), while the process has one
// thread yet: a signal the moment they are there ends the command so. The
// shop's server never answers, so that the run is still under way when
// the later signals come, however fast the machine.
TEST_F(FirebirdShopTest, ASignalJustAfterTheStartIsTheCommands) {
  SilentServer silent;
  ASSERT_NE(silent.port(), 0);
  m_shop.Write("kesto.ini", NetworkSettings(silent.Address(), "shop.fdb", m_server.password));
  int beforeAnyWork = 0;
  // Milliseconds from when the command has taken its signals: at once, and
  // while it starts its run. (The loader and the libraries before them are
  // no part of the command; on a busy machine they can take long.)
  for (int delay : {0, 0, 0, 30, 50}) {
    SCOPED_TRACE(std::to_string(delay) + " ms");
    ChildProcess child({BREVAN_EXECUTABLE, "export", "sales", "--from", "2024-03-01", "--to", "2024-03-31",
                        "--folder", m_shop.path(), "--output", Workbook()},
                       m_out.path(), {"TZ=Europe/Moscow"});
    ProcessLook look;
    const auto until = std::chrono::steady_clock::now() + Stretched(std::chrono::seconds(10));
    while (!(look = Look(child.pid())).catchesTerm || !look.brevan) {
      if (!child.Running() || std::chrono::steady_clock::now() > until) break;
    }
    ASSERT_TRUE(look.catchesTerm && look.brevan) << "brevan never caught SIGTERM";
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const auto sent = std::chrono::steady_clock::now();
    child.Signal(SIGTERM);
    if (delay == 0 && look.threads == 1) ++beforeAnyWork;
    BrevanRun run = child.Wait(60);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, Stretched(std::chrono::seconds(2)));
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    EXPECT_EQ(run.err, "brevan export: прервано\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(FolderNames(m_out.path()).empty());
  }
  EXPECT_GT(beforeAnyWork, 0) << "the handlers were never seen before the command's first thread";
}

}  // namespace

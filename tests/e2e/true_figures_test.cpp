// Every figure and date of a saved report is the shop's own: each case is a
// small SQLite shop exported by the real binary and read back by openpyxl,
// or the message that ends the run with nothing saved.
//
// - A quantity is never rounded to another value by its good's decimal
//   count: 2.5 units of a good counted in whole units are 2.5.
// - A sale or purchase without a date has an empty date cell, not
//   01.01.1970.
// - A money or quantity value stored as a text that is not a number ends
//   the run naming it; a text that is wholly a number is that number.
// - Amounts are rounded half away from zero on their 15-digit decimal form
//   (2.675 gives 2.68), as the accountant's own rounding does.
// - A number text whose decimals end in zeros is a number cell.
// - A document number shows as the document has it, typed as a
//   spreadsheet types input.
// - One-day exports side by side, across midnights where the clocks jump,
//   hold every payment exactly once, each under its own date.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/temp_folder.h"
#include "tests/e2e/e2e_support.h"
#include "tests/spreadsheet/workbook_reader.h"

namespace {

const char kCellFailed[] = "Не удалось записать данные в таблицу Excel: ";

std::string NotANumber(const std::string& what, const std::string& text) {
  return std::string(kCellFailed) + what + " '" + text + "' в базе данных не является числом";
}

// Expected cells, as the reader prints them.
std::string Number(const std::string& value, const std::string& format) {
  return "n " + value + " " + format + " Calibri/11";
}
std::string Date(const std::string& isoDate) { return "d \"" + isoDate + "\" dd.mm.yyyy Calibri/11"; }
const char kNoCell[] = "";

const char kCurrency[] = "INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')";

// Payment 100 of 250.00 on 05.03.2024 (Moscow) for purchase "П-1": D2 the
// amount.
std::vector<std::string> PurchaseShop() {
  return {kCurrency,
          "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, "
          "paid, is_deleted) VALUES (10, 1709000000, 'П-1', NULL, 1, 1, 250, 250, 0)",
          "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (100, 10, 1709629200, 250, 0)"};
}

// Expense 7 of 5000.00 on 05.03.2024: C2 the amount.
std::vector<std::string> ExpenseShop() {
  return {kCurrency,
          "INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, expense_type_id, "
          "payment_type) VALUES (7, 1709629200, 'Аренда', 5000, 1, 0, -1, 1, 1)"};
}

// Sale line 501 of 5 "Мыло" (3 decimals) at 100.00, VAT 10.00, sold
// 05.03.2024 and paid 06.03.2024; one lot of 2 at 60.00 from purchase
// "П-7" of 27.02.2024. Row 2 is the lot's (C2 quantity, F2 amount, H2 VAT,
// J2 purchase date, L2 purchase amount), row 3 the rest of 3.
std::vector<std::string> SaleShop() {
  return {kCurrency, "INSERT INTO goods (id, name, decimal_places) VALUES (5, 'Мыло', 3)",
          "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, "
          "paid, is_deleted) VALUES (50, 1709629200, 'Р-1', NULL, 1, -1, 500, 500, 0)",
          "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted) "
          "VALUES (501, 50, 5, 100, 5, 0, 10, 0, 0)",
          "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (200, 50, 1709715600, 500, 0)",
          "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, "
          "paid, is_deleted) VALUES (60, 1709000000, 'П-7', NULL, 1, 1, 600, 600, 0)",
          "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted) "
          "VALUES (601, 60, 5, 60, 10, 0, 0, 0, 0)",
          "INSERT INTO shipment_sales (id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, "
          "is_production_buy) VALUES (1, 501, 601, 2, 60, 0, 0)"};
}

// The same sale without its lot: row 2 is the whole line.
std::vector<std::string> UnlinkedSaleShop() {
  std::vector<std::string> rows = SaleShop();
  rows.push_back("DELETE FROM shipment_sales");
  return rows;
}

struct FigureCase {
  FigureCase(std::string caseName, const char* caseReport, std::vector<std::string> shopRows,
             std::vector<std::string> caseChanges, std::map<std::string, std::string> expectedCells,
             std::string expectedMessage = "")
      : name(std::move(caseName)),
        report(caseReport),
        rows(std::move(shopRows)),
        changes(std::move(caseChanges)),
        cells(std::move(expectedCells)),
        message(std::move(expectedMessage)) {}

  std::string name;
  const char* report;  // the export command's report name
  std::vector<std::string> rows;
  std::vector<std::string> changes;
  std::map<std::string, std::string> cells;  // saved: cell -> expected (kNoCell: empty)
  std::string message;                       // not saved: the one line on stderr
};

void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

std::vector<FigureCase> Cases() {
  return {
      // A good counted in whole units (0 decimals, or NULL) sold in 2.5
      // units for 25.00: the quantity cell says 2.5, not 2.
      {"WholeUnitGoodSoldInHalves", "sales", UnlinkedSaleShop(),
       {"UPDATE goods SET decimal_places=0", "UPDATE waybill_items SET price=10, quantity=2.5, vat=0"},
       {{"C2", Number("2.5", "0.0")}, {"F2", Number("25", "0.00")}}},
      {"GoodWithoutADecimalCountSoldInHalves", "sales", UnlinkedSaleShop(),
       {"UPDATE goods SET decimal_places=NULL", "UPDATE waybill_items SET price=10, quantity=2.5, vat=0"},
       {{"C2", Number("2.5", "0.0")}, {"F2", Number("25", "0.00")}}},
      // The lot of 1.25 and the rest of 3.75 of a good with one decimal.
      {"LotFinerThanItsGoodsDecimals", "sales", SaleShop(),
       {"UPDATE goods SET decimal_places=1", "UPDATE shipment_sales SET quantity=1.25"},
       {{"C2", Number("1.25", "0.00")}, {"C3", Number("3.75", "0.00")}, {"F2", Number("125", "0.00")}}},
      // The good's count stays how a quantity that fits it is shown.
      {"QuantityThatFitsItsDecimals", "sales", SaleShop(), {},
       {{"C2", Number("2", "0.000")}, {"C3", Number("3", "0.000")}}},

      // A sale or a purchase lot without a date: an empty date cell.
      {"SaleWithoutADate", "sales", SaleShop(), {"UPDATE waybills SET waybill_date=NULL WHERE id=50"},
       {{"A2", kNoCell}, {"A3", kNoCell}, {"E2", Date("2024-03-06")}, {"J2", Date("2024-02-27")}}},
      {"LotWithoutADate", "sales", SaleShop(), {"UPDATE waybills SET waybill_date=NULL WHERE id=60"},
       {{"A2", Date("2024-03-05")}, {"J2", kNoCell}, {"K2", "s \"П-7\" General Calibri/11"}}},

      // Texts in money and quantity columns (SQLite keeps them as given).
      {"PaymentAmountWithAComma", "purchases", PurchaseShop(), {"UPDATE payments SET cost='12,50'"}, {},
       NotANumber("сумма", "12,50")},
      {"PaymentAmountOfLetters", "purchases", PurchaseShop(), {"UPDATE payments SET cost='abc'"}, {},
       NotANumber("сумма", "abc")},
      {"PaymentAmountEmptyText", "purchases", PurchaseShop(), {"UPDATE payments SET cost=''"}, {},
       NotANumber("сумма", "")},
      {"ExpenseAmountWithACurrency", "expenses", ExpenseShop(), {"UPDATE expenses SET cost='5000 руб.'"}, {},
       NotANumber("сумма", "5000 руб.")},
      {"SalePriceWithAComma", "sales", SaleShop(), {"UPDATE waybill_items SET price='1,5' WHERE id=501"}, {},
       NotANumber("сумма", "1,5")},
      {"SaleQuantityInWords", "sales", SaleShop(), {"UPDATE waybill_items SET quantity='пять' WHERE id=501"}, {},
       NotANumber("количество", "пять")},
      {"SaleVatWithAPercentSign", "sales", SaleShop(), {"UPDATE waybill_items SET vat='10%' WHERE id=501"}, {},
       NotANumber("сумма", "10%")},
      {"LotQuantityWithAUnit", "sales", SaleShop(), {"UPDATE shipment_sales SET quantity='2 шт'"}, {},
       NotANumber("количество", "2 шт")},
      {"LotBuyPriceWithAComma", "sales", SaleShop(), {"UPDATE shipment_sales SET buy_price='60,00'"}, {},
       NotANumber("сумма", "60,00")},
      // A view hands the program the text itself: a text that is wholly a
      // number is that number.
      {"PaymentAmountTextThatIsANumber", "purchases", PurchaseShop(),
       {"DROP TABLE payments",
        "CREATE VIEW payments AS SELECT 100 AS id, 10 AS waybill_id, 1709629200 AS payment_date, '12.50' AS cost, "
        "0 AS is_deleted"},
       {{"D2", Number("12.5", "0.00")}}},

      // Halves of a cent, stored as 2.67499999..., 0.125, 1.00499999... and
      // -2.67499999...
      {"PaymentOfAHalfCent", "purchases", PurchaseShop(), {"UPDATE payments SET cost=2.675"},
       {{"D2", Number("2.68", "0.00")}}},
      {"ExpenseOfAHalfCent", "expenses", ExpenseShop(), {"UPDATE expenses SET cost=0.125"},
       {{"C2", Number("0.13", "0.00")}}},
      {"SaleOfHalfCents", "sales", UnlinkedSaleShop(),
       {"UPDATE waybill_items SET price=1.005, quantity=1, vat=-2.675 WHERE id=501"},
       {{"F2", Number("1.01", "0.00")}, {"H2", Number("-2.68", "0.00")}}},

      // Zeros that end the decimals are no significant digits.
      {"QuantityOfAGoodWith15Decimals", "sales", SaleShop(),
       {"UPDATE goods SET decimal_places=15", "UPDATE shipment_sales SET quantity=2.25"},
       {{"C2", Number("2.25", "0.000000000000000")}, {"C3", Number("2.75", "0.000000000000000")}}},
      {"AmountOf14DigitsAndFiftyCents", "purchases", PurchaseShop(), {"UPDATE payments SET cost=12345678901234.5"},
       {{"D2", Number("12345678901234.5", "0.00")}}},

      // A document number is typed as a spreadsheet types input, and shows
      // as the document has it; a minus zero alone loses its minus.
      {"DocumentNumberOfDigits", "purchases", PurchaseShop(), {"UPDATE waybills SET waybill_number='1024'"},
       {{"B2", Number("1024", "0")}}},
      {"DocumentNumberWithAPoint", "purchases", PurchaseShop(), {"UPDATE waybills SET waybill_number='12.10'"},
       {{"B2", Number("12.1", "0.00")}}},
      {"DocumentNumberMinusZero", "purchases", PurchaseShop(), {"UPDATE waybills SET waybill_number='-0'"},
       {{"B2", Number("0", "0")}}},
      {"DocumentNumberThatIsADate", "purchases", PurchaseShop(), {"UPDATE waybills SET waybill_number='05.03.2024'"},
       {{"B2", Date("2024-03-05")}}},
      {"DocumentNumberWithLeadingZeros", "purchases", PurchaseShop(), {"UPDATE waybills SET waybill_number='007'"},
       {{"B2", "s \"007\" General Calibri/11"}}},
      {"DocumentNumberOf16Digits", "purchases", PurchaseShop(),
       {"UPDATE waybills SET waybill_number='1234567890123456'"},
       {{"B2", "s \"1234567890123456\" General Calibri/11"}}},
  };
}

class TrueFiguresTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(TrueFiguresTest, ReachTheCellOrEndTheRun) {
  const FigureCase& c = GetParam();
  REQUIRE_WORKBOOK_READER();
  TempFolder shop, out;
  std::vector<std::string> rows = c.rows;
  rows.insert(rows.end(), c.changes.begin(), c.changes.end());
  std::string error;
  ASSERT_TRUE(MakeSQLiteShop(shop.Path("kesto.db"), rows, &error)) << error;

  const std::string workbook = out.Path("report.xlsx");
  BrevanRun run = RunBrevan({"export", c.report, "--from", "2024-03-01", "--to", "2024-03-31", "--folder",
                             shop.path(), "--output", workbook},
                            out.path(), {"TZ=Europe/Moscow"});
  if (!c.message.empty()) {
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(FolderNames(out.path()).empty()) << "the run left a file behind";
    return;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  WorkbookContent content;
  ASSERT_TRUE(ReadWorkbook(workbook, &content, &error)) << error;
  for (const auto& cell : c.cells) {
    auto found = content.cells.find(cell.first);
    if (cell.second.empty())
      EXPECT_TRUE(found == content.cells.end()) << cell.first << " holds " << found->second;
    else if (found == content.cells.end())
      ADD_FAILURE() << cell.first << " is empty, not " << cell.second;
    else
      EXPECT_EQ(found->second, cell.second) << cell.first;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrueFiguresTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FigureCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Day bounds: a payment every five minutes for four hours on each side of
// a moment where a day ends, exported as the day before and the day after.

struct MidnightCase {
  const char* zone;
  const char* dayBefore;  // YYYY-MM-DD
  const char* dayAfter;
  const char* aroundUtc;  // the moment, UTC
};

void PrintTo(const MidnightCase& c, std::ostream* os) { *os << c.zone << " " << c.dayBefore; }

int64_t Utc(const std::string& text) {
  struct tm fields = {};
  strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &fields);
  return static_cast<int64_t>(timegm(&fields));
}

// The value of a cell as the reader prints it: the text after the type.
std::string ValueOf(const std::string& cell) {
  std::istringstream in(cell);
  std::string type, value;
  in >> type >> value;
  return value;
}

class AdjacentDaysTest : public ::testing::TestWithParam<MidnightCase> {};

TEST_P(AdjacentDaysTest, HoldEveryPaymentOnceUnderItsDate) {
  const MidnightCase& c = GetParam();
  REQUIRE_WORKBOOK_READER();
  TempFolder shop, out;
  std::vector<std::string> rows = PurchaseShop();
  rows.push_back("DELETE FROM payments");
  std::set<std::string> stored;
  const int64_t around = Utc(c.aroundUtc);
  int id = 1000;
  for (int64_t at = around - 4 * 3600; at <= around + 4 * 3600; at += 300, ++id) {
    rows.push_back("INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (" +
                   std::to_string(id) + ", 10, " + std::to_string(at) + ", 250, 0)");
    stored.insert(std::to_string(id));
  }
  std::string error;
  ASSERT_TRUE(MakeSQLiteShop(shop.Path("kesto.db"), rows, &error)) << error;

  std::map<std::string, int> seen;  // payment id -> the reports that hold it
  for (const char* day : {c.dayBefore, c.dayAfter}) {
    const std::string workbook = out.Path(std::string(day) + ".xlsx");
    BrevanRun run = RunBrevan({"export", "purchases", "--from", day, "--to", day, "--folder", shop.path(),
                               "--output", workbook},
                              out.path(), {std::string("TZ=") + c.zone});
    ASSERT_EQ(run.status, 0) << day << ": " << run.err;
    WorkbookContent content;
    ASSERT_TRUE(ReadWorkbook(workbook, &content, &error)) << error;
    for (int row = 2; content.cells.count("F" + std::to_string(row)); ++row) {
      const std::string r = std::to_string(row);
      const std::string paid = ValueOf(content.cells["F" + r]);
      ++seen[paid];
      EXPECT_EQ(content.cells["A" + r], Date(day)) << "payment " << paid << " in the report of " << day;
    }
  }
  std::set<std::string> missing;
  for (const std::string& paid : stored)
    if (!seen.count(paid)) missing.insert(paid);
  EXPECT_TRUE(missing.empty()) << missing.size() << " of " << stored.size() << " payments are in neither report";
  for (const auto& held : seen) EXPECT_EQ(held.second, 1) << "payment " << held.first;
}

INSTANTIATE_TEST_SUITE_P(
    Zones, AdjacentDaysTest,
    ::testing::Values(
        // Back from 01:00 CDT to 00:00 CST: midnight comes twice.
        MidnightCase{"America/Havana", "2024-11-02", "2024-11-03", "2024-11-03 05:00:00"},
        // Back from 24:00 to 23:00: the day's last hour comes twice.
        MidnightCase{"Asia/Beirut", "2024-10-26", "2024-10-27", "2024-10-26 21:00:00"},
        MidnightCase{"America/Santiago", "2024-04-06", "2024-04-07", "2024-04-07 03:00:00"},
        // Forward from 00:00 to 01:00: the day has no midnight.
        MidnightCase{"America/Havana", "2024-03-09", "2024-03-10", "2024-03-10 05:00:00"},
        MidnightCase{"Europe/Berlin", "2024-10-26", "2024-10-27", "2024-10-26 22:00:00"},
        MidnightCase{"Europe/Moscow", "2024-03-04", "2024-03-05", "2024-03-04 21:00:00"}),
    [](const ::testing::TestParamInfo<MidnightCase>& info) {
      std::string name = std::string(info.param.zone) + "_" + info.param.dayBefore;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace

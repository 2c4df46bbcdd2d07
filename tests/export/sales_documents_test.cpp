// The sales report over sale documents: which documents and lines enter it
// (paid in full, dated by their latest live payment, of a sale record
// type, not deleted), which links are purchase lots, the order of the rows,
// the header and the types of the cells. The shop is stated row by row and
// the expected cells are worked out by hand.
#include <gtest/gtest.h>

#include "tests/export/export_fixture.h"

namespace {

// The test for runs without rows compares this word for word with the message shown, so a change
// to the wording in the program must be made here too.
const char kNoData[] = "В указанный период в вашей базе данных не было информации для выгрузки в Excel";

// `date`, `number` and `currency` go into the statement as they are. A text therefore brings its
// own quotes, as in "'П-40'", and a missing currency is passed as "NULL". `cost` and `paid` are
// strings so that 20.005 reaches the database as written.
std::string Document(int id, const std::string& date, const std::string& number, const std::string& currency,
                     int recordType, const std::string& cost, const std::string& paid, int deleted = 0) {
  return Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
             std::to_string(id) + ", " + date + ", " + number + ", NULL, " + currency + ", " +
                 std::to_string(recordType) + ", " + cost + ", " + paid + ", " + std::to_string(deleted));
}
// price, quantity, discount and VAT as SQL literals.
std::string Line(int id, int document, int good, const std::string& numbers, int taxMode, int deleted = 0) {
  // `numbers` fills four columns at once, so it must hold exactly four values in the order of the
  // column list: "30, 3, 3, 6" is price 30, quantity 3, discount 3, VAT 6.
  return Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
             std::to_string(id) + ", " + std::to_string(document) + ", " + std::to_string(good) + ", " + numbers +
                 ", " + std::to_string(taxMode) + ", " + std::to_string(deleted));
}
// The amount of a payment is always 1, whatever the document costs. Document 40 costs 20 and is
// still expected in the report with a single payment, so what counts as paid is the document's own
// `paid` column; payments only supply the date.
std::string Payment(int id, int document, __time64_t date, int deleted = 0) {
  return Row("payments", "id, waybill_id, payment_date, cost, is_deleted",
             std::to_string(id) + ", " + std::to_string(document) + ", " + std::to_string(date) + ", 1, " +
                 std::to_string(deleted));
}
// Both ids name document lines, not documents: 41 and 11 rather than 40 and 10. The two production
// flags default to 0, so a call without them states a real purchase lot.
std::string Link(int id, int sellItem, int buyItem, const std::string& quantity, const std::string& buyPrice,
                 int productionSell = 0, int productionBuy = 0) {
  return Row("shipment_sales",
             "id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, is_production_buy",
             std::to_string(id) + ", " + std::to_string(sellItem) + ", " + std::to_string(buyItem) + ", " + quantity +
                 ", " + buyPrice + ", " + std::to_string(productionSell) + ", " + std::to_string(productionBuy));
}

class SalesDocumentsTest : public ExportTest {
 protected:
  // Gives the time as text because `Document` pastes its date straight into the row. `Payment`
  // takes the number itself, so calls to it use `Local` directly.
  std::string Day(int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return std::to_string(Local(2024, month, day, hour, minute, second));
  }
};

// A payment of the case's document, local time in 2024.
struct Pay {
  // Cases fill this by position and the last number is the deleted flag, not a part of the time:
  // {2, 29, 23, 59, 59, 0} is a live payment on 29 February at 23:59:59.
  int month, day, hour, minute, second;
  int deleted;
};

// Only the flags vary between cases. A link with either of them set is expected to give no lot row
// and to take nothing from the line's quantity.
struct LinkCase {
  int productionSell;
  int productionBuy;
};

struct DocumentCase {
  const char* name;
  int recordType;
  // Kept as SQL text, like `paid`, because two cases differ only in the third decimal: 20.005 and
  // 20.006.
  const char* cost;
  const char* paid;
  int documentDeleted;
  int lineDeleted;
  // The rows are stored in this order with rising ids. Cases with two payments list the later one
  // last.
  std::vector<Pay> payments;
  std::vector<LinkCase> links;  // each of 1 unit at 60 from purchase line 11
  std::vector<std::string> rows;  // the rows of sale line 41; none: left out
};

// GoogleTest finds this overload by the type of the parameter and prints the case's name; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

// Sale line 41 (2 units of "Хлеб" at 10, no discount or VAT) of document
// 40 ("П-40", RUB, 5 March), paid on `paid`.
std::string Rest41(const std::string& quantity, const std::string& amount, const std::string& paid) {
  // The five bars before 41 enclose four empty cells, J to M, which hold purchase data only in a
  // lot row. Tax mode 1 of the line is what shows as "УСН 12%".
  return "2024-03-05|Хлеб|" + quantity + "|П-40|" + paid + "|" + amount + "|RUB|0|УСН 12%|||||41";
}
// A row of line 41 for one unit of purchase "000045" (USD, 1 February).
std::string Lot41(const std::string& paid) {
  // One unit sells for 10 (column F) and was bought for 60 (column L). A case that expects this
  // row also expects `Rest41("1", "10", ...)`, since the line has 2 units and the lot covers one.
  return "2024-03-05|Хлеб|1|П-40|" + paid + "|10|RUB|0|УСН 12%|2024-02-01|000045|60|USD|41";
}

// Noon on 10 March, far from both ends of the period, so a case that uses it alone can't fail over
// a boundary.
const Pay kInside = {3, 10, 12, 0, 0, 0};

class DocumentConditionTest : public SalesDocumentsTest, public ::testing::WithParamInterface<DocumentCase> {};

// Document 40 is the case's; document 30 (line 31, "К-1", paid on
// 2 March) stays in every case.
TEST_P(DocumentConditionTest, OnlyTheConditionDecides) {
  const DocumentCase& c = GetParam();
  // The purchase, document 10, has record type 1 and no payment, so it can't enter the report as a
  // sale; it is there for the links to point at.
  std::vector<std::string> shop = {
      Row("currencies", "id, currency_code", "1, 'RUB'"),
      Row("currencies", "id, currency_code", "2, 'USD'"),
      Row("goods", "id, name, decimal_places", "1, 'Хлеб', 0"),
      Document(10, Day(2, 1, 9), "'000045'", "2", 1, "600", "600"),
      Line(11, 10, 1, "60, 10, 0, 0", 0),
      Document(30, Day(3, 2, 10), "'К-1'", "1", -1, "10", "10"),
      Line(31, 30, 1, "10, 1, 0, 0", 0),
      Payment(301, 30, Local(2024, 3, 2, 12)),
      Document(40, Day(3, 5, 10), "'П-40'", "1", c.recordType, c.cost, c.paid, c.documentDeleted),
      Line(41, 40, 1, "10, 2, 0, 0", 1, c.lineDeleted),
  };
  // Payments and links share one counter. They are in different tables, so the ids only have to be
  // unique within each, and starting at 400 keeps clear of payment 301.
  int id = 400;
  for (const Pay& p : c.payments)
    shop.push_back(Payment(id++, 40, Local(2024, p.month, p.day, p.hour, p.minute, p.second), p.deleted));
  // Each link takes 1 of the 2 units sold. With links {1, 1}, {0, 0} and {1, 0} only the middle
  // one is a lot, which leaves a rest of 1 and not of -1.
  for (const LinkCase& l : c.links) shop.push_back(Link(id++, 41, 11, "1", "60", l.productionSell, l.productionBuy));
  MakeShop(shop);

  // Both ends are given as midnight, yet the whole last day belongs to the period: a payment on 31
  // March at 23:59:59 is in, one at 00:00:00 on 1 April is out.
  ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 3, 1), Local(2024, 3, 31));
  // Stops here when nothing was saved, as there would be no workbook to read. The check for an
  // empty list keeps the failure text from indexing a message that isn't there.
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  std::vector<std::string> rows = c.rows;
  rows.push_back("2024-03-02|Хлеб|1|К-1|2024-03-02|10|RUB|0|ОСН|||||31");
  EXPECT_EQ(DataRows("report.xlsx", 14), rows);
}

// Most cases change one thing against the first. Of the record types from -5 to 1, only -1 and -4
// give rows. Cost may exceed paid by up to 0.005: 20.005 against 20 is in, 20.006 is out. Only the
// latest live payment counts, so one on 10 March doesn't help when another follows on 2 April.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentConditionTest,
    ::testing::Values(
        DocumentCase{"a paid sale with a payment in the period", -1, "20", "20", 0, 0, {kInside}, {},
                     {Rest41("2", "20", "2024-03-10")}},
        DocumentCase{"record type -4 is a sale", -4, "20", "20", 0, 0, {kInside}, {},
                     {Rest41("2", "20", "2024-03-10")}},
        DocumentCase{"record type 1", 1, "20", "20", 0, 0, {kInside}, {}, {}},
        DocumentCase{"record type 0", 0, "20", "20", 0, 0, {kInside}, {}, {}},
        DocumentCase{"record type -2", -2, "20", "20", 0, 0, {kInside}, {}, {}},
        DocumentCase{"record type -3", -3, "20", "20", 0, 0, {kInside}, {}, {}},
        DocumentCase{"record type -5", -5, "20", "20", 0, 0, {kInside}, {}, {}},
        DocumentCase{"a deleted document", -1, "20", "20", 1, 0, {kInside}, {}, {}},
        DocumentCase{"a deleted line", -1, "20", "20", 0, 1, {kInside}, {}, {}},
        DocumentCase{"partly paid: cost 0.006 above paid", -1, "20.006", "20", 0, 0, {kInside}, {}, {}},
        DocumentCase{"cost at paid + 0.005 counts as paid", -1, "20.005", "20", 0, 0, {kInside}, {},
                     {Rest41("2", "20", "2024-03-10")}},
        DocumentCase{"paid more than the cost", -1, "20", "25", 0, 0, {kInside}, {},
                     {Rest41("2", "20", "2024-03-10")}},
        DocumentCase{"no payment", -1, "20", "20", 0, 0, {}, {}, {}},
        DocumentCase{"only a deleted payment", -1, "20", "20", 0, 0, {{3, 10, 12, 0, 0, 1}}, {}, {}},
        DocumentCase{"the latest live payment after the period, an earlier one inside", -1, "20", "20", 0, 0,
                     {kInside, {4, 2, 12, 0, 0, 0}}, {}, {}},
        DocumentCase{"a deleted later payment is not the latest", -1, "20", "20", 0, 0,
                     {kInside, {4, 2, 12, 0, 0, 1}}, {}, {Rest41("2", "20", "2024-03-10")}},
        DocumentCase{"the latest payment before the period", -1, "20", "20", 0, 0, {{2, 20, 12, 0, 0, 0}}, {}, {}},
        DocumentCase{"the latest payment at 00:00:00 of the first day", -1, "20", "20", 0, 0,
                     {{2, 20, 12, 0, 0, 0}, {3, 1, 0, 0, 0, 0}}, {}, {Rest41("2", "20", "2024-03-01")}},
        DocumentCase{"the latest payment one second before the first day", -1, "20", "20", 0, 0,
                     {{2, 29, 23, 59, 59, 0}}, {}, {}},
        DocumentCase{"the latest payment at 23:59:59 of the last day", -1, "20", "20", 0, 0,
                     {kInside, {3, 31, 23, 59, 59, 0}}, {}, {Rest41("2", "20", "2024-03-31")}},
        DocumentCase{"the latest payment one second after the last day", -1, "20", "20", 0, 0,
                     {kInside, {4, 1, 0, 0, 0, 0}}, {}, {}},
        DocumentCase{"a link of 1 from a purchase lot", -1, "20", "20", 0, 0, {kInside}, {{0, 0}},
                     {Lot41("2024-03-10"), Rest41("1", "10", "2024-03-10")}},
        DocumentCase{"a production link on the sale side is no lot", -1, "20", "20", 0, 0, {kInside}, {{1, 0}},
                     {Rest41("2", "20", "2024-03-10")}},
        DocumentCase{"a production link on the purchase side is no lot", -1, "20", "20", 0, 0, {kInside},
                     {{0, 1}}, {Rest41("2", "20", "2024-03-10")}},
        DocumentCase{"a lot beside production links", -1, "20", "20", 0, 0, {kInside}, {{1, 1}, {0, 0}, {1, 0}},
                     {Lot41("2024-03-10"), Rest41("1", "10", "2024-03-10")}}));

// Document 50 ("П-50", 5 March, paid on the 6th) has lines 53, 52 and 51,
// stored in another order; document 60 ("П-60", 7 March, paid on the 8th)
// has line 49. Goods "Соль" show one decimal.
//   53: price 30, 3 units, discount 3, VAT 6: d = 1, v = 2. Links of 1 at
//       60 from "000045" (USD) and 1.5 at 55 from "З-2" (no currency); rest
//       0.5: (30 - 1) * 0.5 = 14.5, VAT 1.
//   52: price 12, 2 units, VAT 4, no links: one rest row of 24, VAT 4.
//   51: price 5, 4 units, discount 2: d = 0.5; one link of 4 at 50: 18, no rest.
//   49: price 7, 1 unit: one rest row of 7.
// A line's links come oldest purchase first.
TEST_F(SalesDocumentsTest, LinesByDescendingIdEachWithItsLinksThenItsRest) {
  MakeShop({
      Row("currencies", "id, currency_code", "1, 'RUB'"),
      Row("currencies", "id, currency_code", "2, 'USD'"),
      Row("goods", "id, name, decimal_places", "1, 'Соль', 1"),
      Document(10, Day(2, 1, 9), "'000045'", "2", 1, "1000", "1000"),
      Line(11, 10, 1, "60, 10, 0, 0", 0),
      Document(12, Day(2, 10, 9), "'З-2'", "NULL", 1, "1000", "1000"),
      Line(13, 12, 1, "55, 10, 0, 0", 0),
      Document(50, Day(3, 5, 10), "'П-50'", "1", -1, "66", "66"),
      Line(52, 50, 1, "12, 2, 0, 4", 2),
      Line(51, 50, 1, "5, 4, 2, 0", 2),
      Line(53, 50, 1, "30, 3, 3, 6", 2),
      Payment(501, 50, Local(2024, 3, 6, 11)),
      Link(1, 53, 11, "1", "60"),
      Link(2, 51, 11, "4", "50"),
      Link(3, 53, 13, "1.5", "55"),
      Document(60, Day(3, 7, 10), "'П-60'", "1", -4, "7", "7"),
      Line(49, 60, 1, "7, 1, 0, 0", 5),
      Payment(601, 60, Local(2024, 3, 8, 11)),
  });
  ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_EQ(result.rows, 6);
  const std::string sale50 = "2024-03-05|Соль|";
  // The second row, traced: (30 - 1) * 1.5 = 43.5, VAT 2 * 1.5 = 3, purchase 1.5 * 55 = 82.5. Its
  // purchase currency is empty because document 12 has NULL there.
  EXPECT_EQ(DataRows("report.xlsx", 14),
            (std::vector<std::string>{
                sale50 + "1|П-50|2024-03-06|29|RUB|2|УСН 6%|2024-02-01|000045|60|USD|53",
                sale50 + "1.5|П-50|2024-03-06|43.5|RUB|3|УСН 6%|2024-02-10|З-2|82.5||53",
                sale50 + "0.5|П-50|2024-03-06|14.5|RUB|1|УСН 6%|||||53",
                sale50 + "2|П-50|2024-03-06|24|RUB|4|УСН 6%|||||52",
                sale50 + "4|П-50|2024-03-06|18|RUB|0|УСН 6%|2024-02-01|000045|200|USD|51",
                "2024-03-07|Соль|1|П-60|2024-03-08|7|RUB|0|Патент|||||49",
            }));
}

// Every line is selected, yet none gives a row: a quantity of 0.001 (no
// rest above 0.001), 0 and -2, none with links.
TEST_F(SalesDocumentsTest, LinesThatGiveNoRowEndWithNoData) {
  MakeShop({
      Row("goods", "id, name, decimal_places", "1, 'Соль', 3"),
      Document(50, Day(3, 5, 10), "'П-50'", "NULL", -1, "0", "0"),
      Line(51, 50, 1, "12, 0.001, 0, 0", 0),
      Line(52, 50, 1, "12, 0, 5, 1", 0),
      Line(53, 50, 1, "12, -2, 0, 0", 0),
      Payment(501, 50, Local(2024, 3, 6, 11)),
  });
  ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 3, 1), Local(2024, 3, 31));
  EXPECT_EQ(result.outcome, ExportOutcome::NoData);
  // An assertion rather than an expectation, because the next statement reads the first message.
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, kNoData);
  // The run must end before the user is asked where to save, not merely leave the file unwritten.
  EXPECT_TRUE(desktop.saveRequests.empty());
  EXPECT_FALSE(folder.Exists("report.xlsx"));
}

// A linked row read back cell by cell: numbers and dates keep their type
// and format, document numbers with leading zeros and all other texts stay
// texts.
TEST_F(SalesDocumentsTest, HeaderFileNameAndCellTypes) {
  // The good's name and both document numbers consist of digits with leading zeros, so a cell
  // written as a number would lose them. The link covers all 5 units, which leaves one row and no
  // rest.
  MakeShop({
      Row("currencies", "id, currency_code", "1, 'RUB'"),
      Row("currencies", "id, currency_code", "2, 'USD'"),
      Row("goods", "id, name, decimal_places", "1, '0012', 3"),
      Document(10, Day(2, 1, 9), "'000045'", "2", 1, "1000", "1000"),
      Line(11, 10, 1, "60, 10, 0, 0", 0),
      Document(20, Day(3, 5, 10), "'000123'", "1", -1, "450", "450"),
      Line(21, 20, 1, "100, 5, 50, 76.27", 1),
      Payment(30, 20, Local(2024, 3, 6, 18)),
      Link(40, 21, 11, "5", "60"),
  });
  ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_EQ(result.rows, 1);
  ASSERT_EQ(desktop.saveRequests.size(), 1u);
  // This is the name offered in the dialog; the workbook is read back below as report.xlsx.
  EXPECT_EQ(desktop.saveRequests[0].fileName, "Продажи.xlsx");
  EXPECT_EQ(desktop.saveRequests[0].defaultExtension, "xlsx") << "the dialog spells it as its file type does";
  EXPECT_TRUE(desktop.messages.empty());

  WorkbookContent content = Read("report.xlsx");
  const char* const titles[] = {
      "Дата продажи", "Наименование", "Кол-во", "№ продажи", "Дата оплаты", "Сумма продажи", "Валюта продажи",
      "НДС продажи", "СНО продажи", "Дата закупки", "Номер закупки", "Сумма закупки", "Валюта закупки",
      "ID строки продажи",
  };
  // Column 0 gives "A1" and column 13 gives "N1". One letter is enough for these 14 columns; from
  // the 27th on the name would need two.
  for (int column = 0; column < 14; ++column) {
    std::string cell = std::string(1, static_cast<char>('A' + column)) + "1";
    EXPECT_EQ(content.cells[cell], "s \"" + std::string(titles[column]) + "\" General Calibri/12/bold/color=FF0000C8")
        << cell;
  }
  // The header must end at column N. `count` looks without inserting, whereas `[]` would create
  // the cell it asks for.
  EXPECT_EQ(content.cells.count("O1"), 0u);

  // d = 10, v = 15.254: (100 - 10) * 5 = 450, VAT 76.27, purchase 300.
  const std::map<std::string, std::string> row2 = {
      {"A2", "d \"2024-03-05\" dd.mm.yyyy Calibri/11"}, {"B2", "s \"0012\" General Calibri/11"},
      {"C2", "n 5 0.000 Calibri/11"},                   {"D2", "s \"000123\" General Calibri/11"},
      {"E2", "d \"2024-03-06\" dd.mm.yyyy Calibri/11"}, {"F2", "n 450 0.00 Calibri/11"},
      {"G2", "s \"RUB\" General Calibri/11"},           {"H2", "n 76.27 0.00 Calibri/11"},
      {"I2", "s \"УСН 12%\" General Calibri/11"},       {"J2", "d \"2024-02-01\" dd.mm.yyyy Calibri/11"},
      {"K2", "s \"000045\" General Calibri/11"},        {"L2", "n 300 0.00 Calibri/11"},
      {"M2", "s \"USD\" General Calibri/11"},           {"N2", "n 21 0 Calibri/11"},
  };
  // A cell missing from the workbook reads as an empty string here, so it fails the comparison
  // under its own name.
  for (const auto& [cell, value] : row2) EXPECT_EQ(content.cells[cell], value) << cell;

  const std::map<std::string, std::string> widths = {
      {"A", "13.7109"}, {"B", "44.7109"}, {"C", "8.71094"}, {"D", "13.7109"}, {"E", "13.7109"},
      {"F", "17.7109"}, {"G", "17.7109"}, {"H", "17.7109"}, {"I", "17.7109"}, {"J", "17.7109"},
      {"K", "17.7109"}, {"L", "17.7109"}, {"M", "17.7109"}, {"N", "22.7109"},
  };
  // Compares the whole map, so a width set on an extra column fails just as a missing one does.
  // The widths are text with six significant digits, hence 8.71094 beside 13.7109.
  EXPECT_EQ(content.widths, widths);
}

}  // namespace

// The sales report: each paid sale line split over the purchase lots its
// goods came from. The shop is stated row by row in each case, and the
// expected cells are worked out by hand.
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/export/export_fixture.h"

namespace {

struct Link {
  double quantity;
  double buyPrice;
};

struct SaleLineCase {
  const char* name;
  double quantity;
  int decimals;
  std::vector<Link> links;
  // Columns C, F, H (and J..M for linked rows) of each row, "|"-joined
  // from column A to N.
  std::vector<std::string> rows;
};

void PrintTo(const SaleLineCase& c, std::ostream* os) { *os << c.name; }

class SalesTest : public ExportTest {
 protected:
  // A sale document (id 20, number "П-7", RUB, paid) with one line of
  // price 100, discount 50, VAT 76.27, and a purchase document (id 10,
  // number "З-1", USD) whose line 11 the links take from.
  std::vector<std::string> Shop(double quantity, int decimals, const std::vector<Link>& links) {
    std::string saleDay = std::to_string(Local(2024, 3, 5, 10)), payDay = std::to_string(Local(2024, 3, 6, 18));
    std::string buyDay = std::to_string(Local(2024, 2, 1, 9));
    std::vector<std::string> rows = {
        Row("currencies", "id, currency_code", "1, 'RUB'"),
        Row("currencies", "id, currency_code", "2, 'USD'"),
        Row("goods", "id, name, decimal_places", "1, 'Сыр \"Российский\"', " + std::to_string(decimals)),
        Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
            "10, " + buyDay + ", 'З-1', NULL, 2, 1, 1000, 1000, 0"),
        Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
            "11, 10, 1, 60, 10, 0, 0, 0, 0"),
        Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
            "20, " + saleDay + ", 'П-7', NULL, 1, -1, 450, 450, 0"),
        Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
            "21, 20, 1, 100, " + Number(quantity) + ", 50, 76.27, 1, 0"),
        Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "30, 20, " + payDay + ", 450, 0"),
    };
    int id = 40;
    for (const Link& link : links)
      rows.push_back(Row("shipment_sales",
                         "id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, is_production_buy",
                         std::to_string(id++) + ", 21, 11, " + Number(link.quantity) + ", " + Number(link.buyPrice) +
                             ", 0, 0"));
    return rows;
  }
  static std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }
};

class SaleLineTest : public SalesTest, public ::testing::WithParamInterface<SaleLineCase> {};

// Every row of the line repeats A, B, D, E, G, I and N.
std::string Linked(const std::string& c, const std::string& f, const std::string& h, const std::string& l) {
  return "2024-03-05|Сыр \\\"Российский\\\"|" + c + "|П-7|2024-03-06|" + f + "|RUB|" + h + "|УСН 12%|2024-02-01|З-1|" +
         l + "|USD|21";
}
std::string Rest(const std::string& c, const std::string& f, const std::string& h) {
  return "2024-03-05|Сыр \\\"Российский\\\"|" + c + "|П-7|2024-03-06|" + f + "|RUB|" + h + "|УСН 12%|||||21";
}

TEST_P(SaleLineTest, RowsOfTheLine) {
  const SaleLineCase& c = GetParam();
  MakeShop(Shop(c.quantity, c.decimals, c.links));
  ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 3, 1), Local(2024, 3, 31));
  if (c.rows.empty()) {
    EXPECT_EQ(result.outcome, ExportOutcome::NoData);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              "В указанный период в вашей базе данных не было информации для выгрузки в Excel");
    EXPECT_TRUE(desktop.saveRequests.empty());
    EXPECT_FALSE(folder.Exists("report.xlsx"));
    return;
  }
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_EQ(DataRows("report.xlsx", 14), c.rows);
  EXPECT_EQ(result.rows, static_cast<int>(c.rows.size()));
}

// The codes come from the currencies read once per run: a document whose
// currency id names no currency, or which has none, shows no code, the
// sale's in G as the purchase's in M.
TEST_F(SalesTest, ACurrencyIdThatNamesNoCurrencyShowsNoCode) {
  const struct {
    const char* sale;
    const char* purchase;
    const char* saleCode;
    const char* purchaseCode;
  } cases[] = {{"9", "NULL", "", ""}, {"NULL", "1", "", "RUB"}, {"2", "9", "USD", ""}, {"1", "2", "RUB", "USD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sale) + " " + c.purchase);
    std::remove(folder.Path("kesto.db").c_str());
    std::remove(folder.Path("report.xlsx").c_str());
    std::vector<std::string> rows = Shop(5, 3, {{2, 60}});
    rows.push_back(std::string("UPDATE waybills SET currency_id=") + c.sale + " WHERE id=20");
    rows.push_back(std::string("UPDATE waybills SET currency_id=") + c.purchase + " WHERE id=10");
    MakeShop(rows);
    ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 3, 1), Local(2024, 3, 31));
    ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
    std::string linked = Linked("2", "180", "30.51", "120"), rest = Rest("3", "270", "45.76");
    linked.replace(linked.rfind("|USD|"), 5, std::string("|") + c.purchaseCode + "|");
    for (std::string* row : {&linked, &rest}) row->replace(row->find("|RUB|"), 5, std::string("|") + c.saleCode + "|");
    EXPECT_EQ(DataRows("report.xlsx", 14), (std::vector<std::string>{linked, rest}));
  }
}

// Numbers as openpyxl reads them back: 180.00 is the number 180 shown with
// two decimals.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaleLineTest,
    ::testing::Values(
        // d = 50 / 5 = 10, v = 76.27 / 5 = 15.254.
        SaleLineCase{"two links covering the line", 5, 3, {{2, 60}, {3, 55}},
                     {Linked("2", "180", "30.51", "120"), Linked("3", "270", "45.76", "165")}},
        SaleLineCase{"one link of 2, rest 3", 5, 3, {{2, 60}},
                     {Linked("2", "180", "30.51", "120"), Rest("3", "270", "45.76")}},
        SaleLineCase{"no links: one rest row with the whole line", 5, 3, {}, {Rest("5", "450", "76.27")}},
        SaleLineCase{"one link of 3 of 5", 5, 3, {{3, 55}},
                     {Linked("3", "270", "45.76", "165"), Rest("2", "180", "30.51")}},
        // Both links are of one purchase line: the smaller quantity first.
        SaleLineCase{"links over the quantity: no rest row", 5, 3, {{4, 60}, {3, 55}},
                     {Linked("3", "270", "45.76", "165"), Linked("4", "360", "61.02", "240")}},
        SaleLineCase{"rest of 0.0005: no rest row", 5.0005, 3, {{5, 60}},
                     // d = 50 / 5.0005 = 9.99900, (100 - d) * 5 = 450.00499... shows
                     // 450.00; v * 5 = 76.2624 shows 76.26.
                     {Linked("5", "450", "76.26", "300")}},
        SaleLineCase{"rest of 0.0015: a rest row", 5.0015, 3, {{5, 60}},
                     // d = 50 / 5.0015 = 9.99700, (100 - d) * 5 = 450.015 gives 450.01;
                     // the rest 0.0015 shows as it is (3 decimals would make it 0.002),
                     // 90.003 * 0.0015 = 0.135 gives 0.14.
                     {Linked("5", "450.01", "76.25", "300"), Rest("0.0015", "0.14", "0.02")}},
        SaleLineCase{"negative quantity, no links: nothing", -5, 3, {}, {}},
        // d and v divided by |q| = 5.
        SaleLineCase{"negative quantity with a link: the linked row only", -5, 3, {{-5, 60}},
                     {Linked("-5", "-450", "-76.27", "-300")}},
        SaleLineCase{"quantity 0, no links: nothing", 0, 3, {}, {}},
        // d = 50 and v = 76.27 undivided.
        SaleLineCase{"quantity 0 with a link", 0, 3, {{1, 60}}, {Linked("1", "50", "76.27", "60")}},
        SaleLineCase{"no decimals", 5, 0, {{2, 60}}, {Linked("2", "180", "30.51", "120"), Rest("3", "270", "45.76")}}));

}  // namespace

// The purchase payments report over a small shop whose rows the test
// states, read back with openpyxl.
#include <gtest/gtest.h>

#include "tests/export/export_fixture.h"

namespace {

// Like its tests' shops, the fixture is plain: it only names the suite and serves as the base of
// PaymentConditionTest. A report row here draws on four tables, the payment giving date, amount
// and id, its document the number, and through the document the supplier and the currency.
class PurchasePaymentsTest : public ExportTest {};

TEST_F(PurchasePaymentsTest, OneRowPerPaymentNewestFirstWithHeaderFontWidthsAndTypes) {
  // The document and its first payment are dated day1, the second payment day2. The date column
  // must therefore come from the payment: a report showing the document's date would give 1 March
  // in both rows.
  __time64_t day1 = Local(2024, 3, 1), day2 = Local(2024, 3, 2, 15, 30);
  MakeShop({
      Row("currencies", "id, currency_code", "1, 'RUB'"),
      Row("suppliers", "id, name", "1, 'ООО \"Ромашка\"'"),
      Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
          "10, " + std::to_string(day1) + ", '000123', 1, 1, 1, 300, 300, 0"),
      Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "100, 10, " + std::to_string(day1) + ", 100, 0"),
      Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "101, 10, " + std::to_string(day2) + ", 200.5, 0"),
  });
  ExportResult result = Click(IDC_EXPORT_PURCHASE_PAYMENTS, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_EQ(result.rows, 2);
  // Stops the test here if there was no save request, since the next lines read the first one.
  ASSERT_EQ(desktop.saveRequests.size(), 1u);
  EXPECT_EQ(desktop.saveRequests[0].fileName, "Закупки.xlsx");
  EXPECT_EQ(desktop.saveRequests[0].defaultExtension, "xlsx") << "the dialog spells it as its file type does";
  EXPECT_TRUE(desktop.messages.empty());

  WorkbookContent content = Read("report.xlsx");
  const std::string header = " General Calibri/12/bold/color=FF0000C8";
  EXPECT_EQ(content.cells["A1"], "s \"Дата оплаты\"" + header);
  EXPECT_EQ(content.cells["F1"], "s \"ID платежа\"" + header);
  EXPECT_EQ(content.cells["A2"], "d \"2024-03-02\" dd.mm.yyyy Calibri/11");
  // The document number is text in the sheet too; as a number it would lose its leading zeros.
  EXPECT_EQ(content.cells["B2"], "s \"000123\" General Calibri/11");
  // The amount of payment 101, not the 300 stored as the document's cost.
  EXPECT_EQ(content.cells["D2"], "n 200.5 0.00 Calibri/11");
  EXPECT_EQ(content.cells["F2"], "n 101 0 Calibri/11");
  // One document, two rows: number, supplier and currency repeat, while date, amount and the id in
  // the last column are each payment's own. The payments were stored oldest first, so the expected
  // order is the reverse of the stored one.
  EXPECT_EQ(DataRows("report.xlsx", 6),
            (std::vector<std::string>{"2024-03-02|000123|ООО \\\"Ромашка\\\"|200.5|RUB|101",
                                      "2024-03-01|000123|ООО \\\"Ромашка\\\"|100|RUB|100"}));
  EXPECT_EQ(content.widths["A"], "13.7109");
  EXPECT_EQ(content.widths["C"], "44.7109");
  EXPECT_EQ(content.widths.count("D"), 0u);
}

// A document: Document(10, "'З-10'", "1", "NULL", 1, 0) is number З-10 of
// supplier 1 without currency, record type 1, live.
std::string Document(int id, const std::string& number, const std::string& supplier, const std::string& currency,
                     int recordType, int deleted) {
  // Every document made here has the same date, 1 March 2024 at midnight UTC, and the same cost
  // and paid amount of 1000. A row that took its date or amount from the document would thus stand
  // out against the payments' own values.
  return Row("waybills",
             "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
             std::to_string(id) + ", 1709251200, " + number + ", " + supplier + ", " + currency + ", " +
                 std::to_string(recordType) + ", 1000, 1000, " + std::to_string(deleted));
}
// `document` is the id given to Document, and the only link from a payment to its supplier and
// currency. The cost is text and goes into the row as spelled.
std::string Payment(int id, int document, __time64_t date, const std::string& cost, int deleted = 0) {
  return Row("payments", "id, waybill_id, payment_date, cost, is_deleted",
             std::to_string(id) + ", " + std::to_string(document) + ", " + std::to_string(date) + ", " + cost + ", " +
                 std::to_string(deleted));
}

// A payment can be left out for its own sake, by its amount or its deleted mark, or for its
// document's, by that one's deleted mark or record type. The fields keep the two deleted marks
// apart so that each can be tried alone.
struct PaymentCase {
  const char* name;
  const char* cost;
  int paymentDeleted;
  int documentDeleted;
  int recordType;
  const char* shown;  // column D of the payment's row; null: left out
};

// Puts the case's name into GoogleTest's messages; it must be declared in the same namespace as
// PaymentCase to be found.
void PrintTo(const PaymentCase& c, std::ostream* os) { *os << c.name; }

class PaymentConditionTest : public PurchasePaymentsTest, public ::testing::WithParamInterface<PaymentCase> {};

// Payment 200 of document 20 is the case's; payment 100 of document 10
// stays in every case.
TEST_P(PaymentConditionTest, OnlyTheConditionDecides) {
  const PaymentCase& c = GetParam();
  // The two payments hang on separate documents, because a case may delete document 20 or change
  // its record type. On a shared document payment 100 would vanish with it, and an empty report
  // could not be told from a correct one.
  MakeShop({
      Row("currencies", "id, currency_code", "1, 'RUB'"),
      Row("suppliers", "id, name", "1, 'Ромашка'"),
      Document(10, "'З-10'", "1", "1", 1, 0),
      Payment(100, 10, Local(2024, 3, 5, 10), "50"),
      Document(20, "'З-20'", "1", "1", c.recordType, c.documentDeleted),
      Payment(200, 20, Local(2024, 3, 6, 10), c.cost, c.paymentDeleted),
  });
  ExportResult result = Click(IDC_EXPORT_PURCHASE_PAYMENTS, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  std::vector<std::string> rows;
  // Payment 200 is the later by a day and so leads when shown. With a null `shown` the only row
  // expected is that of payment 100.
  if (c.shown) rows.push_back("2024-03-06|З-20|Ромашка|" + std::string(c.shown) + "|RUB|200");
  rows.push_back("2024-03-05|З-10|Ромашка|50|RUB|100");
  EXPECT_EQ(DataRows("report.xlsx", 6), rows);
}

// The first case passes and the others each fail one condition. The amount limit lies between
// 0.005, left out, and 0.006, shown as 0.01. Record type 1 is tried against both neighbours, 0 and
// 2, and against -1, so neither "not zero" nor "positive" would do as the condition.
INSTANTIATE_TEST_SUITE_P(Cases, PaymentConditionTest,
                         ::testing::Values(PaymentCase{"a live payment of 0.006", "0.006", 0, 0, 1, "0.01"},
                                           PaymentCase{"a payment of 0.005", "0.005", 0, 0, 1, nullptr},
                                           PaymentCase{"a payment of 0", "0", 0, 0, 1, nullptr},
                                           PaymentCase{"a negative payment", "-100", 0, 0, 1, nullptr},
                                           PaymentCase{"a deleted payment", "70", 1, 0, 1, nullptr},
                                           PaymentCase{"a payment of a deleted document", "70", 0, 1, 1, nullptr},
                                           PaymentCase{"a payment of a sale document", "70", 0, 0, -1, nullptr},
                                           PaymentCase{"a payment of record type 0", "70", 0, 0, 0, nullptr},
                                           PaymentCase{"a payment of record type 2", "70", 0, 0, 2, nullptr}));

// A document without supplier or currency, and one whose supplier and
// currency rows are missing: no cell in columns C and E.
TEST_F(PurchasePaymentsTest, MissingSupplierOrCurrencyLeavesTheCellEmpty) {
  // Document 10 lacks the supplier, document 20 the currency, and document 30 has ids for both,
  // 99, that match no row. All three payments must still be listed.
  MakeShop({
      Row("currencies", "id, currency_code", "1, 'RUB'"),
      Row("suppliers", "id, name", "1, 'Ромашка'"),
      Document(10, "'З-10'", "NULL", "1", 1, 0),
      Payment(100, 10, Local(2024, 3, 7), "10"),
      Document(20, "'З-20'", "1", "NULL", 1, 0),
      Payment(200, 20, Local(2024, 3, 6), "20"),
      Document(30, "'З-30'", "99", "99", 1, 0),
      Payment(300, 30, Local(2024, 3, 5), "30"),
  });
  ExportResult result = Click(IDC_EXPORT_PURCHASE_PAYMENTS, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  // Supplier is the third field and currency the fifth, so the gap moves: after the number for
  // payment 100, before the id for payment 200, and in both places for payment 300.
  EXPECT_EQ(DataRows("report.xlsx", 6),
            (std::vector<std::string>{"2024-03-07|З-10||10|RUB|100", "2024-03-06|З-20|Ромашка|20||200",
                                      "2024-03-05|З-30||30||300"}));
  WorkbookContent content = Read("report.xlsx");
  // The same gaps by address: C2 for document 10, E3 for document 20, C4 and E4 for document 30.
  // No cell may exist there, not even one without text.
  for (const char* cell : {"C2", "E3", "C4", "E4"}) EXPECT_EQ(content.cells.count(cell), 0u) << cell;
}

// Three payments of one document, stored out of date order, around a
// payment of another document: the latest payment first.
TEST_F(PurchasePaymentsTest, EveryPaymentOfADocumentIsARowNewestFirst) {
  // Document 10 is paid on the 10th, 3rd and 20th, document 20 on the 15th. The 15th falls between
  // two payments of document 10, so rows grouped by document would come out wrong; the order has
  // to be 103, 201, 101, 102.
  MakeShop({
      Row("suppliers", "id, name", "1, 'Ромашка'"),
      Row("suppliers", "id, name", "2, 'Лютик'"),
      Document(10, "'З-10'", "1", "NULL", 1, 0),
      Payment(101, 10, Local(2024, 3, 10, 9), "100"),
      Payment(102, 10, Local(2024, 3, 3, 9), "200"),
      Payment(103, 10, Local(2024, 3, 20, 9), "300"),
      Document(20, "'З-20'", "2", "NULL", 1, 0),
      Payment(201, 20, Local(2024, 3, 15, 9), "400"),
  });
  ExportResult result = Click(IDC_EXPORT_PURCHASE_PAYMENTS, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  // Counts payments, not the two documents.
  EXPECT_EQ(result.rows, 4);
  EXPECT_EQ(DataRows("report.xlsx", 6),
            (std::vector<std::string>{"2024-03-20|З-10|Ромашка|300||103", "2024-03-15|З-20|Лютик|400||201",
                                      "2024-03-10|З-10|Ромашка|100||101", "2024-03-03|З-10|Ромашка|200||102"}));
}

}  // namespace

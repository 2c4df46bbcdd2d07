// The purchase payments report over a small shop whose rows the test
// states, read back with openpyxl.
#include <gtest/gtest.h>

#include "tests/export/export_fixture.h"

namespace {

class PurchasePaymentsTest : public ExportTest {};

TEST_F(PurchasePaymentsTest, OneRowPerPaymentNewestFirstWithHeaderFontWidthsAndTypes) {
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
  ASSERT_EQ(desktop.saveRequests.size(), 1u);
  EXPECT_EQ(desktop.saveRequests[0].fileName, "Закупки.xlsx");
  EXPECT_EQ(desktop.saveRequests[0].defaultExtension, "XLSX");
  EXPECT_TRUE(desktop.messages.empty());

  WorkbookContent content = Read("report.xlsx");
  const std::string header = " General Calibri/12/bold/color=FF0000C8";
  EXPECT_EQ(content.cells["A1"], "s \"Дата оплаты\"" + header);
  EXPECT_EQ(content.cells["F1"], "s \"ID платежа\"" + header);
  EXPECT_EQ(content.cells["A2"], "d \"2024-03-02\" dd.mm.yyyy Calibri/11");
  EXPECT_EQ(content.cells["B2"], "s \"000123\" General Calibri/11");
  EXPECT_EQ(content.cells["D2"], "n 200.5 0.00 Calibri/11");
  EXPECT_EQ(content.cells["F2"], "n 101 0 Calibri/11");
  EXPECT_EQ(DataRows("report.xlsx", 6),
            (std::vector<std::string>{"2024-03-02|000123|ООО \\\"Ромашка\\\"|200.5|RUB|101",
                                      "2024-03-01|000123|ООО \\\"Ромашка\\\"|100|RUB|100"}));
  EXPECT_EQ(content.widths["A"], "13.7109");
  EXPECT_EQ(content.widths["C"], "44.7109");
  EXPECT_EQ(content.widths.count("D"), 0u);
}

}  // namespace

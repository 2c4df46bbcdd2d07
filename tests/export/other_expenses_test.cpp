// The other expenses report over a small shop whose rows the test states,
// read back with openpyxl.
#include <gtest/gtest.h>

#include "tests/export/export_fixture.h"

namespace {

// Adds nothing to ExportTest but a suite name of its own and a base for ExpenseConditionTest. Its
// tests run in one order: MakeShop stores the rows, Click exports a period, and Read or DataRows
// opens the workbook, which is worth reading only once the outcome is known to be Saved.
class OtherExpensesTest : public ExportTest {};

// An expense: Expense(7, date, "'Аренда'", "100", "1") is live, of record
// type -1, expense type 0 and payment type 0 unless the tail says otherwise.
std::string Expense(int id, __time64_t date, const std::string& name, const std::string& cost,
                    const std::string& currency, int deleted = 0, int recordType = -1, int expenseType = 0,
                    int paymentType = 0) {
  // The strings go into the value list exactly as given, so a name brings its own single quotes
  // and an absent currency is the word NULL. The values follow the order of the column list; a
  // column added to one needs its place in the other.
  return Row("expenses", "id, expense_date, name, cost, currency_id, is_deleted, record_type, expense_type_id, payment_type",
             std::to_string(id) + ", " + std::to_string(date) + ", " + name + ", " + cost + ", " + currency + ", " +
                 std::to_string(deleted) + ", " + std::to_string(recordType) + ", " + std::to_string(expenseType) +
                 ", " + std::to_string(paymentType));
}

TEST_F(OtherExpensesTest, OneRowPerExpenseNewestFirstWithHeaderFontWidthsAndTypes) {
  // Stored as 8, 7, 9 and expected as 7, 9, 8, so neither the order of storing nor the order of
  // ids can pass for the order by date. Expenses 9 and 8 share a day and differ only in the hour,
  // which must still decide between them although the cell shows the date alone.
  MakeShop({
      Row("currencies", "id, currency_code", "1, 'RUB'"),
      Row("currencies", "id, currency_code", "2, 'USD'"),
      Expense(8, Local(2024, 3, 1), "'000123'", "1234.5", "2"),
      Expense(7, Local(2024, 3, 2, 15, 30), "'Аренда \"Склад №2\"'", "15000", "1"),
      Expense(9, Local(2024, 3, 1, 12), "'=1+2'", "0.01", "1"),
  });
  ExportResult result = Click(IDC_EXPORT_OTHER_EXPENSES, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_EQ(result.rows, 3);
  // An assertion rather than an expectation, because the lines below index the first request.
  ASSERT_EQ(desktop.saveRequests.size(), 1u);
  EXPECT_EQ(desktop.saveRequests[0].fileName, "Прочие расходы.xlsx");
  EXPECT_EQ(desktop.saveRequests[0].defaultExtension, "xlsx") << "the dialog spells it as its file type does";
  EXPECT_TRUE(desktop.messages.empty());

  WorkbookContent content = Read("report.xlsx");
  // The part all header cells share: number format, then font. The leading space parts it from the
  // quoted value it is appended to.
  const std::string header = " General Calibri/12/bold/color=FF0000C8";
  EXPECT_EQ(content.cells["A1"], "s \"Дата оплаты\"" + header);
  EXPECT_EQ(content.cells["B1"], "s \"Причина\"" + header);
  EXPECT_EQ(content.cells["C1"], "s \"Сумма оплаты\"" + header);
  EXPECT_EQ(content.cells["D1"], "s \"Валюта\"" + header);
  EXPECT_EQ(content.cells["E1"], "s \"ID расхода\"" + header);
  EXPECT_EQ(content.cells.count("F1"), 0u);
  // The expense was stored at 15:30; the cell holds the bare date.
  EXPECT_EQ(content.cells["A2"], "d \"2024-03-02\" dd.mm.yyyy Calibri/11");
  // The stored name has plain quotes. The backslash before each belongs to the text Read gives for
  // a cell, hence the three backslashes in the literal.
  EXPECT_EQ(content.cells["B2"], "s \"Аренда \\\"Склад №2\\\"\" General Calibri/11");
  // Value and number format are compared apart: the number reads 15000, and the two decimals are
  // in the format only.
  EXPECT_EQ(content.cells["C2"], "n 15000 0.00 Calibri/11");
  EXPECT_EQ(content.cells["D2"], "s \"RUB\" General Calibri/11");
  EXPECT_EQ(content.cells["E2"], "n 7 0 Calibri/11");
  // A reason beginning with "=" loses that one character and stays text.
  EXPECT_EQ(content.cells["B3"], "s \"1+2\" General Calibri/11");
  // A number here would read 123; the type letter s and the zeros show that a reason made of
  // digits stays text.
  EXPECT_EQ(content.cells["B4"], "s \"000123\" General Calibri/11");
  EXPECT_EQ(content.cells["C4"], "n 1234.5 0.00 Calibri/11");
  // Comparing the whole vector checks the order of the rows and that there is no fourth one,
  // besides their values.
  EXPECT_EQ(DataRows("report.xlsx", 5),
            (std::vector<std::string>{"2024-03-02|Аренда \\\"Склад №2\\\"|15000|RUB|7", "2024-03-01|1+2|0.01|RUB|9",
                                      "2024-03-01|000123|1234.5|USD|8"}));
  EXPECT_EQ(content.widths["A"], "13.7109");
  EXPECT_EQ(content.widths["B"], "44.7109");
  EXPECT_EQ(content.widths["C"], "13.7109");
  // The currency and id columns are to have no width of their own in the sheet.
  EXPECT_EQ(content.widths.count("D"), 0u);
  EXPECT_EQ(content.widths.count("E"), 0u);
}

// One variation of expense 20. Each case that is left out breaks a single condition and keeps the
// other fields at passing values, so a failure points to that condition.
struct ExpenseCase {
  const char* name;
  // Text, not a double, so that an amount at the limit such as 0.005 reaches the row in just these
  // digits.
  const char* cost;
  int deleted;
  int recordType;
  int expenseType;
  int paymentType;
  const char* shown;  // column C of the expense's row; null: left out
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExpenseCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ExpenseCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one the fixture already has.
class ExpenseConditionTest : public OtherExpensesTest, public ::testing::WithParamInterface<ExpenseCase> {};

// Expense 20 is the case's; expense 10 stays in every case.
TEST_P(ExpenseConditionTest, OnlyTheConditionDecides) {
  const ExpenseCase& c = GetParam();
  MakeShop({
      Row("currencies", "id, currency_code", "1, 'RUB'"),
      Expense(10, Local(2024, 3, 5, 10), "'Свет'", "50", "1"),
      Expense(20, Local(2024, 3, 6, 10), "'Вода'", c.cost, "1", c.deleted, c.recordType, c.expenseType,
              c.paymentType),
  });
  ExportResult result = Click(IDC_EXPORT_OTHER_EXPENSES, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  std::vector<std::string> rows;
  // The null check also guards the std::string made from c.shown. Expense 20 is dated a day after
  // expense 10, so when it is shown it comes first.
  if (c.shown) rows.push_back("2024-03-06|Вода|" + std::string(c.shown) + "|RUB|20");
  rows.push_back("2024-03-05|Свет|50|RUB|10");
  EXPECT_EQ(DataRows("report.xlsx", 5), rows);
}

// The values sit on both sides of each limit. An amount of 0.005 is left out while 0.006 is kept
// and shown rounded, as 0.01. Expense types -2 and -3 are left out but their neighbours -1 and -4
// stay, and payment type -1 is left out while -2 stays, so a plain test for negative values would
// fail. Of the record types tried, only -1 passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpenseConditionTest,
    ::testing::Values(ExpenseCase{"a live expense of 0.006", "0.006", 0, -1, 0, 0, "0.01"},
                      ExpenseCase{"an expense of 0.005", "0.005", 0, -1, 0, 0, nullptr},
                      ExpenseCase{"an expense of 0", "0", 0, -1, 0, 0, nullptr},
                      ExpenseCase{"a negative expense", "-70", 0, -1, 0, 0, nullptr},
                      ExpenseCase{"a deleted expense", "70", 1, -1, 0, 0, nullptr},
                      ExpenseCase{"record type 1", "70", 0, 1, 0, 0, nullptr},
                      ExpenseCase{"record type 0", "70", 0, 0, 0, 0, nullptr},
                      ExpenseCase{"record type -2", "70", 0, -2, 0, 0, nullptr},
                      ExpenseCase{"expense type -1 stays", "70", 0, -1, -1, 0, "70"},
                      ExpenseCase{"expense type -2", "70", 0, -1, -2, 0, nullptr},
                      ExpenseCase{"expense type -3", "70", 0, -1, -3, 0, nullptr},
                      ExpenseCase{"expense type -4 stays", "70", 0, -1, -4, 0, "70"},
                      ExpenseCase{"payment type -1", "70", 0, -1, 0, -1, nullptr},
                      ExpenseCase{"payment type -2 stays", "70", 0, -1, 0, -2, "70"},
                      ExpenseCase{"payment type 1 stays", "70", 0, -1, 0, 1, "70"}));

// No currency, or a currency row that is missing: no cell in column D.
TEST_F(OtherExpensesTest, MissingCurrencyLeavesTheCellEmpty) {
  // Expense 1 has no currency id, expense 2 points to id 99, which has no row, and expense 3 is
  // the ordinary one. The first two must keep their rows; a join that demanded a currency would
  // drop them.
  MakeShop({
      Row("currencies", "id, currency_code", "1, 'RUB'"),
      Expense(1, Local(2024, 3, 7), "'Свет'", "10", "NULL"),
      Expense(2, Local(2024, 3, 6), "'Вода'", "20", "99"),
      Expense(3, Local(2024, 3, 5), "'Газ'", "30", "1"),
  });
  ExportResult result = Click(IDC_EXPORT_OTHER_EXPENSES, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_EQ(DataRows("report.xlsx", 5),
            (std::vector<std::string>{"2024-03-07|Свет|10||1", "2024-03-06|Вода|20||2", "2024-03-05|Газ|30|RUB|3"}));
  WorkbookContent content = Read("report.xlsx");
  // The empty field between two bars does not tell whether a cell was written; the count does.
  // Rows 2 and 3 are expenses 1 and 2, below the header.
  EXPECT_EQ(content.cells.count("D2"), 0u);
  EXPECT_EQ(content.cells.count("D3"), 0u);
}

}  // namespace

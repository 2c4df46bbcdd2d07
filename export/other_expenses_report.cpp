/*
 * Exports the shop's expenses of a period, one sheet row per query row; the SELECT list, kColumns
 * and the indices in WriteRows share one column order, so a column moved in one has to move in all
 * three.
 */
#include "export/other_expenses_report.h"

#include <cinttypes>

#include "export/row_values.h"

namespace {

const ReportColumn kColumns[] = {
    {"Дата оплаты", 3000}, {"Причина", 10000}, {"Сумма оплаты", 3000}, {"Валюта", 0}, {"ID расхода", 0},
};

// The same text runs on SQLite and on Firebird (dialect 1).
const char kQuery[] =
    "SELECT expenses.expense_date, expenses.name, expenses.cost, currencies.currency_code, expenses.id "
    "FROM expenses "
    "LEFT OUTER JOIN currencies ON expenses.currency_id=currencies.id "
    "WHERE expenses.expense_date>=%" PRId64 " AND expenses.expense_date<=%" PRId64
    " AND expenses.is_deleted=0 AND expenses.record_type=-1 AND expenses.cost>0.005"
    " AND expenses.expense_type_id NOT IN (-2, -3) AND expenses.payment_type<>-1 "
    "ORDER BY 1 DESC";

}  // namespace

COtherExpensesReport::COtherExpensesReport() : CExportReport(kColumns, kQuery, "Прочие расходы.xlsx") {}

// The amount is read before NextRow, so a stored text that is no number ends the row before the
// sheet's row counter moves. The && chain stops at the first failure, and no later cell is tried.
RowWriteResult COtherExpensesReport::WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) {
  double amount = 0;
  const CString id = ReadIdText(row, 4);
  // A NULL date cannot pass the WHERE comparisons, so GetInt64 is called with no NULL check.
  BOOL written = ReadAmount(row, 2, &amount, error) && sheet.NextRow(error, "расход " + id) &&
                 sheet.SetDate(0, row.GetInt64(0), error) && sheet.SetText(1, row.GetString(1), error) &&
                 sheet.SetMoney(2, amount, error) &&
                 sheet.SetText(3, row.GetString(3), error) && sheet.SetText(4, id, error);
  return written ? RowWriteResult::Written : RowWriteResult::CellFailed;
}

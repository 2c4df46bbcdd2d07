/*
 * Exports the payments made for purchase documents, joining each to its waybill, supplier and
 * currency: a payment without a waybill gives no row, while one whose supplier or currency is not
 * found still gives one.
 */
#include "export/purchase_payments_report.h"

#include <cinttypes>

#include "export/row_values.h"

namespace {

// The order is that of the SELECT list, and WriteRows uses one index for both the result column
// and the cell.
const ReportColumn kColumns[] = {
    {"Дата оплаты", 3000}, {"№ закупки", 3000}, {"Поставщик", 10000},
    {"Сумма оплаты", 0},   {"Валюта", 0},       {"ID платежа", 0},
};

// The same text runs on SQLite and on Firebird (dialect 1).
const char kQuery[] =
    "SELECT payments.payment_date, waybills.waybill_number, suppliers.name, payments.cost, "
    "currencies.currency_code, payments.id "
    "FROM payments "
    "INNER JOIN waybills ON payments.waybill_id=waybills.id "
    "LEFT OUTER JOIN suppliers ON waybills.contractor_id=suppliers.id "
    "LEFT OUTER JOIN currencies ON waybills.currency_id=currencies.id "
    "WHERE payments.payment_date>=%" PRId64 " AND payments.payment_date<=%" PRId64
    " AND payments.is_deleted=0 AND waybills.is_deleted=0 AND waybills.record_type=1 AND payments.cost>0.005 "
    "ORDER BY 1 DESC";

}  // namespace

// kQuery takes two 64-bit values, the first and last moment of the period in that order, both
// inclusive.
CPurchasePaymentsReport::CPurchasePaymentsReport() : CExportReport(kColumns, kQuery, "Закупки.xlsx") {}

RowWriteResult CPurchasePaymentsReport::WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) {
  double amount = 0;
  // The waybill number serves twice: as the label NextRow keeps for error messages and as the text
  // of cell 1.
  BOOL written = ReadAmount(row, 3, &amount, error) && sheet.NextRow(error, "документ " + row.GetString(1)) &&
                 sheet.SetDate(0, row.GetInt64(0), error) &&
                 sheet.SetText(1, row.GetString(1), error) && sheet.SetText(2, row.GetString(2), error) &&
                 sheet.SetMoney(3, amount, error) &&
                 sheet.SetText(4, row.GetString(4), error) && sheet.SetText(5, ReadIdText(row, 5), error);
  return written ? RowWriteResult::Written : RowWriteResult::CellFailed;
}

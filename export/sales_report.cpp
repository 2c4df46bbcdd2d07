#include "export/sales_report.h"

#include <cinttypes>
#include <cmath>

#include "export/row_values.h"
#include "export/value_format.h"

namespace {

const ReportColumn kColumns[] = {
    {"Дата продажи", 3000},   {"Наименование", 10000},  {"Кол-во", 2000},         {"№ продажи", 3000},
    {"Дата оплаты", 3000},    {"Сумма продажи", 4000},  {"Валюта продажи", 4000}, {"НДС продажи", 4000},
    {"СНО продажи", 4000},    {"Дата закупки", 4000},   {"Номер закупки", 4000},  {"Сумма закупки", 4000},
    {"Валюта закупки", 4000}, {"ID строки продажи", 5000},
};

// The sale lines of fully paid sale documents with the date of their latest
// live payment; the outer selection keeps the lines whose latest payment
// lies in the period. The same text runs on SQLite and on Firebird
// (dialect 1); the joins are written out so that both planners use the keys.
//
// The latest payments come from one grouped pass over the live payments,
// joined to their document. Do not move it back into the select list as a
// correlated subquery: SQLite merges the two selections and then runs that
// subquery once for each bound and once more for the column, three times
// per line. A document without live payments has no row in last_payments
// and drops out at the join, as it did at the bounds.
const char kQuery[] =
    "SELECT * FROM ("
    "SELECT waybill_items.id, waybills.waybill_date, goods.name AS good_name, waybills.waybill_number, "
    "last_payments.last_payment_date, "
    "waybill_items.price, waybill_items.quantity, waybill_items.discount, currencies.currency_code, "
    "waybill_items.vat, waybill_items.tax_mode, goods.decimal_places "
    "FROM waybill_items "
    "INNER JOIN waybills ON waybills.id=waybill_items.waybill_id "
    "INNER JOIN (SELECT payments.waybill_id, MAX(payments.payment_date) AS last_payment_date FROM payments "
    "WHERE payments.is_deleted=0 GROUP BY payments.waybill_id) last_payments "
    "ON last_payments.waybill_id=waybills.id "
    "INNER JOIN goods ON waybill_items.goods_id=goods.id "
    "LEFT OUTER JOIN currencies ON waybills.currency_id=currencies.id "
    "WHERE waybills.is_deleted=0 AND waybills.record_type IN (-1, -4) AND waybills.cost<=waybills.paid+0.005 "
    "AND waybill_items.is_deleted=0"
    ") sale_lines "
    "WHERE sale_lines.last_payment_date>=%" PRId64 " AND sale_lines.last_payment_date<=%" PRId64 " "
    "ORDER BY 1 DESC";

// The purchase lots a sale line was taken from: the purchase document of
// each linked purchase line. One parameter: the sale line's id.
const char kLinkage[] =
    "SELECT waybills.waybill_date, shipment_sales.quantity, shipment_sales.buy_price, "
    "currencies.currency_code, waybills.waybill_number "
    "FROM shipment_sales "
    "INNER JOIN waybill_items ON shipment_sales.buy_item_id=waybill_items.id "
    "INNER JOIN waybills ON waybill_items.waybill_id=waybills.id "
    "LEFT OUTER JOIN currencies ON waybills.currency_id=currencies.id "
    "WHERE shipment_sales.sell_item_id=? AND shipment_sales.is_production_sell=0 "
    "AND shipment_sales.is_production_buy=0";

// A quantity at or below this counts as none.
const double kNoQuantity = 0.001;

// The values of one sale line that every row of it repeats.
struct SaleLine {
  std::optional<int64_t> date;
  CString goodName;
  CString number;
  int64_t paymentDate;
  double price;
  CString currency;
  CString taxMode;
  int decimals;
  CString id;
  double unitDiscount;
  double unitVat;
};

// A new row with the sale's columns 0 to 8 for `quantity` of the line.
BOOL StartSaleRow(const SaleLine& line, double quantity, CReportSheet& sheet, CString& error) {
  return sheet.NextRow(error, "документ " + line.number) && sheet.SetDate(0, line.date, error) &&
         sheet.SetText(1, line.goodName, error) &&
         sheet.SetQuantity(2, line.decimals, quantity, error) && sheet.SetText(3, line.number, error) &&
         sheet.SetDate(4, line.paymentDate, error) &&
         sheet.SetMoney(5, (line.price - line.unitDiscount) * quantity, error) &&
         sheet.SetText(6, line.currency, error) && sheet.SetMoney(7, quantity * line.unitVat, error) &&
         sheet.SetText(8, line.taxMode, error);
}

}  // namespace

CSalesReport::CSalesReport() : CExportReport(kColumns, kQuery, "Продажи.xlsx") {}

CSalesReport::~CSalesReport() { ReleaseStatements(); }


BOOL CSalesReport::PrepareStatements(CAbstractDatabase& database, CString& error) {
  ReleaseStatements();
  if (!database.Prepare(kLinkage, error, &m_pLinkage)) {
    m_pLinkage = nullptr;
    return FALSE;
  }
  m_pDatabase = &database;
  return TRUE;
}

void CSalesReport::ReleaseStatements() {
  if (m_pLinkage) {
    m_pLinkage->Close();
    delete m_pLinkage;
    m_pLinkage = nullptr;
  }
  m_pDatabase = nullptr;
}

RowWriteResult CSalesReport::WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) {
  if (!m_pDatabase->ResetRecordset(m_pLinkage, error) || !m_pDatabase->BindInt(m_pLinkage, 0, row.GetInt(0), error) ||
      !m_pDatabase->ExecutePrepared(m_pLinkage, error))
    return RowWriteResult::LinkFailed;

  SaleLine line;
  line.date = ReadDate(row, "waybill_date");
  line.goodName = row.GetString("good_name");
  line.number = row.GetString("waybill_number");
  line.paymentDate = row.GetInt64("last_payment_date");
  line.currency = row.GetString("currency_code");
  line.taxMode = TaxModeName(row.GetInt("tax_mode"));
  line.decimals = row.GetInt("decimal_places");
  line.id = row.GetString("id");
  double quantity = 0, discount = 0, vat = 0;
  if (!ReadAmount(row, "price", &line.price, error) || !ReadQuantity(row, "quantity", &quantity, error) ||
      !ReadAmount(row, "discount", &discount, error) || !ReadAmount(row, "vat", &vat, error))
    return RowWriteResult::CellFailed;
  // Discount and VAT are amounts of the whole line, spread over its
  // quantity; a line without quantity keeps them whole.
  if (std::fabs(quantity) > kNoQuantity) {
    line.unitDiscount = discount / std::fabs(quantity);
    line.unitVat = vat / std::fabs(quantity);
  } else {
    line.unitDiscount = discount;
    line.unitVat = vat;
  }

  double rest = quantity;
  while (m_pLinkage->Fetch()) {
    double taken = 0, buyPrice = 0;
    if (!ReadQuantity(*m_pLinkage, "quantity", &taken, error) ||
        !ReadAmount(*m_pLinkage, "buy_price", &buyPrice, error) || !StartSaleRow(line, taken, sheet, error) ||
        !sheet.SetDate(9, ReadDate(*m_pLinkage, "waybill_date"), error) ||
        !sheet.SetText(10, m_pLinkage->GetString("waybill_number"), error) ||
        !sheet.SetMoney(11, buyPrice * taken, error) ||
        !sheet.SetText(12, m_pLinkage->GetString("currency_code"), error) || !sheet.SetText(13, line.id, error))
      return RowWriteResult::CellFailed;
    rest -= taken;
  }
  // Links that ended on a read error are not all the lots of the line.
  if (m_pLinkage->GetFetchError(error)) return RowWriteResult::LinkFailed;

  // The rest row leaves the purchase columns 9 to 12 empty.
  if (rest > kNoQuantity && (!StartSaleRow(line, rest, sheet, error) || !sheet.SetText(13, line.id, error)))
    return RowWriteResult::CellFailed;
  return RowWriteResult::Written;
}

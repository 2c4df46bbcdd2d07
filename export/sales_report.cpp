#include "export/sales_report.h"

#include <algorithm>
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

// The sale lines of the report: every live line of a fully paid, live sale
// document, with the date of the document's latest live payment. The main
// query and the linkage select the same lines from this text; each adds
// its own columns in front and keeps the lines whose latest payment lies
// in the period. The same text runs on SQLite and on Firebird (dialect 1);
// the joins are written out so that both planners use the keys.
//
// The latest payments come from one grouped pass over the live payments,
// joined to their document. Do not move it back into the select list as a
// correlated subquery: SQLite merges the two selections and then runs that
// subquery once for each bound and once more for the column, three times
// per line. A document without live payments has no row in last_payments
// and drops out at the join, as it did at the bounds.
#define SALE_LINES_FROM                                                                                            \
  "FROM waybill_items "                                                                                            \
  "INNER JOIN waybills ON waybills.id=waybill_items.waybill_id "                                                   \
  "INNER JOIN (SELECT payments.waybill_id, MAX(payments.payment_date) AS last_payment_date FROM payments "        \
  "WHERE payments.is_deleted=0 GROUP BY payments.waybill_id) last_payments "                                       \
  "ON last_payments.waybill_id=waybills.id "
#define SALE_LINES_WHERE                                                                                           \
  "WHERE waybills.is_deleted=0 AND waybills.record_type IN (-1, -4) AND waybills.cost<=waybills.paid+0.005 "      \
  "AND waybill_items.is_deleted=0"

// The main query: the sale lines with what their rows show, newest line
// (highest id) first.
//
// The good is joined as an outer join that the WHERE makes inner again (a
// line whose good is gone stays out). Firebird keeps the order of outer
// joins and sorts the inner part below them: it looks up the goods of the
// period's lines only, while the rows stream, instead of the good of every
// line before the join with the documents, and its sort records do not
// carry the good's name. SQLite still reaches the good by its key from
// each line of its one scan, now after the line's payments.
//
// The currency comes as the document's currency id; the row writer shows
// its code from the currencies read once per run (kCurrencies).
const char kQuery[] =
    "SELECT * FROM ("
    "SELECT waybill_items.id, waybills.waybill_date, goods.name AS good_name, waybills.waybill_number, "
    "last_payments.last_payment_date, "
    "waybill_items.price, waybill_items.quantity, waybill_items.discount, waybills.currency_id, "
    "waybill_items.vat, waybill_items.tax_mode, goods.decimal_places " SALE_LINES_FROM
    "LEFT OUTER JOIN goods ON waybill_items.goods_id=goods.id " SALE_LINES_WHERE
    " AND goods.id IS NOT NULL"
    ") sale_lines "
    "WHERE sale_lines.last_payment_date>=%" PRId64 " AND sale_lines.last_payment_date<=%" PRId64 " "
    "ORDER BY 1 DESC";

// The purchase lots of the period's sale lines, all in one statement: the
// links of each line with the purchase document of the linked purchase
// line. By sale line id descending, as the main query gives the lines, so
// that the row writer walks both together. Two parameters: the period's
// start and end, both inclusive. Only the link columns the shop program
// is known to have are read: a link has no id of its own here.
//
// The period's sale lines are taken once per id (DISTINCT): in a table
// without a key two lines can share an id, and each link of that id is
// then still one lot, which every line of the id gets (the row writer
// keeps the lots for the next line of the same id). Both planners make
// the distinct ids in one pass over the lines and read the links once
// (SQLite scans them against an automatic index of the ids and sorts the
// period's links; Firebird joins them by hash or by the link index),
// never once per line. The purchase line and document are joined as outer
// joins that the WHERE makes inner again, and the order comes from
// outside the selection: Firebird keeps the order of outer joins and
// sorts the links below them, on keys of the inner joins alone, so it
// sorts narrow rows and looks up the purchases of the period's links
// only, while the rows are read rather than before the first one. The
// order of the lots within a line (lot_order.h) is the row writer's, so
// that the sort needs no purchase.
const char kLinkage[] =
    "SELECT * FROM ("
    "SELECT shipment_sales.sell_item_id AS sale_line_id, purchase_lines.id AS purchase_line_id, purchases.waybill_date, "
    "shipment_sales.quantity, shipment_sales.buy_price, purchases.currency_id, purchases.waybill_number "
    "FROM shipment_sales "
    "INNER JOIN (SELECT DISTINCT waybill_items.id " SALE_LINES_FROM SALE_LINES_WHERE
    " AND last_payments.last_payment_date>=? AND last_payments.last_payment_date<=?"
    ") sale_lines ON shipment_sales.sell_item_id=sale_lines.id "
    "LEFT OUTER JOIN waybill_items purchase_lines ON shipment_sales.buy_item_id=purchase_lines.id "
    "LEFT OUTER JOIN waybills purchases ON purchase_lines.waybill_id=purchases.id "
    "WHERE purchase_lines.id IS NOT NULL AND purchases.id IS NOT NULL "
    "AND shipment_sales.is_production_sell=0 AND shipment_sales.is_production_buy=0"
    ") lots "
    "ORDER BY 1 DESC";

// The shop's currencies, read once per run: the code of each currency id
// the two statements give. Joined to every line and link instead, they
// were the server's most frequent lookup (on Firebird about 1.3 million
// index lookups in a full report, for a table of a few rows). A currency
// id that names no currency, or none at all, shows an empty code, as the
// outer join gave NULL.
const char kCurrencies[] = "SELECT currencies.id, currencies.currency_code FROM currencies";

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
  int64_t taxModeCode;
  CString taxMode;
  int64_t decimalsStored;
  int decimals;
  CString id;
  double unitDiscount;
  double unitVat;
};

// A new row with the sale's columns 0 to 8 for `quantity` of the line.
BOOL StartSaleRow(const SaleLine& line, double quantity, CReportSheet& sheet, CString& error) {
  return sheet.NextRow(error, "документ " + line.number) && sheet.SetDate(0, line.date, error) &&
         sheet.SetText(1, line.goodName, error) &&
         sheet.CheckWhole32(2, "число знаков после запятой", line.decimalsStored, error) &&
         sheet.SetQuantity(2, line.decimals, quantity, error) && sheet.SetText(3, line.number, error) &&
         sheet.SetDate(4, line.paymentDate, error) &&
         sheet.SetMoney(5, (line.price - line.unitDiscount) * quantity, error) &&
         sheet.SetText(6, line.currency, error) && sheet.SetMoney(7, quantity * line.unitVat, error) &&
         sheet.CheckWhole32(8, "код системы налогообложения", line.taxModeCode, error) &&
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
  if (!m_currencies.Prepare(database, kCurrencies, error)) {
    ReleaseStatements();
    return FALSE;
  }
  m_pDatabase = &database;
  return TRUE;
}

void CSalesReport::ReleaseStatements() {
  m_currencies.Release();
  if (m_pLinkage) {
    m_pLinkage->Close();
    delete m_pLinkage;
    m_pLinkage = nullptr;
  }
  m_pDatabase = nullptr;
  m_bLinkCurrent = FALSE;
  m_bLinksStarted = FALSE;
  m_bLineColumnsFound = FALSE;
  m_bLotsRead = FALSE;
}

BOOL CSalesReport::RunStatements(int64_t periodStart, int64_t periodEnd, CString& error) {
  m_bLinkCurrent = FALSE;
  if (!m_pDatabase->ResetRecordset(m_pLinkage, error) || !m_pDatabase->BindInt64(m_pLinkage, 0, periodStart, error) ||
      !m_pDatabase->BindInt64(m_pLinkage, 1, periodEnd, error) || !m_pDatabase->ExecutePrepared(m_pLinkage, error))
    return FALSE;
  m_bLinksStarted = FALSE;
  m_bLotsRead = FALSE;
  return TRUE;
}

BOOL CSalesReport::NextLink(CString& error) {
  const int64_t previous = m_nLinkLine;
  const BOOL hadLink = m_bLinkCurrent;
  m_bLinkCurrent = m_pLinkage->Fetch();
  // Links that ended on a read error are not all the lots of the period.
  if (!m_bLinkCurrent) return !m_pLinkage->GetFetchError(error);
  if (!hadLink && !m_bLinksStarted) {
    CAbstractRecordset& link = *m_pLinkage;
    m_link = {link.GetColumnIndex("sale_line_id"),  link.GetColumnIndex("purchase_line_id"),
              link.GetColumnIndex("waybill_date"),  link.GetColumnIndex("quantity"),
              link.GetColumnIndex("buy_price"),     link.GetColumnIndex("currency_id"),
              link.GetColumnIndex("waybill_number")};
  }
  m_nLinkLine = m_pLinkage->GetInt64(m_link.line);
  // The walk pairs the links with the lines by their order: a link out of
  // it would be given to no line, silently.
  if (hadLink && m_nLinkLine > previous) {
    error.Format("the links of sale line %" PRId64 " come after those of line %" PRId64, m_nLinkLine, previous);
    m_bLinkCurrent = FALSE;
    return FALSE;
  }
  return TRUE;
}

RowWriteResult CSalesReport::ReadLots(int64_t lineId, CString& error) {
  // A line of the same id as the one before has the same lots, which that
  // line took from the linkage.
  if (m_bLotsRead && m_nLotsLine == lineId) return RowWriteResult::Written;
  m_bLotsRead = FALSE;
  m_lots.clear();
  while (m_bLinkCurrent && m_nLinkLine == lineId) {
    m_lots.emplace_back();
    Lot& lot = m_lots.back();
    CAbstractRecordset& link = *m_pLinkage;
    if (!ReadQuantity(link, m_link.quantity, &lot.taken, error) ||
        !ReadAmount(link, m_link.buyPrice, &lot.buyPrice, error))
      return RowWriteResult::CellFailed;
    lot.order.date = ReadLotValue(link, m_link.date);
    lot.order.purchaseLine = link.GetInt64(m_link.purchaseLine);
    lot.order.quantity = ReadLotValue(link, m_link.quantity);
    lot.order.buyPrice = ReadLotValue(link, m_link.buyPrice);
    lot.date = ReadDate(link, m_link.date);
    lot.number = link.GetString(m_link.number);
    lot.currency = m_currencies.CodeOf(link, m_link.currency);
    if (!NextLink(error)) return RowWriteResult::LinkFailed;
  }
  std::sort(m_lots.begin(), m_lots.end(), [](const Lot& a, const Lot& b) { return LotBefore(a.order, b.order); });
  m_bLotsRead = TRUE;
  m_nLotsLine = lineId;
  return RowWriteResult::Written;
}

RowWriteResult CSalesReport::WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) {
  // Sale line ids are 64-bit: a line is paired with its own links only.
  const int64_t lineId = row.GetInt64(0);
  // The currencies and the first link are read with the first line, so
  // that a shop the main query cannot read says so first, as it would
  // without links.
  if (!m_bLinksStarted) {
    const BOOL read = m_currencies.Read(error) && NextLink(error);
    m_bLinksStarted = TRUE;
    if (!read) return RowWriteResult::LinkFailed;
  }
  if (!m_bLineColumnsFound) {
    m_line = {row.GetColumnIndex("id"),           row.GetColumnIndex("waybill_date"),
              row.GetColumnIndex("good_name"),    row.GetColumnIndex("waybill_number"),
              row.GetColumnIndex("last_payment_date"), row.GetColumnIndex("price"),
              row.GetColumnIndex("quantity"),     row.GetColumnIndex("discount"),
              row.GetColumnIndex("currency_id"), row.GetColumnIndex("vat"),
              row.GetColumnIndex("tax_mode"),     row.GetColumnIndex("decimal_places")};
    m_bLineColumnsFound = TRUE;
  }
  // Links of lines the main query did not give (none, as both select the
  // same lines) are passed over.
  while (m_bLinkCurrent && m_nLinkLine > lineId)
    if (!NextLink(error)) return RowWriteResult::LinkFailed;

  SaleLine line;
  line.date = ReadDate(row, m_line.date);
  line.goodName = row.GetString(m_line.goodName);
  line.number = row.GetString(m_line.number);
  line.paymentDate = row.GetInt64(m_line.paymentDate);
  line.currency = m_currencies.CodeOf(row, m_line.currency);
  // Both are 32-bit numbers, read whole so that a value past 32 bits is
  // refused in its cell rather than cut to another code or count.
  line.taxModeCode = row.GetInt64(m_line.taxMode);
  line.taxMode = TaxModeName(static_cast<int>(line.taxModeCode));
  line.decimalsStored = row.GetInt64(m_line.decimals);
  line.decimals = static_cast<int>(line.decimalsStored);
  line.id = ReadIdText(row, m_line.id);
  double quantity = 0, discount = 0, vat = 0;
  if (!ReadAmount(row, m_line.price, &line.price, error) || !ReadQuantity(row, m_line.quantity, &quantity, error) ||
      !ReadAmount(row, m_line.discount, &discount, error) || !ReadAmount(row, m_line.vat, &vat, error))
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

  const RowWriteResult lots = ReadLots(lineId, error);
  if (lots != RowWriteResult::Written) return lots;
  double rest = quantity;
  for (const Lot& lot : m_lots) {
    if (!StartSaleRow(line, lot.taken, sheet, error) || !sheet.SetDate(9, lot.date, error) ||
        !sheet.SetText(10, lot.number, error) || !sheet.SetMoney(11, lot.buyPrice * lot.taken, error) ||
        !sheet.SetText(12, lot.currency, error) || !sheet.SetText(13, line.id, error))
      return RowWriteResult::CellFailed;
    rest -= lot.taken;
  }

  // The rest row leaves the purchase columns 9 to 12 empty.
  if (rest > kNoQuantity && (!StartSaleRow(line, rest, sheet, error) || !sheet.SetText(13, line.id, error)))
    return RowWriteResult::CellFailed;
  return RowWriteResult::Written;
}

// Sales split over purchase lots ("Продажи.xlsx"): every line of a fully
// paid sale document whose latest live payment falls in the period. Each
// line gives one row per purchase lot its goods were taken from (the
// shipment links), with the sale amount and VAT in proportion to the
// quantity taken, and one rest row for a quantity that no lot covers.
// Rows come by descending line id; the links of a line oldest purchase
// first. The links of the whole period come from one statement beside the
// main query, in the same order of lines, and the rows are written as the
// two are walked together.
#pragma once

#include <optional>
#include <vector>

#include "export/currency_codes.h"
#include "export/export_report.h"
#include "export/lot_order.h"

class CSalesReport : public CExportReport {
 public:
  CSalesReport();
  ~CSalesReport() override;
  // Prepares the linkage statement, once per run.
  BOOL PrepareStatements(CAbstractDatabase& database, CString& error) override;
  void ReleaseStatements() override;
  // Runs it for the period.
  BOOL RunStatements(int64_t periodStart, int64_t periodEnd, CString& error) override;
  RowWriteResult WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) override;

 private:
  // Moves to the next link; FALSE with a text when it could not be read.
  BOOL NextLink(CString& error);

  // The columns of the main query and of the linkage, found by their
  // names on the first row of each: a lookup by name for each value read
  // cost more than the reading itself.
  struct LineColumns {
    int id, date, goodName, number, paymentDate, price, quantity, discount, currency, vat, taxMode, decimals;
  };
  struct LinkColumns {
    int line, purchaseLine, date, quantity, buyPrice, currency, number;
  };
  // One link of the line being written, read before its rows are, as the
  // lots of a line are put in order first.
  struct Lot {
    LotKey order;
    std::optional<int64_t> date;
    double taken = 0, buyPrice = 0;
    CString number, currency;
  };
  // The links of the current line in `m_lots`, oldest purchase first:
  // Written, or why not with a text.
  RowWriteResult ReadLots(int64_t lineId, CString& error);

  CAbstractDatabase* m_pDatabase = nullptr;
  BOOL m_bLineColumnsFound = FALSE;
  LineColumns m_line = {};
  LinkColumns m_link = {};
  CAbstractRecordset* m_pLinkage = nullptr;
  BOOL m_bLinksStarted = FALSE;  // the first link has been fetched
  BOOL m_bLinkCurrent = FALSE;   // the linkage stands on a link not yet written
  int64_t m_nLinkLine = 0;       // that link's sale line
  std::vector<Lot> m_lots;       // kept from line to line for its room
  BOOL m_bLotsRead = FALSE;      // `m_lots` are all the lots of line `m_nLotsLine`
  int64_t m_nLotsLine = 0;
  CCurrencyCodes m_currencies;    // prepared with the linkage, read with the first line
};

// Sales split over purchase lots ("Продажи.xlsx"): every line of a fully
// paid sale document whose latest live payment falls in the period. Each
// line gives one row per purchase lot its goods were taken from (the
// shipment links), with the sale amount and VAT in proportion to the
// quantity taken, and one rest row for a quantity that no lot covers.
// Rows come by descending line id; the links of a line in the order the
// database gives them.
#pragma once

#include "export/export_report.h"

class CSalesReport : public CExportReport {
 public:
  CSalesReport();
  ~CSalesReport() override;
  // Prepares the linkage statement, once per run.
  BOOL PrepareStatements(CAbstractDatabase& database, CString& error) override;
  void ReleaseStatements() override;
  RowWriteResult WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) override;

 private:
  CAbstractDatabase* m_pDatabase = nullptr;
  CAbstractRecordset* m_pLinkage = nullptr;
};

// Purchase payments: one row per payment made in the period for a purchase
// document, the latest payment first ("Закупки.xlsx").
#pragma once

#include "export/export_report.h"

class CPurchasePaymentsReport : public CExportReport {
 public:
  const ReportColumn* GetColumns(int* count) const override;
  const char* GetDefaultFileName() const override { return "Закупки.xlsx"; }
  CString BuildQuery(int64_t periodStart, int64_t periodEnd) const override;
  RowWriteResult WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) override;
};

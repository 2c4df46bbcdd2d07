// Other expenses: one row per expense of the shop in the period, the
// latest first ("Прочие расходы.xlsx").
#pragma once

#include "export/export_report.h"

class COtherExpensesReport : public CExportReport {
 public:
  const ReportColumn* GetColumns(int* count) const override;
  const char* GetDefaultFileName() const override { return "Прочие расходы.xlsx"; }
  CString BuildQuery(int64_t periodStart, int64_t periodEnd) const override;
  RowWriteResult WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) override;
};

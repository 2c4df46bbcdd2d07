// Other expenses: one row per expense of the shop in the period, the
// latest first ("Прочие расходы.xlsx").
#pragma once

#include "export/export_report.h"

class COtherExpensesReport : public CExportReport {
 public:
  COtherExpensesReport();
  RowWriteResult WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) override;
};

// Purchase payments: one row per payment made in the period for a purchase
// document, the latest payment first ("Закупки.xlsx").
#pragma once

#include "export/export_report.h"

class CPurchasePaymentsReport : public CExportReport {
 public:
  CPurchasePaymentsReport();
  RowWriteResult WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) override;
};

/*
 * Finds a report's table row by exact, case-sensitive name. Each row holds a pointer to a dialog
 * member function and an instance of FileNameOf, so the file name is asked of a report object when
 * needed.
 */
#include "app/export_reports.h"

#include "app/brevan_dlg.h"
#include "export/other_expenses_report.h"
#include "export/purchase_payments_report.h"
#include "export/sales_report.h"

namespace {

// The name lives in the report's own tables, which outlive the object.
template <class Report>
const char* FileNameOf() {
  Report report;
  return report.GetDefaultFileName();
}

}  // namespace

const ExportReportEntry kExportReports[3] = {
    {"purchases", "оплата закупок", &CBrevanDlg::OnExportPurchasePayments, &FileNameOf<CPurchasePaymentsReport>},
    {"sales", "продажи, разнесённые по партиям закупки", &CBrevanDlg::OnExportSales, &FileNameOf<CSalesReport>},
    {"expenses", "прочие расходы", &CBrevanDlg::OnExportOtherExpenses, &FileNameOf<COtherExpensesReport>},
};

const ExportReportEntry* FindExportReport(const std::string& name) {
  // Iterating by reference matters: the returned address is that of the table's row, not of a loop
  // copy.
  for (const ExportReportEntry& report : kExportReports)
    if (name == report.name) return &report;
  return nullptr;
}

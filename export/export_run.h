// The export run that the three export buttons share: open the shop
// database, start a hidden Excel, write the header, query the period of the
// dialog's two pickers, write the rows, close the database, ask for a file
// name, save, open the saved file. Everything the run shows goes through
// the platform calls (wait cursor, message box, save dialog, opening the
// file) and the desktop's progress notice, so the dialog, the command line
// and the tests run the very same steps.
//
// Order of release on every way out: the report's statements, the result
// set, the database, the wait cursor; then the message or the save dialog;
// then the workbook; Excel last.
//
// Rows go from the result set to the cells as they come: the run keeps
// none. Copies are held below it, a bounded few: a Firebird result set
// holds up to 4 x 256 rows read ahead of the run (db/firebird_read_ahead.h),
// and the workbook writer the rows not yet written out.
#pragma once

#include "export/export_report.h"
#include "export/shop_database_source.h"
#include "platform/ui/afxwin.h"

enum class ExportOutcome {
  Saved,      // the workbook is at `path`
  Failed,     // a message said why
  NoData,     // the period gave no row
  Cancelled,  // the save dialog or the progress notice was cancelled
};

struct ExportResult {
  ExportOutcome outcome = ExportOutcome::Failed;
  CString path;  // the saved file (Saved only)
  int rows = 0;  // data rows written, the header not counted
};

ExportResult RunExport(CExportReport& report, CShopDatabaseSource& source, CWnd& dialog,
                       const CDateTimeCtrl& startPicker, const CDateTimeCtrl& endPicker);

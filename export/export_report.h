// What one report adds to the export run: its columns, its query, how a
// result row becomes sheet rows, and the name its file is offered under.
#pragma once

#include <cstdint>

#include "db/abstract_database.h"
#include "export/report_sheet.h"

// A column of the report's header. Width in the unit of
// CExcel::SetColumnWidth; 0 keeps the sheet's default width.
struct ReportColumn {
  const char* title;
  int width;
};

enum class RowWriteResult {
  Written,
  LinkFailed,  // the report's own statement could not be run for the row
  CellFailed,  // a cell could not be written
};

class CExportReport {
 public:
  virtual ~CExportReport() = default;

  virtual const ReportColumn* GetColumns(int* count) const = 0;
  virtual const char* GetDefaultFileName() const = 0;
  // The main query for the period, both bounds inclusive.
  virtual CString BuildQuery(int64_t periodStart, int64_t periodEnd) const = 0;

  // Statements of the report's own, prepared once per run before the main
  // query; FALSE with the database's message.
  virtual BOOL PrepareStatements(CAbstractDatabase& database, CString& error) {
    (void)database;
    (void)error;
    return TRUE;
  }
  // Closes and frees them; harmless when there are none.
  virtual void ReleaseStatements() {}

  // Writes the sheet rows of the current result row; the error text says
  // what failed.
  virtual RowWriteResult WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) = 0;
};

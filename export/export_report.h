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
  LinkFailed,  // the report's own statement could not be run or read for the row
  CellFailed,  // a cell could not be written
};

class CExportReport {
 public:
  // `queryTemplate` holds two PRId64 conversions: the period's start, then
  // its end. The tables live as long as the report.
  template <int N>
  CExportReport(const ReportColumn (&columns)[N], const char* queryTemplate, const char* defaultFileName)
      : m_pColumns(columns), m_nColumns(N), m_pszQuery(queryTemplate), m_pszFileName(defaultFileName) {}
  virtual ~CExportReport() = default;
  CExportReport(const CExportReport&) = delete;
  CExportReport& operator=(const CExportReport&) = delete;

  const ReportColumn* GetColumns(int* count) const {
    *count = m_nColumns;
    return m_pColumns;
  }
  const char* GetDefaultFileName() const { return m_pszFileName; }
  // The main query for the period, both bounds inclusive.
  CString BuildQuery(int64_t periodStart, int64_t periodEnd) const;

  // Statements of the report's own, prepared once per run before the main
  // query; FALSE with the database's message.
  virtual BOOL PrepareStatements(CAbstractDatabase& database, CString& error) {
    (void)database;
    (void)error;
    return TRUE;
  }
  // Runs them for the period, once, before the main query is opened;
  // FALSE with the database's message.
  virtual BOOL RunStatements(int64_t periodStart, int64_t periodEnd, CString& error) {
    (void)periodStart;
    (void)periodEnd;
    (void)error;
    return TRUE;
  }
  // Closes and frees them; harmless when there are none.
  virtual void ReleaseStatements() {}

  // Writes the sheet rows of the current result row; the error text says
  // what failed.
  virtual RowWriteResult WriteRows(CAbstractRecordset& row, CReportSheet& sheet, CString& error) = 0;

 private:
  const ReportColumn* m_pColumns;
  int m_nColumns;
  const char* m_pszQuery;
  const char* m_pszFileName;
};

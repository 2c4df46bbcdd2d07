// The reports `brevan export` makes: the name the command line gives each,
// what it holds (for the help), the main dialog's button handler that makes
// it, and the name of its file, which the report object itself gives.
#pragma once

#include <string>

class CBrevanDlg;

struct ExportReportEntry {
  const char* name;         // purchases, sales, expenses
  const char* description;  // for the help, in Russian
  void (CBrevanDlg::*handler)();
  const char* (*fileName)();  // the report's own GetDefaultFileName
};

// Every report, in the help's order.
extern const ExportReportEntry kExportReports[3];

// The report of that name; null for another name.
const ExportReportEntry* FindExportReport(const std::string& name);

// Report-like rows for the benchmark: 14 columns of dates, document numbers
// with leading zeros, Cyrillic names, codes and amounts, each given as the
// text an export writes and as the typed value a direct writer would store.
#pragma once

#include <string>

const int kReportColumns = 14;

enum class ReportCellType { Text, Number, Date };

struct ReportCell {
  ReportCellType type = ReportCellType::Text;
  std::string text;   // what the export passes to SetCellText
  double number = 0;  // Number
  int decimals = 0;   // Number
  int year = 0, month = 0, day = 0;  // Date
};

struct ReportRow {
  ReportCell cells[kReportColumns];
};

extern const char* const kReportHeader[kReportColumns];
extern const int kReportWidths[kReportColumns];  // in the exports' width units

// Fills the cells of data row `row` (1-based, as in the worksheet); the same
// row number always gives the same texts.
void MakeReportRow(int row, ReportRow* out);

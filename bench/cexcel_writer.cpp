// The report written as an export writes it: through CExcel, two automation
// calls per cell, into the spreadsheet server.
//
//   bench_cexcel_writer OUTPUT.xlsx [DATA_ROWS]
#include <cstdio>
#include <cstdlib>

#include "bench/report_rows.h"
#include "excel/excel.h"
#include "platform/spreadsheet/spreadsheet_server.h"

namespace {

int Fail(const CString& error) {
  std::fprintf(stderr, "%s\n", error.GetString());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.xlsx [DATA_ROWS]\n", argv[0]);
    return 2;
  }
  // The default plus the header row makes 1048576 rows, the most an xlsx worksheet holds. An
  // argument that is not a number becomes 0, which leaves a header and no data.
  int rows = argc > 2 ? std::atoi(argv[2]) : 1048575;
  RegisterSpreadsheetServer();
  CExcel excel;
  CString error;
  if (!excel.StartExcel(error) || !excel.NewWorkbook(error)) return Fail(error);
  for (int column = 0; column < kReportColumns; ++column)
    if (!excel.SetCellText(column, 0, kReportHeader[column], error)) return Fail(error);
  if (!excel.FormatHeaderRow(kReportColumns - 1, error)) return Fail(error);
  for (int column = 0; column < kReportColumns; ++column)
    if (!excel.SetColumnWidth(column, kReportWidths[column], error)) return Fail(error);

  ReportRow row;
  CString text;
  // Sheet row 0 holds the header, so the 1-based data row number serves directly as the zero-based
  // sheet row.
  for (int r = 1; r <= rows; ++r) {
    MakeReportRow(r, &row);
    for (int column = 0; column < kReportColumns; ++column) {
      // Just the text of a cell is passed on, for numbers and dates as well; the typed fields go
      // unused here.
      text = row.cells[column].text.c_str();
      if (!excel.SetCellText(column, r, text, error)) return Fail(error);
    }
  }
  if (!excel.SaveAs(argv[1], error)) return Fail(error);
  if (!excel.CloseWorkbook(error)) return Fail(error);
  return 0;
}

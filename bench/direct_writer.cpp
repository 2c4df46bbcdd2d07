// The peer of the benchmark: the same report written with libxlsxwriter
// directly, each cell stored as its typed value.
//
//   bench_direct_writer OUTPUT.xlsx [DATA_ROWS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include <xlsxwriter.h>

#include "bench/report_rows.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.xlsx [DATA_ROWS]\n", argv[0]);
    return 2;
  }
  int rows = argc > 2 ? std::atoi(argv[2]) : 1048575;
  lxw_workbook* workbook = workbook_new(argv[1]);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* header = workbook_add_format(workbook);
  format_set_font_name(header, "Calibri");
  format_set_bold(header);
  format_set_font_color(header, 0x0000C8);
  format_set_font_size(header, 12);
  // Formats belong to the workbook, which frees them on close, so each is made once here and
  // shared by the cells.
  lxw_format* date = workbook_add_format(workbook);
  format_set_num_format(date, "dd.mm.yyyy");
  lxw_format* whole = workbook_add_format(workbook);
  format_set_num_format(whole, "0");
  lxw_format* cents = workbook_add_format(workbook);
  format_set_num_format(cents, "0.00");

  for (int column = 0; column < kReportColumns; ++column) {
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), kReportHeader[column], header);
    // Converts the width units to whole characters, dropping the fraction: 3000 * 0.3175 / 72 =
    // 13.2 gives 13, and 10000 gives 44.
    worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                         static_cast<int>(kReportWidths[column] * 0.3175 / 72), nullptr);
  }
  ReportRow row;
  for (int r = 1; r <= rows; ++r) {
    MakeReportRow(r, &row);
    for (int column = 0; column < kReportColumns; ++column) {
      const ReportCell& cell = row.cells[column];
      lxw_col_t col = static_cast<lxw_col_t>(column);
      lxw_error error;
      if (cell.type == ReportCellType::Number) {
        // Any nonzero decimals selects two places, as NumberCell does for the text.
        error = worksheet_write_number(sheet, static_cast<lxw_row_t>(r), col, cell.number,
                                       cell.decimals ? cents : whole);
      } else if (cell.type == ReportCellType::Date) {
        // The last three fields are the time of day. A date is stored as a serial number, so
        // without the date format the cell would show a plain number.
        lxw_datetime d = {cell.year, cell.month, cell.day, 0, 0, 0};
        error = worksheet_write_datetime(sheet, static_cast<lxw_row_t>(r), col, &d, date);
      } else {
        error = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), col, cell.text.c_str(), nullptr);
      }
      if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "row %d column %d: %s\n", r, column, lxw_strerror(error));
        return 1;
      }
    }
  }
  // The library assembles the file on close, so a path or disk error surfaces here and not at
  // workbook_new. The call also frees the workbook with its sheet and formats, which must not be
  // used afterwards.
  lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    std::fprintf(stderr, "workbook_close: %s\n", lxw_strerror(error));
    return 1;
  }
  return 0;
}

// The data rows of a report as the run writes them: rows one after the
// other below the header, each cell a text. The row counter is the row
// index of the last row started, so the n-th data row is sheet row n + 1.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "excel/excel.h"
#include "platform/win32/cstring.h"

class CReportSheet {
 public:
  // The last row index of a sheet (1,048,576 rows, the header in row 0).
  static const int kLastRow = 1048575;

  explicit CReportSheet(CExcel& excel) : m_excel(excel) {}

  // The report's column titles, in column order, for the messages.
  void AddColumnTitle(const char* title) { m_titles.push_back(title); }

  // Starts the next data row; FALSE when the sheet has no row left for it.
  // `document` names the shop's document the row comes from ("документ
  // П-1"), for the message of a cell that cannot be written.
  BOOL NextRow(CString& error, const CString& document = CString());
  // Every cell that cannot be written gives its reason followed by the
  // cell, its column's title and the row's document, so that the bad row
  // can be found: "... (ячейка C2, столбец «Поставщик», документ П-1)".
  // A text longer than a cell holds: the writer's text.
  BOOL SetText(int column, const CString& text, CString& error);
  // FormatMoney and FormatQuantity of a value. An infinite value or NaN
  // (an overflowing stored amount, or inf - inf in a sale's sums) is no
  // figure: FALSE with a text that names it, never "inf" in the cell.
  BOOL SetMoney(int column, double value, CString& error);
  BOOL SetQuantity(int column, int decimals, double value, CString& error);
  // FormatDate of a stored date; a date the local-time conversion refuses
  // gives FALSE with a text that names the stored value. The rows hold
  // dates as 32-bit values: the row writers read the whole stored value
  // (GetInt64) so that a date past 2038 is refused here rather than cut to
  // its low 32 bits, which can be another, valid date. No date (NULL in
  // the database) leaves the cell empty.
  BOOL SetDate(int column, std::optional<int64_t> storedDate, CString& error);

  // A small whole number of the row (a taxation code, a count of
  // decimals), read through 64 bits: FALSE with a text that names it and
  // the cell of `column` when it does not fit the 32 bits it is kept in,
  // where a cut to its low bits could give another, valid number.
  BOOL CheckWhole32(int column, const char* what, int64_t value, CString& error) const;

  int GetRowCount() const { return m_nRow; }

 private:
  // Adds the cell's place to `error`; FALSE.
  BOOL CellFailed(int column, CString& error) const;

  CExcel& m_excel;
  int m_nRow = 0;
  std::vector<CString> m_titles;
  CString m_document;
  // The last date written in each of the first columns and its text: the
  // rows of a sale line, and the lines of a document, repeat their dates,
  // and a date's text costs a local-time conversion.
  struct DateText {
    bool known = false;
    int64_t stored = 0;
    CString text;
  };
  DateText m_dates[16];
};

/*
 * Writes report rows into the Excel sheet cell by cell, as texts. NextRow moves the row counter
 * and keeps the document's label; the setters then write into that row, so a setter called before
 * the first NextRow would hit the header in row 0. Money, quantities and dates are checked and
 * formatted first, then go through SetText. A failure leaves its reason in `error`, and CellFailed
 * adds the place.
 */
#include "export/report_sheet.h"

#include <cinttypes>
#include <cmath>

#include "export/value_format.h"
#include "platform/win32/comerror.h"

namespace {

// FALSE with the reason when the value is not a finite number.
BOOL CheckFinite(const char* what, double value, CString& error) {
  if (std::isfinite(value)) return TRUE;
  error.Format("%s %s не является конечным числом", what, std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf");
  return FALSE;
}

}  // namespace

BOOL CReportSheet::NextRow(CString& error, const CString& document) {
  m_document = document;
  // Checked before the row is started: a report longer than the sheet is
  // refused whole, never saved cut at the last row.
  if (m_nRow >= kLastRow) {
    error = "в листе Excel не может быть больше 1048576 строк";
    return FALSE;
  }
  // The first call gives index 1, which Excel shows as row 2; index 1048575 is the last one given.
  ++m_nRow;
  return TRUE;
}

// Appends to `error`, so the reason has to be there already. It returns FALSE in every case, which
// lets callers return its result directly.
BOOL CReportSheet::CellFailed(int column, CString& error) const {
  error += " (ячейка " + CExcel::CellName(column, m_nRow);
  if (column >= 0 && column < static_cast<int>(m_titles.size()))
    error += ", столбец «" + m_titles[static_cast<size_t>(column)] + "»";
  if (!m_document.IsEmpty()) error += ", " + m_document;
  error += ")";
  return FALSE;
}

BOOL CReportSheet::CheckWhole32(int column, const char* what, int64_t value, CString& error) const {
  // 4294967297, for example, would become 1 if cut to its low 32 bits.
  if (value >= INT32_MIN && value <= INT32_MAX) return TRUE;
  error.Format("%s %" PRId64 " в базе данных не помещается в 32-битное целое", what, value);
  return CellFailed(column, error);
}

BOOL CReportSheet::SetText(int column, const CString& text, CString& error) {
  if (m_excel.SetCellText(column, m_nRow, text, error)) return TRUE;
  return CellFailed(column, error);
}

BOOL CReportSheet::SetMoney(int column, double value, CString& error) {
  if (!CheckFinite("сумма", value, error)) return CellFailed(column, error);
  // SetText adds the cell's place itself when it fails; calling CellFailed here too would name the
  // cell twice.
  return SetText(column, FormatMoney(value), error);
}

BOOL CReportSheet::SetQuantity(int column, int decimals, double value, CString& error) {
  if (!CheckFinite("количество", value, error)) return CellFailed(column, error);
  return SetText(column, FormatQuantity(decimals, value), error);
}

BOOL CReportSheet::SetDate(int column, std::optional<int64_t> stored, CString& error) {
  if (!stored) return SetText(column, CString(), error);
  const int64_t storedDate = *stored;
  // Columns 0 to 15 have a slot; a date in any other column is converted each time.
  DateText* last = column >= 0 && column < static_cast<int>(sizeof m_dates / sizeof *m_dates) ? &m_dates[column]
                                                                                           : nullptr;
  // `known` is needed because 0 is a real stored date, 01.01.1970 UTC, and also the slot's initial
  // value.
  if (last && last->known && last->stored == storedDate) return SetText(column, last->text, error);
  CString text;
  // The range is tested before the cast to int below: 2147483648 is refused here, not wrapped to a
  // negative date.
  bool converted = storedDate >= INT32_MIN && storedDate <= INT32_MAX;
  if (converted) {
    try {
      text = FormatDate(static_cast<int>(storedDate));
    } catch (const _com_error&) {
      converted = false;
    }
  }
  if (!converted) {
    error.Format("дата %" PRId64 " (секунд от 01.01.1970 UTC) в базе данных не переводится в местную дату",
                 storedDate);
    return CellFailed(column, error);
  }
  // Reached only after a successful conversion, so a refused date never enters the slot.
  if (last) {
    last->known = true;
    last->stored = storedDate;
    last->text = text;
  }
  return SetText(column, text, error);
}

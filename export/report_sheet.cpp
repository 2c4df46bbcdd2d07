#include "export/report_sheet.h"

#include "export/value_format.h"
#include "platform/win32/comerror.h"

BOOL CReportSheet::NextRow(CString& error) {
  // Checked before the row is started: a report longer than the sheet is
  // refused whole, never saved cut at the last row.
  if (m_nRow >= kLastRow) {
    error = "в листе Excel не может быть больше 1048576 строк";
    return FALSE;
  }
  ++m_nRow;
  return TRUE;
}

BOOL CReportSheet::SetText(int column, const CString& text, CString& error) {
  return m_excel.SetCellText(column, m_nRow, text, error);
}

BOOL CReportSheet::SetDate(int column, int storedDate, CString& error) {
  CString text;
  try {
    text = FormatDate(storedDate);
  } catch (const _com_error&) {
    error.Format("дата %d (секунд от 01.01.1970 UTC) в базе данных не переводится в местную дату", storedDate);
    return FALSE;
  }
  return SetText(column, text, error);
}

#include "export/export_run.h"

#include <cinttypes>
#include <cstdint>

#include "excel/excel.h"
#include "export/replaced_file.h"
#include "export/system_error_note.h"
#include "platform/ui/desktop.h"
#include "platform/win32/comerror.h"
#include "support/day_bounds.h"

namespace {

const char kFileFilter[] = "Файлы Excel (*.xlsx)|*.xlsx|Все файлы (*.*)|*.*||";
const char kNoData[] = "В указанный период в вашей базе данных не было информации для выгрузки в Excel";
const char kLinkFailed[] = "Не удалось запросить данные о привязке продаж к закупкам из базы данных: ";
// How often the run tells the desktop how far it is.
const int kProgressEvery = 64;

// The prefix names the failed step, the error the reason; a failure whose
// code (`code`, carried beside the text) is a system error gets the code's
// description and `path`, the file concerned.
void ShowRunMessage(const char* prefix, const CString& error, HRESULT code = S_OK, const CString& path = CString()) {
  AfxMessageBox(WithSystemErrorNote(CString(prefix) + error, code, path), 0);
}

// The header row: the titles, the header font from A1 to the last title and
// the listed widths. The look is not essential: a font or width that cannot
// be set leaves the default.
BOOL WriteHeader(CExcel& excel, const CExportReport& report, CString& error) {
  int count = 0;
  const ReportColumn* columns = report.GetColumns(&count);
  for (int column = 0; column < count; ++column) {
    BOOL written = column == 0 ? excel.SetRangeText(CExcel::CellName(0, 0), columns[0].title, error)
                               : excel.SetCellText(column, 0, columns[column].title, error);
    if (!written) return FALSE;
  }
  CString ignored;
  excel.FormatHeaderRow(count - 1, ignored);
  for (int column = 0; column < count; ++column)
    if (columns[column].width > 0) excel.SetColumnWidth(column, columns[column].width, ignored);
  return TRUE;
}

// The period of the two pickers: local 00:00:00 of the first day to local
// 23:59:59 of the last, both inclusive. FALSE when a day cannot be
// converted in the local zone.
BOOL ReadPeriod(const CDateTimeCtrl& startPicker, const CDateTimeCtrl& endPicker, int64_t* start, int64_t* end,
                CString& error) {
  CTime from(0), to(0);
  startPicker.GetTime(from);
  endPicker.GetTime(to);
  try {
    *start = StartOfDay(from.GetTime());
    *end = EndOfDay(to.GetTime());
  } catch (const _com_error&) {
    error = "границы периода нельзя перевести в местное время";
    return FALSE;
  }
  return TRUE;
}

const char kReadFailed[] = "Не удалось прочитать данные из базы данных: ";

// A read that failed, or ended, on a database that the shop program
// changed under it is told as that change: what was read may mix two
// states of the shop, and its own failure may be no more than that. The
// prefix to show with `error`.
const char* ReadMessagePrefix(CAbstractDatabase& database, const char* prefix, CString& error) {
  CString changed;
  if (database.ConfirmOneState(changed)) return prefix;
  error = changed;
  return kReadFailed;
}

// Everything the run holds while the rows are read, released in one order
// on every way out.
class CRunResources {
 public:
  CRunResources(CExportReport& report, CShopDatabaseSource& source, CWnd& dialog)
      : m_report(report), m_source(source), m_dialog(dialog) {}

  void SetResultSet(CAbstractRecordset* resultSet) { m_pResultSet = resultSet; }

  // Statements, result set, database, wait cursor.
  void Release() {
    m_report.ReleaseStatements();
    if (m_pResultSet) {
      m_pResultSet->Close();
      delete m_pResultSet;
      m_pResultSet = nullptr;
    }
    m_source.CloseShopDatabase();
    m_dialog.EndWaitCursor();
  }

 private:
  CExportReport& m_report;
  CShopDatabaseSource& m_source;
  CWnd& m_dialog;
  CAbstractRecordset* m_pResultSet = nullptr;
};

}  // namespace

ExportResult RunExport(CExportReport& report, CShopDatabaseSource& source, CWnd& dialog,
                       const CDateTimeCtrl& startPicker, const CDateTimeCtrl& endPicker) {
  ExportResult result;
  CString error;

  dialog.BeginWaitCursor();
  if (!source.OpenShopDatabase(error)) {
    dialog.EndWaitCursor();
    ShowRunMessage("Не удалось подключиться к базе данных: ", error);
    return result;
  }
  CRunResources held(report, source, dialog);

  CExcel excel;
  if (!excel.StartExcel(error)) {
    held.Release();
    ShowRunMessage("Не удалось подключиться к программе Excel: ", error, excel.GetFailureCode());
    return result;
  }
  if (!excel.NewWorkbook(error)) {
    held.Release();
    ShowRunMessage("Не удалось создать новую рабочую книгу Excel: ", error, excel.GetFailureCode());
    excel.CloseWorkbook(error);
    return result;
  }
  if (!WriteHeader(excel, report, error)) {
    held.Release();
    ShowRunMessage("Не удалось создать заголовок таблицы в Excel: ", error, excel.GetFailureCode());
    excel.CloseWorkbook(error);
    return result;
  }

  CAbstractDatabase& database = *source.GetShopDatabase();
  if (!report.PrepareStatements(database, error)) {
    held.Release();
    ShowRunMessage("Не удалось подготовить запрос к базе данных: ", error);
    excel.CloseWorkbook(error);
    return result;
  }

  int64_t periodStart = 0, periodEnd = 0;
  if (!ReadPeriod(startPicker, endPicker, &periodStart, &periodEnd, error)) {
    held.Release();
    ShowRunMessage("Не удалось выполнить запрос в базе данных: ", error);
    excel.CloseWorkbook(error);
    return result;
  }
  // The report's own statements run before the main query, so that their
  // work (a Firebird server sorts a whole statement when it is run) is
  // done before the rows start: from then on the server answers row by
  // row.
  if (!report.RunStatements(periodStart, periodEnd, error)) {
    const char* prefix = ReadMessagePrefix(database, kLinkFailed, error);
    held.Release();
    ShowRunMessage(prefix, error);
    excel.CloseWorkbook(error);
    return result;
  }
  CAbstractRecordset* resultSet = nullptr;
  if (!database.OpenRecordset(report.BuildQuery(periodStart, periodEnd), error, &resultSet)) {
    const char* prefix = ReadMessagePrefix(database, "Не удалось выполнить запрос в базе данных: ", error);
    held.Release();
    ShowRunMessage(prefix, error);
    excel.CloseWorkbook(error);
    return result;
  }
  held.SetResultSet(resultSet);

  Desktop& desktop = GetDesktop();
  CReportSheet sheet(excel);
  int columnCount = 0;
  const ReportColumn* columns = report.GetColumns(&columnCount);
  for (int column = 0; column < columnCount; ++column) sheet.AddColumnTitle(columns[column].title);
  int reported = 0;
  while (resultSet->Fetch()) {
    RowWriteResult written = report.WriteRows(*resultSet, sheet, error);
    if (written != RowWriteResult::Written) {
      const char* prefix = ReadMessagePrefix(
          database, written == RowWriteResult::LinkFailed ? kLinkFailed : "Не удалось записать данные в таблицу Excel: ",
          error);
      held.Release();
      desktop.EndProgress();
      // A cell the sheet refused itself, or a link that cannot be read,
      // left the last cell written: its code is S_OK.
      ShowRunMessage(prefix, error, prefix == kReadFailed ? S_OK : excel.GetFailureCode());
      excel.CloseWorkbook(error);
      return result;
    }
    if (sheet.GetRowCount() - reported >= kProgressEvery) {
      reported = sheet.GetRowCount();
      if (!desktop.ReportProgress(reported)) {
        held.Release();
        desktop.EndProgress();
        excel.CloseWorkbook(error);
        result.outcome = ExportOutcome::Cancelled;
        return result;
      }
    }
  }
  if (reported > 0) desktop.ReportProgress(sheet.GetRowCount());
  desktop.EndProgress();
  // Rows that ended on a read error are not the whole period: nothing is
  // saved rather than a short report.
  // Nor is a report whose rows may mix two states of the shop.
  CString readError;
  if (resultSet->GetFetchError(readError) || !database.ConfirmOneState(readError)) {
    ReadMessagePrefix(database, kReadFailed, readError);
    held.Release();
    ShowRunMessage(kReadFailed, readError);
    excel.CloseWorkbook(error);
    return result;
  }
  held.Release();
  result.rows = sheet.GetRowCount();

  if (result.rows == 0) {
    AfxMessageBox(kNoData, 0);
    excel.CloseWorkbook(error);
    result.outcome = ExportOutcome::NoData;
    return result;
  }

  CFileDialog fileDialog(FALSE, "XLSX", report.GetDefaultFileName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         kFileFilter);
  if (fileDialog.DoModal() != IDOK) {
    excel.CloseWorkbook(error);
    result.outcome = ExportOutcome::Cancelled;
    return result;
  }
  CString path = fileDialog.GetPathName();
  // Nothing is removed first: the save puts the new file in the older
  // one's place in one step.
  ExistingFile existing = ExistingFile::Refuse;
  BOOL saved = MayReplaceFile(path, &existing, error);
  HRESULT code = S_OK;
  if (saved && !excel.SaveAs(path, error, existing)) {
    saved = FALSE;
    code = excel.GetFailureCode();
  }
  CString closeError;
  excel.CloseWorkbook(closeError);
  if (!saved) {
    ShowRunMessage("Не удалось сохранить файл Excel: ", error, code, path);
    return result;
  }
  result.outcome = ExportOutcome::Saved;
  result.path = path;
  // Saved is saved: a file that cannot be opened is told, not a failure.
  if (reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, nullptr, path, nullptr, nullptr, SW_SHOW)) <= 32) {
    AfxMessageBox(CString("Файл «") + path + "» сохранён, но открыть его не удалось: " + ShellExecuteFailure().c_str(),
                  0);
  }
  return result;
}

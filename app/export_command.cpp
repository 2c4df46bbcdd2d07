#include "app/export_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/brevan_dlg.h"
#include "app/export_options.h"
#include "app/export_output.h"
#include "app/export_period.h"
#include "app/export_reports.h"
#include "app/export_usage.h"
#include "app/export_watchdog.h"
#include "app/resource.h"
#include "app/unnamed_shop_folder.h"
#include "excel/excel.h"
#include "export/replaced_file.h"
#include "platform/ui/console_desktop.h"
#include "platform/win32/files.h"
#include "platform/win32/time_zone.h"

namespace {

// The console desktop of the command: the save dialog answers with the
// output path, an existing file is replaced only when asked, the saved file
// is opened only with --open, and a signal cancels the run at its next
// progress notice.
class CommandDesktop : public ConsoleDesktop {
 public:
  explicit CommandDesktop(bool open) : m_open(open) {}

  // The command tells a file it could not open itself, in one line: the
  // saved file stays, and the exit status says it was saved.
  bool OpenDocument(const std::string& target, std::string* why) override {
    if (m_open && !ConsoleDesktop::OpenDocument(target, why))
      std::fprintf(stderr, "brevan export: файл сохранён, но открыть его не удалось: %s\n", why->c_str());
    return true;
  }
  bool AskSavePath(HWND owner, const SaveFileRequest& request, std::string* path) override {
    if (ExportWatchdog::Signal()) return false;
    return ConsoleDesktop::AskSavePath(owner, request, path);
  }
  bool ReportProgress(long rowsWritten) override {
    if (ExportWatchdog::Signal()) return false;
    return ConsoleDesktop::ReportProgress(rowsWritten);
  }

 private:
  bool m_open;
};

int BadCommandLine(const std::string& message) {
  std::fprintf(stderr, "brevan export: %s\nСправка: brevan export --help\n", message.c_str());
  return 2;
}

// "строка", "строки" or "строк", as the Russian number takes it.
const char* RowsWord(int n) {
  int lastTwo = n % 100, last = n % 10;
  if (last == 1 && lastTwo != 11) return "строка";
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return "строки";
  return "строк";
}

// The result line. The workbook is saved whatever becomes of the line, so a
// line that cannot be written is said on stderr, with where the file is.
int ReportSaved(const ExportResult& result, const CalendarDay& first, const CalendarDay& last) {
  int printed = std::printf("%s: %d %s за %s–%s\n", result.path.GetString(), result.rows, RowsWord(result.rows),
                            DayText(first).c_str(), DayText(last).c_str());
  if (printed >= 0 && std::fflush(stdout) == 0) return 0;
  int err = errno;
  std::fprintf(stderr, "brevan export: строку итога не удалось вывести (%s), отчёт сохранён: %s\n",
               std::strerror(err), result.path.GetString());
  return 1;
}

int RunCommand(int argc, char** argv);

}  // namespace

int RunExportCommand(int argc, char** argv) {
  // Memory that cannot be had anywhere in the run ends it with a message;
  // the output path is as it was (nothing is put there before the end).
  int status = 1;
  try {
    status = RunCommand(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "brevan export: недостаточно памяти\n");
  }
  ExportWatchdog::Stop();
  return status;
}

namespace {

int RunCommand(int argc, char** argv) {
  ExportWatchdog::Start();
  ExportOptions options;
  std::string mistake;
  if (!ParseExportOptions(argc, argv, &options, &mistake)) return BadCommandLine(mistake);
  ExportWatchdog::SetTimeout(options.timeoutSeconds);
  if (options.help) {
    std::fputs(ExportUsage().c_str(), stdout);
    return 0;
  }
  const ExportReportEntry* report = FindExportReport(options.report);
  const bool open = options.open, overwrite = options.overwrite;
  if (!options.folder.empty()) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(options.folder.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    if (search == INVALID_HANDLE_VALUE || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return BadCommandLine("нет такой папки: " + options.folder);
    SetProgramFolderOverride(options.folder.c_str());
  }
  // A zone the C library cannot find would silently be UTC: every day of
  // the period hours off.
  CString zone, zoneFile;
  if (!IsTimeZoneKnown(&zone, &zoneFile)) {
    std::fprintf(stderr,
                 "brevan export: неизвестный часовой пояс TZ=%s: нет файла %s (файлы часовых поясов даёт пакет "
                 "tzdata); по UTC выгрузка не делается\n",
                 zone.GetString(), zoneFile.GetString());
    return 1;
  }
  // An installed program with nothing naming the shop folder: how to name it.
  if (IsShopFolderUnnamed(options.folder.empty() ? FolderOption::NotGiven : FolderOption::Given)) {
    std::fprintf(stderr, "brevan export: не указана папка магазина. %s\n",
                 HowToNameTheShopFolder(CString("brevan export ") + report->name).GetString());
    return 1;
  }
  const char* fileName = report->fileName();
  std::string output = FinalOutput(options.output.empty() ? fileName : options.output, fileName);
  // The workbook's data waits on the disk that is to take it.
  CExcel::SetWorkFolder(WorkbookFolder(output).c_str());

  CommandDesktop desktop(open);
  desktop.SetSavePath(output);
  desktop.SetOverwriteRule(overwrite ? ConsoleDesktop::OverwriteRule::Replace : ConsoleDesktop::OverwriteRule::Refuse);
  SetDesktop(&desktop);

  CBrevanDlg dialog;
  if (!dialog.Create(IDD_BREVAN_DIALOG)) {
    SetDesktop(nullptr);
    std::fprintf(stderr, "brevan export: не удалось создать главное окно программы\n");
    return 1;
  }
  // The period named on the command line, else the dialog's own.
  CalendarDay first, last;
  if (!SetPeriod(dialog, options, &first, &last, &mistake)) {
    dialog.DestroyWindow();
    SetDesktop(nullptr);
    return BadCommandLine(mistake);
  }
  // Refused before any work: the save would refuse it at the end, with
  // this message, whether replacing was agreed or not.
  ExistingFile existing = ExistingFile::Refuse;
  CString refusal;
  if (!MayReplaceFile(output.c_str(), &existing, refusal)) {
    dialog.DestroyWindow();
    SetDesktop(nullptr);
    std::fprintf(stderr, "Не удалось сохранить файл Excel: %s\n", refusal.GetString());
    return 1;
  }
  if (!overwrite && SomethingExistsAt(output.c_str())) {
    dialog.DestroyWindow();
    SetDesktop(nullptr);
    std::fprintf(stderr, "brevan export: %s уже существует (--overwrite заменит его)\n", output.c_str());
    return 1;
  }

  // A signal before the run: nothing has been done that needs undoing.
  if (!ExportWatchdog::Signal()) (dialog.*(report->handler))();
  ExportResult result = dialog.GetLastExport();
  dialog.DestroyWindow();

  ExportWatchdog::Finish();
  SetDesktop(nullptr);

  // A workbook in place stays there, even when a signal came while it was
  // saved: the older file it replaced is gone, and the line says where the
  // report is.
  if (result.outcome == ExportOutcome::Saved) return ReportSaved(result, first, last);
  if (const int status = ExportWatchdog::Signal()) {
    std::fprintf(stderr, "brevan export: прервано\n");
    return status;
  }
  switch (result.outcome) {
    case ExportOutcome::Saved: break;
    case ExportOutcome::NoData: return 3;
    case ExportOutcome::Cancelled:
      if (desktop.RefusedExisting())
        std::fprintf(stderr, "brevan export: %s уже существует (--overwrite заменит его)\n", output.c_str());
      else
        std::fprintf(stderr, "brevan export: отменено\n");
      return 1;
    case ExportOutcome::Failed: break;
  }
  return 1;
}

}  // namespace

#include "app/export_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/brevan_dlg.h"
#include "app/default_period.h"
#include "app/export_options.h"
#include "app/export_watchdog.h"
#include "app/resource.h"
#include "app/unnamed_shop_folder.h"
#include "excel/excel.h"
#include "platform/ui/console_desktop.h"
#include "platform/ui/window_object.h"
#include "platform/win32/ctime.h"
#include "platform/win32/environment.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/files.h"

const char kExportUsage[] =
    "Использование: brevan export purchases|sales|expenses [ПАРАМЕТРЫ]\n"
    "\n"
    "Выгружает один отчёт магазина в книгу Excel (.xlsx) без окна программы:\n"
    "  purchases  оплата закупок («Закупки.xlsx»)\n"
    "  sales      продажи, разнесённые по партиям закупки («Продажи.xlsx»)\n"
    "  expenses   прочие расходы («Прочие расходы.xlsx»)\n"
    "\n"
    "Период (обе границы включительно; если он не задан, берётся период,\n"
    "который показало бы окно программы):\n"
    "  --from ДАТА       первый день, ГГГГ-ММ-ДД или ДД.ММ.ГГГГ\n"
    "  --to ДАТА         последний день\n"
    "  --month ГГГГ-ММ   весь месяц\n"
    "  --period ИМЯ      previous-month, current-month, previous-quarter,\n"
    "                    current-quarter, previous-year или current-year:\n"
    "                    предыдущий или текущий месяц, квартал или год\n"
    "                    по местному календарю\n"
    "\n"
    "  --output ПУТЬ     куда записать книгу (по умолчанию — имя файла отчёта\n"
    "                    в текущей папке)\n"
    "  --overwrite       заменить существующий файл (прежний остаётся, пока\n"
    "                    новый не записан целиком)\n"
    "  --folder ПАПКА    папка магазина (по умолчанию — та, что названа в\n"
    "                    brevan.ini, иначе папка программы; см. man brevan)\n"
    "  --open            открыть сохранённую книгу программой по умолчанию\n"
    "  --timeout СЕКУНДЫ прервать выгрузку, если сервер базы данных столько\n"
    "                    секунд не отвечает (по умолчанию ждать сколько нужно)\n"
    "  -h, --help        эта справка\n"
    "\n"
    "Значение можно писать и через «=»: --from=2024-03-01. «--» заканчивает\n"
    "параметры.\n"
    "\n"
    "Код выхода: 0 — сохранено (в stdout строка «ПУТЬ: N строк за\n"
    "ДД.ММ.ГГГГ–ДД.ММ.ГГГГ»), 1 — ошибка (причина в stderr), 2 — неверная\n"
    "командная строка, 3 — за период нет данных, 130/143 — прервано.\n";

namespace {

struct Report {
  const char* name;
  const char* fileName;
  void (CBrevanDlg::*handler)();
};

const Report kReports[] = {
    {"purchases", "Закупки.xlsx", &CBrevanDlg::OnExportPurchasePayments},
    {"sales", "Продажи.xlsx", &CBrevanDlg::OnExportSales},
    {"expenses", "Прочие расходы.xlsx", &CBrevanDlg::OnExportOtherExpenses},
};

// The console desktop of the command: the save dialog answers with the
// output path, an existing file is replaced only when asked, the saved file
// is opened only with --open, and a signal cancels the run at its next
// progress notice. An older file at the path waits aside from the answer
// until the command has settled the run: the run itself would remove it as
// soon as its new file is saved, and a signal during the save takes that
// new file away again.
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
    // Marked before the signal is looked at: from here on the watchdog
    // leaves the ending to the run.
    ExportWatchdog::EnterSave();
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

// YYYY-MM-DD or DD.MM.YYYY, a real calendar date.
bool ParseDate(const std::string& text, CalendarDay* date) {
  auto digits = [&](size_t from, size_t count, int* value) {
    int v = 0;
    for (size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
  };
  bool parsed = false;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-')
    parsed = digits(0, 4, &date->year) && digits(5, 2, &date->month) && digits(8, 2, &date->day);
  else if (text.size() == 10 && text[2] == '.' && text[5] == '.')
    parsed = digits(0, 2, &date->day) && digits(3, 2, &date->month) && digits(6, 4, &date->year);
  if (!parsed || date->month < 1 || date->month > 12 || date->day < 1) return false;
  CalendarDay first, last;
  MonthDays(date->year, date->month, &first, &last);
  return date->day <= last.day;
}

// YYYY-MM.
bool ParseMonth(const std::string& text, int* year, int* month) {
  CalendarDay date;
  if (!ParseDate(text + "-01", &date)) return false;
  *year = date.year;
  *month = date.month;
  return true;
}

// Puts the day (at local noon, as the picker holds a moment) into a picker
// of the dialog; false when the picker cannot hold it.
bool SetPicker(CBrevanDlg& dialog, int id, const CalendarDay& date) {
  CTime moment(date.year, date.month, date.day, 12, 0, 0);
  return moment.GetTime() != -1 && SetPickerTime(::GetDlgItem(dialog.m_hWnd, id), moment.GetTime());
}

// The period of the command line, put into the dialog's pickers; the
// pickers keep the dialog's own period where it names none. False with the
// mistake.
bool SetPeriod(CBrevanDlg& dialog, const ExportOptions& options, std::string* mistake) {
  CalendarDay first, last;
  bool hasFirst = false, hasLast = false;
  if (!options.period.empty()) {
    if (!NamedPeriod(options.period, CTime::GetCurrentTime().GetTime(), &first, &last)) {
      *mistake = "--period: неизвестный период: " + options.period + " (" + kNamedPeriods + ")";
      return false;
    }
    hasFirst = hasLast = true;
  } else if (!options.month.empty()) {
    int year = 0, month = 0;
    if (!ParseMonth(options.month, &year, &month)) {
      *mistake = "--month: не месяц (ГГГГ-ММ): " + options.month;
      return false;
    }
    MonthDays(year, month, &first, &last);
    hasFirst = hasLast = true;
  }
  const struct {
    const std::string& text;
    const char* name;
    CalendarDay* date;
    bool* has;
  } dates[] = {{options.from, "--from", &first, &hasFirst}, {options.to, "--to", &last, &hasLast}};
  for (const auto& d : dates) {
    if (d.text.empty()) continue;
    if (!ParseDate(d.text, d.date)) {
      *mistake = std::string(d.name) + ": не дата (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ): " + d.text;
      return false;
    }
    *d.has = true;
  }
  bool firstHeld = !hasFirst || SetPicker(dialog, IDC_DATE_FROM, first);
  bool lastHeld = !hasLast || SetPicker(dialog, IDC_DATE_TO, last);
  if (!firstHeld || !lastHeld) {
    std::string option = !options.period.empty() ? "--period" : !options.month.empty() ? "--month" : !firstHeld ? "--from" : "--to";
    std::string given = !options.period.empty() ? options.period
                        : !options.month.empty() ? options.month
                        : !firstHeld           ? options.from
                                               : options.to;
    *mistake = option + ": дата вне 1970–3000 годов: " + given;
    return false;
  }
  return true;
}

// The local day of a picker.
CalendarDay PickerDay(CBrevanDlg& dialog, int id) {
  CTime moment(::GetDlgItem(dialog.m_hWnd, id)->time);
  return CalendarDay{moment.GetYear(), moment.GetMonth(), moment.GetDay()};
}

std::string DayText(const CalendarDay& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", day.day, day.month, day.year);
  return text;
}

bool IsBefore(const CalendarDay& a, const CalendarDay& b) {
  return a.year != b.year ? a.year < b.year : a.month != b.month ? a.month < b.month : a.day < b.day;
}

// "строка", "строки" or "строк", as the Russian number takes it.
const char* RowsWord(int n) {
  int lastTwo = n % 100, last = n % 10;
  if (last == 1 && lastTwo != 11) return "строка";
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return "строки";
  return "строк";
}

// The file that --output names in the end, the one every message names: a
// folder (or a path ending in "/") gets the report's own file name inside
// it, as cp puts a file into a folder, and a name without an extension
// gets ".xlsx", as the save dialog adds it.
std::string FinalOutput(const std::string& output, const char* fileName) {
  std::string path = AbsolutePathOf(output.c_str()).GetString();
  if (path.back() == '/' || FolderExistsAt(path.c_str())) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return (path == "/" ? path : path + "/") + fileName;
  }
  if (path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".xlsx";
  return path;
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
  try {
    return RunCommand(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "brevan export: недостаточно памяти\n");
    return 1;
  }
}

namespace {

int RunCommand(int argc, char** argv) {
  ExportWatchdog::Start();
  ExportOptions options;
  std::string mistake;
  if (!ParseExportOptions(argc, argv, &options, &mistake)) return BadCommandLine(mistake);
  ExportWatchdog::SetTimeout(options.timeoutSeconds);
  if (options.help) {
    std::fputs(kExportUsage, stdout);
    return 0;
  }
  const Report* report = nullptr;
  for (const Report& r : kReports)
    if (options.report == r.name) report = &r;
  const bool open = options.open, overwrite = options.overwrite;
  if (!options.folder.empty()) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(options.folder.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    if (search == INVALID_HANDLE_VALUE || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return BadCommandLine("нет такой папки: " + options.folder);
    SetProgramFolderOverride(options.folder.c_str());
  }
  // An installed program with nothing naming the shop folder: how to name it.
  if (IsShopFolderUnnamed(options.folder.empty() ? FolderOption::NotGiven : FolderOption::Given)) {
    std::fprintf(stderr, "brevan export: не указана папка магазина. %s\n",
                 HowToNameTheShopFolder(CString("brevan export ") + report->name).GetString());
    return 1;
  }
  std::string output = FinalOutput(options.output.empty() ? report->fileName : options.output, report->fileName);
  // The workbook's data waits on the disk that is to take it.
  std::string target = FinalPathOf(output);
  CExcel::SetWorkFolder(target.substr(0, target.rfind('/')).c_str());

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
  // The period named on the command line, else the dialog's own. The
  // dialog lets the first day lie after the last; a date given here that
  // does so is named as the mistake instead of reporting no data.
  bool periodSet = SetPeriod(dialog, options, &mistake);
  const CalendarDay first = PickerDay(dialog, IDC_DATE_FROM), last = PickerDay(dialog, IDC_DATE_TO);
  if (periodSet && (!options.from.empty() || !options.to.empty()) && IsBefore(last, first)) {
    mistake = (options.from.empty() ? "начало периода окна (" : "--from (") + DayText(first) + ") позже " +
              (options.to.empty() ? "конца периода окна (" : "--to (") + DayText(last) + ")";
    periodSet = false;
  }
  if (!periodSet) {
    dialog.DestroyWindow();
    SetDesktop(nullptr);
    return BadCommandLine(mistake);
  }
  // Refused before any work: the save would refuse it at the end.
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

#include "app/export_command.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/brevan_dlg.h"
#include "app/resource.h"
#include "platform/spreadsheet/spool.h"
#include "platform/ui/console_desktop.h"
#include "platform/ui/window_object.h"
#include "platform/win32/ctime.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/files.h"

const char kExportUsage[] =
    "Usage: brevan export purchases|sales|expenses [--from DATE] [--to DATE]\n"
    "                     [--output PATH] [--overwrite] [--folder DIR] [--open]\n"
    "\n"
    "Makes one report of the shop without a display:\n"
    "  purchases  payments for purchase documents (\"Закупки.xlsx\")\n"
    "  sales      paid sales split over their purchase lots (\"Продажи.xlsx\")\n"
    "  expenses   other expenses of the shop (\"Прочие расходы.xlsx\")\n"
    "\n"
    "  --from DATE    first day of the period, YYYY-MM-DD or DD.MM.YYYY\n"
    "  --to DATE      last day of the period (both days are included);\n"
    "                 a date left out is the one the dialog would show\n"
    "  --output PATH  the workbook to write (default: the report's own file\n"
    "                 name in the current folder)\n"
    "  --overwrite    replace an existing file (the old one is kept until\n"
    "                 the new one is in place)\n"
    "  --folder DIR   the shop folder (default: the folder of this executable)\n"
    "  --open         open the saved workbook with its default application\n"
    "\n"
    "Exit status: 0 saved, 1 failed (the reason on stderr), 2 bad command\n"
    "line, 3 no data in the period, 130/143 interrupted.\n";

namespace {

volatile sig_atomic_t g_signal = 0;

// The first signal asks the run to stop at its next progress notice. A run
// that waits on a server that does not answer reaches none, so a second
// signal ends the process at once, as the signal does by default.
void OnSignal(int signo) {
  if (g_signal) {
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signo, &byDefault, nullptr);
    raise(signo);
    return;
  }
  g_signal = signo;
}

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
// progress notice.
class CommandDesktop : public ConsoleDesktop {
 public:
  explicit CommandDesktop(bool open) : m_open(open) {}

  bool OpenDocument(const std::string& target) override { return m_open ? ConsoleDesktop::OpenDocument(target) : true; }
  bool AskSavePath(HWND owner, const SaveFileRequest& request, std::string* path) override {
    if (g_signal) return false;
    return ConsoleDesktop::AskSavePath(owner, request, path);
  }
  bool ReportProgress(long rowsWritten) override {
    if (g_signal) return false;
    return ConsoleDesktop::ReportProgress(rowsWritten);
  }

 private:
  bool m_open;
};

int BadCommandLine(const std::string& message) {
  std::fprintf(stderr, "brevan export: %s\n%s", message.c_str(), kExportUsage);
  return 2;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// YYYY-MM-DD or DD.MM.YYYY, a real calendar date.
bool ParseDate(const std::string& text, int* year, int* month, int* day) {
  auto digits = [&](size_t from, size_t count, int* value) {
    if (from + count > text.size()) return false;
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
    parsed = digits(0, 4, year) && digits(5, 2, month) && digits(8, 2, day);
  else if (text.size() == 10 && text[2] == '.' && text[5] == '.')
    parsed = digits(0, 2, day) && digits(3, 2, month) && digits(6, 4, year);
  if (!parsed || *month < 1 || *month > 12 || *day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int days = kDays[*month - 1] + (*month == 2 && IsLeapYear(*year) ? 1 : 0);
  return *day <= days;
}

// Puts the date (at local noon, as the picker holds a moment) into a picker
// of the dialog; false when the picker cannot hold it.
bool SetPicker(CBrevanDlg& dialog, int id, const std::string& text, std::string* why) {
  int year = 0, month = 0, day = 0;
  if (!ParseDate(text, &year, &month, &day)) {
    *why = "not a date (YYYY-MM-DD or DD.MM.YYYY): " + text;
    return false;
  }
  CTime moment(year, month, day, 12, 0, 0);
  if (moment.GetTime() == -1 || !SetPickerTime(::GetDlgItem(dialog.m_hWnd, id), moment.GetTime())) {
    *why = "the date is outside 1970 to 3000: " + text;
    return false;
  }
  return true;
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string folder(PATH_MAX, '\0');
  if (!getcwd(&folder[0], folder.size())) return path;
  folder.resize(std::strlen(folder.c_str()));
  return folder + "/" + path;
}

// The file that --output names in the end, the one every message names: a
// folder (or a path ending in "/") gets the report's own file name inside
// it, as cp puts a file into a folder, and a name without an extension
// gets ".xlsx", as the save dialog adds it.
std::string FinalOutput(const std::string& output, const char* fileName) {
  std::string path = Absolute(output);
  struct stat st;
  if (path.back() == '/' || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return (path == "/" ? path : path + "/") + fileName;
  }
  if (path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".xlsx";
  return path;
}

// Something stands at the path, a link that names nothing included.
bool SomethingAt(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// The result line. The workbook is saved whatever becomes of the line, so a
// line that cannot be written is said on stderr, with where the file is.
int ReportSaved(const ExportResult& result) {
  int printed = std::printf("%s: %d %s\n", result.path.GetString(), result.rows, result.rows == 1 ? "row" : "rows");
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
  const Report* report = nullptr;
  std::string from, to, output, folder;
  bool overwrite = false, open = false;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    // A value is the next argument, unless that is an option itself.
    auto value = [&](std::string* into) {
      if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) return false;
      *into = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kExportUsage, stdout);
      return 0;
    } else if (arg == "--from" || arg == "--to" || arg == "--output" || arg == "--folder") {
      std::string* into = arg == "--from" ? &from : arg == "--to" ? &to : arg == "--output" ? &output : &folder;
      if (!value(into) || into->empty()) return BadCommandLine(arg + " needs a value");
    } else if (arg == "--overwrite") {
      overwrite = true;
    } else if (arg == "--open") {
      open = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return BadCommandLine("unknown option: " + arg);
    } else if (!report) {
      for (const Report& r : kReports)
        if (arg == r.name) report = &r;
      if (!report) return BadCommandLine("unknown report: " + arg + " (purchases, sales or expenses)");
    } else {
      return BadCommandLine("unexpected argument: " + arg);
    }
  }
  if (!report) return BadCommandLine("which report: purchases, sales or expenses?");
  if (!folder.empty()) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    if (search == INVALID_HANDLE_VALUE || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return BadCommandLine("no such folder: " + folder);
    SetProgramFolderOverride(folder.c_str());
  }
  output = FinalOutput(output.empty() ? report->fileName : output, report->fileName);
  // The workbook's data waits on the disk that is to take it.
  std::string target = FinalPathOf(output);
  spreadsheet::SetSpoolFolder(target.substr(0, target.rfind('/')));

  CommandDesktop desktop(open);
  desktop.SetSavePath(output);
  desktop.SetOverwriteRule(overwrite ? ConsoleDesktop::OverwriteRule::Replace : ConsoleDesktop::OverwriteRule::Refuse);
  SetDesktop(&desktop);

  CBrevanDlg dialog;
  if (!dialog.Create(IDD_BREVAN_DIALOG)) {
    SetDesktop(nullptr);
    std::fprintf(stderr, "brevan export: the main dialog cannot be made\n");
    return 1;
  }
  std::string why;
  if ((!from.empty() && !SetPicker(dialog, IDC_DATE_FROM, from, &why)) ||
      (!to.empty() && !SetPicker(dialog, IDC_DATE_TO, to, &why))) {
    dialog.DestroyWindow();
    SetDesktop(nullptr);
    return BadCommandLine(why);
  }
  // Refused before any work: the save would refuse it at the end.
  if (!overwrite && SomethingAt(output)) {
    dialog.DestroyWindow();
    SetDesktop(nullptr);
    std::fprintf(stderr, "brevan export: %s already exists (--overwrite replaces it)\n", output.c_str());
    return 1;
  }

  struct sigaction action = {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  struct sigaction oldInt, oldTerm;
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);

  (dialog.*(report->handler))();
  ExportResult result = dialog.GetLastExport();
  dialog.DestroyWindow();

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  SetDesktop(nullptr);

  // A workbook in place stays there, even when a signal came while it was
  // saved: the older file it replaced is gone, and the line says where the
  // report is.
  if (result.outcome == ExportOutcome::Saved) return ReportSaved(result);
  if (g_signal) {
    std::fprintf(stderr, "brevan export: interrupted\n");
    return 128 + g_signal;
  }
  switch (result.outcome) {
    case ExportOutcome::Saved: break;
    case ExportOutcome::NoData: return 3;
    case ExportOutcome::Cancelled:
      if (desktop.RefusedExisting())
        std::fprintf(stderr, "brevan export: %s already exists (--overwrite replaces it)\n", output.c_str());
      else
        std::fprintf(stderr, "brevan export: cancelled\n");
      return 1;
    case ExportOutcome::Failed: break;
  }
  return 1;
}

}  // namespace

/*
 * Builds the help text from three constant pieces with two generated parts between them: a line
 * for each row of kExportReports, and the date forms the command line accepts. Those parts follow
 * their tables, while the option descriptions are fixed text that must be edited by hand when an
 * option changes. The caller gets the whole text as one string.
 */
#include "app/export_usage.h"

#include <algorithm>
#include <cstring>

#include "app/export_reports.h"
#include "platform/win32/date_forms.h"

namespace {

const char kHead[] =
    "Использование: brevan export purchases|sales|expenses [ПАРАМЕТРЫ]\n"
    "\n"
    "Выгружает один отчёт магазина в книгу Excel (.xlsx) без окна программы:\n";

// Stops in the middle of the --from line, without a line break: ExportUsage appends the date forms
// there, and kTail begins with the break that ends the line.
const char kPeriodHead[] =
    "\n"
    "Период (обе границы включительно; если он не задан, берётся период,\n"
    "который показало бы окно программы):\n"
    "  --from ДАТА       первый день, ";

// After the forms of --from, which the table of written dates gives.
const char kTail[] =
    "\n"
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

}  // namespace

std::string ExportUsage() {
  // The names stand in a column as wide as the longest, two blanks after.
  size_t width = 0;
  for (const ExportReportEntry& report : kExportReports) width = std::max(width, std::strlen(report.name));
  std::string usage = kHead;
  // The padding is the width plus two, less the name's own length: purchases has 9 letters and
  // sets the width, so it gets 2 blanks and sales gets 6.
  for (const ExportReportEntry& report : kExportReports)
    usage += "  " + std::string(report.name) + std::string(width + 2 - std::strlen(report.name), ' ') +
             report.description + " («" + report.fileName() + "»)\n";
  return usage + kPeriodHead + DateFormsText(kCommandLineDate) + kTail;
}

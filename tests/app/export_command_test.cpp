// `brevan export` run as a scheduled job would run it: the real binary,
// without a display, on a small shop whose rows the test states.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "app/export_command.h"
#include "tests/fixtures/shop_fixture.h"
#include "tests/common/temp_folder.h"
#include "tests/common/time_bounds.h"
#include "platform/win32/console_control.h"
#include "tests/spreadsheet/workbook_reader.h"
#include "tests/win32/in_child.h"

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class ExportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_WORKBOOK_READER();
    MakeShop({
        "INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')",
        "INSERT INTO suppliers (id, name) VALUES (1, 'ИП Петров')",
        // Moscow time: 2024-03-05 12:00 and 2024-04-10 12:00.
        "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, "
        "is_deleted) VALUES (10, 1709629200, '000123', 1, 1, 1, 300, 300, 0)",
        "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (100, 10, 1709629200, 100, 0)",
        "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (101, 10, 1712739600, 200, 0)",
        "INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, expense_type_id, "
        "payment_type) VALUES (7, 1709629200, 'Аренда', 5000, 1, 0, -1, 1, 1)",
    });
    shopBefore = ShopFiles();
  }

  void MakeShop(const std::vector<std::string>& rows) {
    std::string error;
    ASSERT_TRUE(CreateSQLiteShop(shop.Path("kesto.db"), rows, &error)) << error;
  }

  // Runs `brevan export` in the output folder, without a display, in
  // Moscow time; `arguments` are already quoted for the shell.
  Outcome Run(const std::string& arguments) {
    std::string command = "cd '" + out.path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY TZ=Europe/Moscow '" +
                          BREVAN_EXECUTABLE "' export " + arguments + " >'" + logs.Path("out") + "' 2>'" +
                          logs.Path("err") + "'";
    int status = std::system(command.c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, logs.Read("out"), logs.Read("err")};
  }

  std::string Folder() const { return " --folder '" + shop.path() + "'"; }

  // The data rows of a workbook, "value|value|..." as openpyxl gives them.
  std::vector<std::string> Rows(const std::string& path, int columns) {
    WorkbookContent content;
    std::string error;
    EXPECT_TRUE(ReadWorkbook(path, &content, &error)) << error;
    std::vector<std::string> rows;
    for (int row = 2; content.cells.count("A" + std::to_string(row)); ++row) {
      std::string line;
      for (int column = 0; column < columns; ++column) {
        std::string cell = content.cells[std::string(1, static_cast<char>('A' + column)) + std::to_string(row)];
        // "<type> <JSON value> <format> <font>"
        std::string value = cell.empty() ? "" : cell.substr(2, cell.rfind(' ', cell.rfind(' ') - 1) - 2);
        line += (column ? "|" : "") + value;
      }
      rows.push_back(line);
    }
    return rows;
  }

  std::set<std::string> Names(const std::string& path) {
    std::vector<std::string> names = TempFolder::Entries(path);
    return std::set<std::string>(names.begin(), names.end());
  }

  // Names and bytes of the shop folder's files.
  std::vector<std::string> ShopFiles() {
    std::vector<std::string> files;
    for (const std::string& name : Names(shop.path())) files.push_back(name + "=" + shop.Read(name));
    return files;
  }

  TempFolder shop, out, logs;
  std::vector<std::string> shopBefore;
};

TEST_F(ExportCommandTest, EachReportIsSavedWithItsRowsAndNamedOnStdout) {
  struct Case {
    std::string report;
    std::string file;
    int columns;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"purchases", "Закупки.xlsx", 6,
       {"\"2024-04-10\"|\"000123\"|\"ИП Петров\"|200|\"RUB\"|101", "\"2024-03-05\"|\"000123\"|\"ИП Петров\"|100|\"RUB\"|100"}},
      {"expenses", "Прочие расходы.xlsx", 5, {"\"2024-03-05\"|\"Аренда\"|5000|\"RUB\"|7"}},
  };
  for (const Case& c : cases) {
    Outcome outcome = Run(c.report + " --from 2024-03-01 --to 30.04.2024" + Folder());
    EXPECT_EQ(outcome.status, 0) << c.report << ": " << outcome.err;
    EXPECT_EQ(outcome.out, out.Path(c.file) + ": " + std::to_string(c.rows.size()) +
                               (c.rows.size() == 1 ? " строка" : " строки") + " за 01.03.2024–30.04.2024\n")
        << c.report;
    EXPECT_EQ(outcome.err, "") << c.report;
    EXPECT_EQ(Rows(out.Path(c.file), c.columns), c.rows) << c.report;
  }
  EXPECT_EQ(ShopFiles(), shopBefore) << "the shop folder is only read";
}

TEST_F(ExportCommandTest, DatesLeftOutAreThoseTheDialogWouldShow) {
  // The stored period: 2024-04-01 to 2024-04-30 (Moscow noon).
  shop.Write("export1c.ini", "[General]\r\nDate start=1711962000\r\nDate stop=1714467600\r\n");
  shopBefore = ShopFiles();
  Outcome outcome = Run("purchases --output april.xlsx" + Folder());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Rows(out.Path("april.xlsx"), 6).size(), 1u) << "the payment of 10 April only";
  EXPECT_EQ(outcome.out, out.Path("april.xlsx") + ": 1 строка за 01.04.2024–30.04.2024\n") << "the period used is named";
  // Only the end given: the start is the stored one.
  outcome = Run("purchases --to 2024-04-05 --output none.xlsx" + Folder());
  EXPECT_EQ(outcome.status, 3) << outcome.err;
  EXPECT_EQ(ShopFiles(), shopBefore) << "export1c.ini is not written";
}

// A usage mistake: exit 2, one line naming it and the way to the help,
// nothing written anywhere.
TEST_F(ExportCommandTest, BadCommandLinesExitTwoWithOneLineAndWriteNothing) {
  // The period the dialog would show: 2024-04-01 to 2024-04-30.
  shop.Write("export1c.ini", "[General]\r\nDate start=1711962000\r\nDate stop=1714467600\r\n");
  shopBefore = ShopFiles();
  struct Case {
    std::string arguments;
    std::string mistake;
  };
  const Case cases[] = {
      {"sales --from 31.02.2024", "--from: не дата (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ): 31.02.2024"},
      {"sales --to=soon", "--to: не дата (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ): soon"},
      {"sales --from 2023-02-29", "--from: не дата (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ): 2023-02-29"},
      {"sales --from 1969-12-31", "--from: дата вне 1970–3000 годов: 1969-12-31"},
      {"sales --to 01.01.3001", "--to: дата вне 1970–3000 годов: 01.01.3001"},
      {"sales --from 31.12.2024 --to 01.01.2024", "--from (31.12.2024) позже --to (01.01.2024)"},
      {"sales --from=2024-05-01", "--from (01.05.2024) позже конца периода окна (30.04.2024)"},
      {"sales --to 2024-03-31", "начало периода окна (01.04.2024) позже --to (31.03.2024)"},
      {"sales --month 2024-13", "--month: не месяц (ГГГГ-ММ): 2024-13"},
      {"sales --month 03.2024", "--month: не месяц (ГГГГ-ММ): 03.2024"},
      {"sales --month 1969-12", "--month: дата вне 1970–3000 годов: 1969-12"},
      {"sales --period last-week",
       "--period: неизвестный период: last-week (previous-month, current-month, previous-quarter, "
       "current-quarter, previous-year, current-year)"},
      {"sales --period previous-month --from 2024-03-01", "--period и --from нельзя задавать вместе"},
      {"sales --month 2024-03 --to 2024-03-31", "--month и --to нельзя задавать вместе"},
      {"sales --period=current-year --month=2024-03", "--period и --month нельзя задавать вместе"},
      {"refunds", "неизвестный отчёт: refunds (purchases, sales или expenses)"},
      {"sales --colour", "неизвестный параметр: --colour"},
      {"sales --colour=blue", "неизвестный параметр: --colour"},
      {"sales -x", "неизвестный параметр: -x"},
      {"sales --overwrite=yes", "--overwrite не принимает значения"},
      {"sales --output", "--output: нужно значение"},
      {"sales --output=", "--output: нужно значение"},
      {"sales --output --overwrite", "--output: нужно значение"},
      // A negative number is the option's value, named by its own check.
      {"sales --timeout -1", "--timeout: нужно число секунд от 1 до 86400: -1"},
      {"sales --timeout=-30", "--timeout: нужно число секунд от 1 до 86400: -30"},
      {"sales --timeout 0", "--timeout: нужно число секунд от 1 до 86400: 0"},
      {"sales --timeout 86401", "--timeout: нужно число секунд от 1 до 86400: 86401"},
      {"", "не указан отчёт: purchases, sales или expenses"},
      {"sales sales", "лишний аргумент: sales"},
      {"sales -- --overwrite", "лишний аргумент: --overwrite"},
      {"sales --folder '" + shop.Path("none") + "'", "нет такой папки: " + shop.Path("none")},
  };
  for (const Case& c : cases) {
    Outcome outcome = Run(c.arguments + (c.arguments.find("--folder") == std::string::npos ? Folder() : ""));
    EXPECT_EQ(outcome.status, 2) << c.arguments;
    EXPECT_EQ(outcome.err, "brevan export: " + c.mistake + "\nСправка: brevan export --help\n") << c.arguments;
    EXPECT_EQ(outcome.out, "") << c.arguments;
  }
  EXPECT_TRUE(Names(out.path()).empty());
  EXPECT_EQ(ShopFiles(), shopBefore);
}

// The help is Russian, the option names as they are; -h is --help.
TEST_F(ExportCommandTest, HelpIsRussianAndNamesEveryOption) {
  Outcome help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Использование: brevan export purchases|sales|expenses", 0), 0u) << help.out;
  for (const char* option : {"--from", "--to", "--month", "--period", "previous-month", "current-month",
                             "previous-quarter", "current-quarter", "previous-year", "current-year", "--output",
                             "--overwrite", "--folder", "--open", "-h, --help"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(help.out.find("Usage"), std::string::npos);
  Outcome shortHelp = Run("sales -h");
  EXPECT_EQ(shortHelp.status, 0);
  EXPECT_EQ(shortHelp.out, help.out);
}

// The GNU forms: --opt=value, the report anywhere, "--" before an argument
// that looks like an option.
TEST_F(ExportCommandTest, GnuFormsOfTheOptions) {
  Outcome outcome = Run("--from=2024-03-01 --to=31.03.2024" + Folder() + " --output=-march.xlsx -- purchases");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, out.Path("-march.xlsx") + ": 1 строка за 01.03.2024–31.03.2024\n");
  EXPECT_EQ(Rows(out.Path("-march.xlsx"), 6).size(), 1u);
}

TEST_F(ExportCommandTest, NoDataFailureAndExistingFile) {
  // No data: 3, the run's message with the period used, no file.
  Outcome outcome = Run("sales --from 2020-01-01 --to 2020-01-31" + Folder());
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.err,
            "В указанный период в вашей базе данных не было информации для выгрузки в Excel за "
            "01.01.2020–31.01.2020\n");
  EXPECT_TRUE(Names(out.path()).empty());

  // A failure of the run: 1 with its message.
  outcome = Run("sales --from 2024-03-01 --to 2024-03-31 --folder '" + out.path() + "'");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Не удалось подключиться к базе данных: Database file \"" + out.Path("kesto.db") +
                             "\" does not exist\n");

  // An existing file is refused without --overwrite, replaced with it.
  out.Write("Закупки.xlsx", "an older report");
  outcome = Run("purchases --from 2024-03-01 --to 2024-04-30" + Folder());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "brevan export: " + out.Path("Закупки.xlsx") + " уже существует (--overwrite заменит его)\n");
  EXPECT_EQ(out.Read("Закупки.xlsx"), "an older report");
  outcome = Run("purchases --from 2024-03-01 --to 2024-04-30 --overwrite" + Folder());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Rows(out.Path("Закупки.xlsx"), 6).size(), 2u);
  EXPECT_EQ(Names(out.path()), std::set<std::string>{"Закупки.xlsx"}) << "no old or temporary file is left";
  EXPECT_EQ(ShopFiles(), shopBefore);
}

// The program's folder holds no shop (as /usr/bin does not) and nothing
// names one: the command says how to name it, and only the settings or
// --folder make it find the shop.
TEST_F(ExportCommandTest, WithNoShopFolderNamedSaysHowToNameOne) {
  TempFolder home;
  const std::string program = BREVAN_EXECUTABLE;
  const std::string settings = home.Path(".config/brevan/brevan.ini"), machine = home.Path("machine.ini");
  const std::string environment = "env -u XDG_CONFIG_HOME HOME='" + home.path() + "' BREVAN_TEST_SYSTEM_SETTINGS='" +
                                  machine + "' ";
  auto run = [&](const std::string& arguments) {
    std::string command = "cd '" + out.path() + "' && " + environment + "env -u DISPLAY TZ=Europe/Moscow '" + program +
                          "' export " + arguments + " >'" + logs.Path("out") + "' 2>'" + logs.Path("err") + "'";
    int status = std::system(command.c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, logs.Read("out"), logs.Read("err")};
  };
  Outcome outcome = run("sales --month 2024-03");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "brevan export: не указана папка магазина. В папке " +
                             program.substr(0, program.rfind('/')) +
                             " нет ни kesto.exe, ни kesto.ini, ни kesto.db. Укажите папку магазина в файле " +
                             settings + " (для всех пользователей компьютера — в " + machine +
                             "):\n\n[General]\nshop folder=/путь/к/папке/магазина\n\nили запустите программу так: "
                             "brevan export sales --folder /путь/к/папке/магазина\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(Names(out.path()).empty());

  // Named by the machine's settings, by the user's, or on the command line.
  home.Write("machine.ini", "[General]\nshop folder=" + shop.path() + "\n");
  outcome = run("purchases --month 2024-03 --output machine.xlsx");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::remove(machine.c_str());
  ASSERT_EQ(std::system(("mkdir -p '" + home.Path(".config/brevan") + "'").c_str()), 0);
  home.Write(".config/brevan/brevan.ini", "[General]\nshop folder=" + shop.path() + "\n");
  outcome = run("purchases --month 2024-03 --output user.xlsx");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::remove(settings.c_str());
  outcome = run("purchases --month 2024-03 --output option.xlsx" + Folder());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Names(out.path()), (std::set<std::string>{"machine.xlsx", "user.xlsx", "option.xlsx"}));
}

// Without the zone's file (a machine without tzdata) the C library would
// take TZ for UTC, and every day of the period would be hours off.
TEST_F(ExportCommandTest, AnUnknownTimeZoneIsRefusedNotTakenForUtc) {
  std::string command = "cd '" + out.path() + "' && env -u DISPLAY -u TZDIR TZ=Europe/Nowhere '" BREVAN_EXECUTABLE
                        "' export sales --month 2024-03" + Folder() + " >'" + logs.Path("out") + "' 2>'" +
                        logs.Path("err") + "'";
  int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(logs.Read("err"),
            "brevan export: неизвестный часовой пояс TZ=Europe/Nowhere: нет файла /usr/share/zoneinfo/Europe/Nowhere "
            "(файлы часовых поясов даёт пакет tzdata); по UTC выгрузка не делается\n");
  EXPECT_TRUE(Names(out.path()).empty());
}

// The day of Moscow (UTC+3 all year) `days` days from today, as DD.MM.YYYY.
struct Day {
  int year, month, day;
};
Day MoscowToday() {
  time_t now = time(nullptr) + 3 * 3600;
  struct tm t;
  gmtime_r(&now, &t);
  return Day{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}
int64_t MoscowNoon(const Day& d) {
  struct tm t = {};
  t.tm_year = d.year - 1900;
  t.tm_mon = d.month - 1;
  t.tm_mday = d.day;
  t.tm_hour = 12;
  return static_cast<int64_t>(timegm(&t)) - 3 * 3600;
}
std::string Text(const Day& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day, d.month, d.year);
  return text;
}
Day LastDay(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return Day{year, month, kDays[month - 1] + (month == 2 && leap)};
}

// A scheduled job names its period: a month, or a period relative to
// today on the local calendar; the result line says which days it took.
TEST_F(ExportCommandTest, MonthsAndNamedPeriodsChooseThePeriod) {
  Outcome outcome = Run("purchases --month 2024-03 --output march.xlsx" + Folder());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, out.Path("march.xlsx") + ": 1 строка за 01.03.2024–31.03.2024\n");
  outcome = Run("purchases --month=2024-02 --output february.xlsx" + Folder());
  EXPECT_EQ(outcome.status, 3) << "no payment in February";

  // One expense on the first day of each period that the names take.
  Day today = MoscowToday();
  int quarter = (today.month - 1) / 3 * 3 + 1;
  auto monthsBack = [&](int month, int back) {
    int m = today.year * 12 + month - 1 - back;
    return Day{m / 12, m % 12 + 1, 1};
  };
  struct Case {
    const char* name;
    Day first, last;
  };
  const Day previousMonth = monthsBack(today.month, 1), previousQuarter = monthsBack(quarter, 3);
  const Case cases[] = {
      {"current-month", Day{today.year, today.month, 1}, LastDay(today.year, today.month)},
      {"previous-month", previousMonth, LastDay(previousMonth.year, previousMonth.month)},
      {"current-quarter", Day{today.year, quarter, 1}, LastDay(today.year, quarter + 2)},
      {"previous-quarter", previousQuarter, LastDay(previousQuarter.year, previousQuarter.month + 2)},
      {"current-year", Day{today.year, 1, 1}, Day{today.year, 12, 31}},
      {"previous-year", Day{today.year - 1, 1, 1}, Day{today.year - 1, 12, 31}},
  };
  std::vector<std::string> rows = {"INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')"};
  int id = 1;
  for (const Case& c : cases)
    rows.push_back("INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, "
                   "expense_type_id, payment_type) VALUES (" + std::to_string(id++) + ", " +
                   std::to_string(MoscowNoon(c.first)) + ", 'Аренда', 10, 1, 0, -1, 1, 1)");
  std::remove(shop.Path("kesto.db").c_str());
  MakeShop(rows);
  for (const Case& c : cases) {
    std::string file = std::string(c.name) + ".xlsx";
    outcome = Run(std::string("expenses --period ") + c.name + " --output " + file + Folder());
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.err;
    std::string period = " за " + Text(c.first) + "–" + Text(c.last) + "\n";
    ASSERT_GT(outcome.out.size(), period.size()) << c.name;
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - period.size()), period) << c.name;
  }
}

// The result line speaks Russian: 1 строка, 2 строки, 5 строк; 11 to 14
// take строк whatever the hundreds (111 строк, 112 строк).
TEST_F(ExportCommandTest, TheRowCountTakesItsRussianForm) {
  std::vector<std::string> rows = {"INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')"};
  for (int id = 1; id <= 112; ++id)
    rows.push_back("INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, "
                   "expense_type_id, payment_type) VALUES (" + std::to_string(id) + ", " +
                   std::to_string(1709629200 + 86400 * (id - 1)) + ", 'Аренда', 10, 1, 0, -1, 1, 1)");
  std::remove(shop.Path("kesto.db").c_str());
  MakeShop(rows);
  // 5 March 2024 and the days after it: one expense a day.
  const std::pair<const char*, const char*> cases[] = {
      {"2024-03-05", "1 строка за 05.03.2024–05.03.2024"}, {"2024-03-06", "2 строки за 05.03.2024–06.03.2024"},
      {"2024-03-09", "5 строк за 05.03.2024–09.03.2024"},  {"2024-03-15", "11 строк за 05.03.2024–15.03.2024"},
      {"2024-03-25", "21 строка за 05.03.2024–25.03.2024"}, {"2024-03-26", "22 строки за 05.03.2024–26.03.2024"},
      {"2024-03-16", "12 строк за 05.03.2024–16.03.2024"},  {"2024-03-18", "14 строк за 05.03.2024–18.03.2024"},
      {"2024-06-23", "111 строк за 05.03.2024–23.06.2024"}, {"2024-06-24", "112 строк за 05.03.2024–24.06.2024"},
  };
  for (const auto& c : cases) {
    Outcome outcome = Run(std::string("expenses --overwrite --from 2024-03-05 --to ") + c.first + Folder());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, out.Path("Прочие расходы.xlsx") + ": " + c.second + "\n");
  }
}

// --open that cannot open: the file is saved, exit 0, one line of ours on
// stderr and none of the opener's.
TEST_F(ExportCommandTest, OpenThatCannotOpenSaysSoInOneLine) {
  // No display at all.
  Outcome outcome = Run("purchases --month 2024-03 --open" + Folder());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, out.Path("Закупки.xlsx") + ": 1 строка за 01.03.2024–31.03.2024\n");
  EXPECT_EQ(outcome.err, "brevan export: файл сохранён, но открыть его не удалось: нет дисплея (не задан DISPLAY)\n");
  EXPECT_EQ(Rows(out.Path("Закупки.xlsx"), 6).size(), 1u);

  // A display, and an opener that finds no application: its noise stays
  // out, its answer is told.
  mkdir(logs.Path("bin").c_str(), 0755);
  logs.Write("bin/xdg-open", "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
  chmod(logs.Path("bin/xdg-open").c_str(), 0755);
  std::string command = "cd '" + out.path() + "' && env DISPLAY=:99 PATH='" + logs.Path("bin") +
                        ":/usr/bin:/bin' TZ=Europe/Moscow '" BREVAN_EXECUTABLE "' export purchases --month 2024-03 "
                        "--open --overwrite" + Folder() + " >'" + logs.Path("out") + "' 2>'" + logs.Path("err") + "'";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << logs.Read("err");
  EXPECT_EQ(logs.Read("err"),
            "brevan export: файл сохранён, но открыть его не удалось: нет программы, которая открывает такие файлы\n");
  EXPECT_EQ(logs.Read("out"), out.Path("Закупки.xlsx") + ": 1 строка за 01.03.2024–31.03.2024\n");
}

// A shop large enough that its sales report takes a couple of seconds.
void MakeLongShop(const TempFolder& shop) {
  ShopOptions options;
  options.documents = 150000;
  std::string error;
  ASSERT_TRUE(CreateSQLiteShop(shop.Path("kesto.db"), options, &error)) << error;
  // The shop program's keys of the two look-ups per sale line: with them the
  // export takes two or three seconds here, long enough for the progress
  // line (after a second) and for a signal while the rows are written.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(shop.Path("kesto.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE INDEX payments_waybill ON payments(waybill_id);"
                         "CREATE INDEX shipment_sales_sell_item ON shipment_sales(sell_item_id);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// Waits until `child` writes its rows into its spool, an unnamed file in
// `folder` ("folder/#..." among its descriptors); false when it ended (or
// saved) first.
bool WaitForTheSpool(pid_t child, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(child) + "/fd";
  const auto end = std::chrono::steady_clock::now() + Stretched(std::chrono::seconds(60));
  while (std::chrono::steady_clock::now() < end) {
    DIR* listing = opendir(fds.c_str());
    if (!listing) return false;
    bool spooling = false;
    while (dirent* entry = readdir(listing)) {
      char target[4096];
      ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, static_cast<size_t>(n)).compare(0, folder.size() + 2, folder + "/#") == 0)
        spooling = true;
    }
    closedir(listing);
    if (spooling) return true;
    // A child that has ended (a zombie) holds no descriptor any more.
    siginfo_t ended = {};
    if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == child)
      return false;
    usleep(500);
  }
  return false;
}

// SIGINT and SIGTERM while the rows are written: the signal goes once the
// run spools its rows, however fast it has become.
TEST(ExportCommandSignalTest, InterruptLeavesNothingAtThePath) {
  TempFolder shop, out;
  MakeLongShop(shop);
  for (int signo : {SIGINT, SIGTERM}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      std::string output = out.Path("sales.xlsx"), folder = shop.path();
      execl(BREVAN_EXECUTABLE, BREVAN_EXECUTABLE, "export", "sales", "--from", "2024-01-01", "--to", "2024-12-31",
            "--folder", folder.c_str(), "--output", output.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const bool spooling = WaitForTheSpool(child, out.path());
    kill(child, signo);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(spooling) << "the run ended before it spooled its rows";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signo);
    EXPECT_TRUE(out.Entries().empty()) << "nothing at the output path, no temporary file beside it";
  }
}

// The progress line: on a terminal, rewritten in place and ended when the
// run ends; into a pipe, nothing but the saved line on stdout.
TEST(ExportCommandProgressTest, ShownOnATerminalOnly) {
  TempFolder shop, out;
  MakeLongShop(shop);
  std::string folder = shop.path();
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string output = out.Path("terminal.xlsx");
    execl(BREVAN_EXECUTABLE, BREVAN_EXECUTABLE, "export", "sales", "--from", "2024-01-01", "--to", "2024-12-31",
          "--folder", folder.c_str(), "--output", output.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string terminal;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    terminal.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << terminal;
  EXPECT_NE(terminal.find("\rЗаписано строк: "), std::string::npos) << terminal;
  EXPECT_NE(terminal.find(out.Path("terminal.xlsx") + ": "), std::string::npos) << terminal;

  std::string log = out.Path("pipe.log");
  std::string command = std::string("'") + BREVAN_EXECUTABLE + "' export sales --from 2024-01-01 --to 2024-12-31 --folder '" +
                        folder + "' --output '" + out.Path("pipe.xlsx") + "' 2>'" + log + "' | cat >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(TempFolder::ReadFile(log), "") << "no progress into a pipe or a file";
}

// The command's watching thread is gone when the command returns, on every
// way out: it reads the server's name, which the destructors at exit
// destroy. Each way out runs in a child of its own, where the command
// starts its thread afresh (it starts one once in a process), and the
// child's threads are counted before and after.
TEST(ExportCommandThreadTest, TheWatchingThreadIsJoinedBeforeTheCommandReturns) {
  // A bad command line and the help: two ways out before any run.
  for (const char* argument : {"--no-such-option", "--help"}) {
    const std::string counts = RunInChild([argument] {
      auto threads = [] {
        DIR* tasks = opendir("/proc/self/task");
        int count = 0;
        while (dirent* entry = tasks ? readdir(tasks) : nullptr)
          if (entry->d_name[0] != '.') ++count;
        if (tasks) closedir(tasks);
        return count;
      };
      const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      // The platform's thread that takes the console events comes with the
      // first handler and lives as long as the process, as on Windows: it
      // is there before the count.
      SetConsoleCtrlHandler([](DWORD) -> BOOL { return FALSE; }, TRUE);
      const int before = threads();
      char command[] = "brevan", name[] = "export";
      std::string copy = argument;
      char* argv[] = {command, name, &copy[0], nullptr};
      RunExportCommand(1, argv + 2);
      return std::to_string(threads() - before) + " threads more after the command";
    });
    EXPECT_EQ(counts, "0 threads more after the command") << argument;
  }
}

}  // namespace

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

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/shop_fixture.h"
#include "tests/common/temp_folder.h"
#include "tests/spreadsheet/workbook_reader.h"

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
    EXPECT_EQ(outcome.out, out.Path(c.file) + ": " + std::to_string(c.rows.size()) + (c.rows.size() == 1 ? " row\n" : " rows\n")) << c.report;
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
  // Only the end given: the start is the stored one.
  outcome = Run("purchases --to 2024-04-05 --output none.xlsx" + Folder());
  EXPECT_EQ(outcome.status, 3) << outcome.err;
  EXPECT_EQ(ShopFiles(), shopBefore) << "export1c.ini is not written";
}

TEST_F(ExportCommandTest, BadCommandLinesExitTwoWithTheirMessageAndWriteNothing) {
  struct Case {
    std::string arguments;
    std::string firstLine;
  };
  const Case cases[] = {
      {"sales --from 31.02.2024", "brevan export: not a date (YYYY-MM-DD or DD.MM.YYYY): 31.02.2024"},
      {"sales --to soon", "brevan export: not a date (YYYY-MM-DD or DD.MM.YYYY): soon"},
      {"sales --from 2023-02-29", "brevan export: not a date (YYYY-MM-DD or DD.MM.YYYY): 2023-02-29"},
      {"sales --from 1969-12-31", "brevan export: the date is outside 1970 to 3000: 1969-12-31"},
      {"sales --to 01.01.3001", "brevan export: the date is outside 1970 to 3000: 01.01.3001"},
      {"refunds", "brevan export: unknown report: refunds (purchases, sales or expenses)"},
      {"sales --colour", "brevan export: unknown option: --colour"},
      {"sales --output", "brevan export: --output needs a value"},
      {"", "brevan export: which report: purchases, sales or expenses?"},
      {"sales sales", "brevan export: unexpected argument: sales"},
  };
  for (const Case& c : cases) {
    Outcome outcome = Run(c.arguments + Folder());
    EXPECT_EQ(outcome.status, 2) << c.arguments;
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), c.firstLine) << c.arguments;
    EXPECT_NE(outcome.err.find("Usage: brevan export"), std::string::npos) << c.arguments;
  }
  EXPECT_EQ(Run("sales --folder '" + shop.Path("none") + "'").status, 2);
  EXPECT_TRUE(Names(out.path()).empty());
  EXPECT_EQ(ShopFiles(), shopBefore);
  Outcome help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 20), "Usage: brevan export");
}

TEST_F(ExportCommandTest, NoDataFailureAndExistingFile) {
  // No data: 3, the run's message, no file.
  Outcome outcome = Run("sales --from 2020-01-01 --to 2020-01-31" + Folder());
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.err, "В указанный период в вашей базе данных не было информации для выгрузки в Excel\n");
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
  EXPECT_EQ(outcome.err, "brevan export: " + out.Path("Закупки.xlsx") + " already exists (--overwrite replaces it)\n");
  EXPECT_EQ(out.Read("Закупки.xlsx"), "an older report");
  outcome = Run("purchases --from 2024-03-01 --to 2024-04-30 --overwrite" + Folder());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Rows(out.Path("Закупки.xlsx"), 6).size(), 2u);
  EXPECT_EQ(Names(out.path()), std::set<std::string>{"Закупки.xlsx"}) << "no old or temporary file is left";
  EXPECT_EQ(ShopFiles(), shopBefore);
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

// SIGINT and SIGTERM while the rows are written.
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
    // Let it open the database and write rows.
    usleep(700 * 1000);
    kill(child, signo);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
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

}  // namespace

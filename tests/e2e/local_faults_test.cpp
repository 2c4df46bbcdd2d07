// The faults a shop meets on its own machine, through the real binary: a
// shop file that is missing, damaged, locked or from an older shop program;
// an output folder that refuses the workbook; two exports at once; a report
// longer than the sheet; odd settings files; SIGINT and SIGTERM. Every row
// holds to one rule: no crash and no hang, a last line that says what went
// wrong, no partial or temporary file, an older report at the output path
// byte for byte, and the shop's files as they were (no journal left).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "tests/common/components.h"
#include "tests/common/refusing_folder.h"
#include "tests/common/temp_folder.h"
#include "tests/e2e/e2e_support.h"
#include "tests/spreadsheet/workbook_reader.h"

extern char** environ;

namespace {

const char kOldReport[] = "the accountant's report of February, kept by hand\n";
// Far longer than any row takes; only a hang comes near it.
const int kHangSeconds = 900;
// Moscow has kept UTC+3 the whole year round since 2014.
const int64_t kMoscowOffset = 3 * 3600;
// 2024-03-05 12:00 in Moscow.
const char kMarchDay[] = "1709629200";

// ---------------------------------------------------------------------------
// Processes


// Waits until `moment` holds while the child runs; false when it ended first.
bool AwaitMoment(ChildProcess& child, const std::function<bool()>& moment) {
  while (child.Running()) {
    if (moment()) return true;
    usleep(200);
  }
  return false;
}

// The process has its handler for the signal: the command is about to run.
bool Catches(pid_t pid, int signo) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 7, "SigCgt:") != 0) continue;
    unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
    return (mask >> (signo - 1)) & 1;
  }
  return false;
}

// The process holds the file open.
bool HasOpen(pid_t pid, const std::string& path) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& fd : FolderNames(fds)) {
    char target[PATH_MAX];
    ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == path) return true;
  }
  return false;
}


// ---------------------------------------------------------------------------
// Folders


// What a folder holds, for "as it was" checks that say briefly what
// differs: a small file by its bytes, a large one by its size and a hash
// of its bytes, a folder as such.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const std::string& name : FolderNames(folder)) {
    struct stat st;
    std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      entries[name] = "(a folder)";
      continue;
    }
    std::string bytes = TempFolder::ReadFile(path);
    entries[name] = bytes.size() <= 256 ? bytes
                                        : std::to_string(bytes.size()) + " bytes, hash " +
                                              std::to_string(std::hash<std::string>()(bytes));
  }
  return entries;
}

// ---------------------------------------------------------------------------
// One row's world

struct Scene {
  TempFolder shop, out, spare;  // spare: a second output folder, copies
  std::string report = "purchases";
  std::string from = "2024-03-01", to = "2024-03-31";  // empty: left out
  std::string output;    // the workbook; empty: report.xlsx in `out`
  bool oldReport = true; // an older report stands at the output path
  std::string after;     // the folder the row looks at afterwards; empty: `out`
  std::vector<std::string> environment = {"TZ=Europe/Moscow"};
  std::string why;       // the fixture could not be made

  std::string Output() const { return output.empty() ? out.Path("report.xlsx") : output; }
  std::string After() const { return after.empty() ? out.path() : after; }
  std::string ShopFile() const { return shop.Path("kesto.db"); }

  std::vector<std::string> Arguments() const {
    std::vector<std::string> args = {"export", report};
    if (!from.empty()) args.insert(args.end(), {"--from", from});
    if (!to.empty()) args.insert(args.end(), {"--to", to});
    args.insert(args.end(), {"--folder", shop.path(), "--output", Output(), "--overwrite"});
    return args;
  }
  // The command line with the program first, for a ChildProcess.
  std::vector<std::string> CommandLine() const {
    std::vector<std::string> argv = {BREVAN_EXECUTABLE};
    for (const std::string& a : Arguments()) argv.push_back(a);
    return argv;
  }

  BrevanRun Run() const { return RunBrevan(Arguments(), out.path(), environment, kHangSeconds); }

  void Fail(const std::string& reason) {
    if (why.empty()) why = reason;
  }
  void Sql(const std::vector<std::string>& rows) {
    std::string error;
    if (!MakeSQLiteShop(ShopFile(), rows, &error)) Fail("shop: " + error);
  }
  void Exec(const std::string& script) {
    std::string error;
    if (!ExecSQLite(ShopFile(), script, &error)) Fail("sql: " + error);
  }
  void Write(const std::string& name, const std::string& bytes) { shop.Write(name, bytes); }
};

// ---------------------------------------------------------------------------
// Fixtures

// A purchase with two payments, a paid sale taken from it and an expense,
// all on 5 March 2024.
const std::vector<std::string> kMarchShop = {
    "INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')",
    "INSERT INTO suppliers (id, name) VALUES (1, 'ИП Петров')",
    "INSERT INTO goods (id, name, decimal_places) VALUES (1, 'Сыр', 3)",
    std::string("INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, "
                "paid, is_deleted) VALUES (10, ") + kMarchDay + ", 'З-1', 1, 1, 1, 300, 300, 0)",
    "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted) "
    "VALUES (11, 10, 1, 30, 10, 0, 0, 0, 0)",
    std::string("INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (100, 10, ") + kMarchDay +
        ", 100, 0)",
    std::string("INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (101, 10, ") + kMarchDay +
        ", 200, 0)",
    std::string("INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, "
                "paid, is_deleted) VALUES (20, ") + kMarchDay + ", 'П-7', NULL, 1, -1, 250, 250, 0)",
    "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted) "
    "VALUES (21, 20, 1, 50, 5, 0, 0, 1, 0)",
    std::string("INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (30, 20, ") + kMarchDay +
        ", 250, 0)",
    "INSERT INTO shipment_sales (id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, "
    "is_production_buy) VALUES (1, 21, 11, 5, 30, 0, 0)",
    std::string("INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, "
                "expense_type_id, payment_type) VALUES (7, ") + kMarchDay + ", 'Аренда', 5000, 1, 0, -1, 1, 1)",
};

void MarchShop(Scene& s) { s.Sql(kMarchShop); }

// `count` payments of one rouble each for the March purchase, made by the
// library itself (much faster than statements one by one).
std::string Payments(int count, int firstId = 1000) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
         ") INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) SELECT " +
         std::to_string(firstId) + " + i, 10, " + kMarchDay + ", 1, 0 FROM n";
}

// A purchase whose payments alone make the report: `count` rows.
void PaymentsShop(Scene& s, int count) {
  s.Sql({kMarchShop[0], kMarchShop[1], kMarchShop[3], Payments(count)});
}

// The March shop with its payments spread over many pages, written last,
// so that the file's last pages hold payments.
void PagedShop(Scene& s) {
  s.Sql(kMarchShop);
  s.Exec(Payments(600));
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The page size that the file's header gives.
int PageSize(const std::string& path) {
  std::string bytes = TempFolder::ReadFile(path);
  if (bytes.size() < 100) return 0;
  int size = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  return size == 1 ? 65536 : size;
}

void Truncate(Scene& s, int64_t size) {
  if (truncate(s.ShopFile().c_str(), size) != 0) s.Fail("truncate");
}

// Bytes that look random and are the same on every run (xorshift), written
// over the pages [first, last) of the shop file (pages counted from 1).
void Scramble(Scene& s, int first, int last) {
  int page = PageSize(s.ShopFile());
  std::string bytes = TempFolder::ReadFile(s.ShopFile());
  if (page == 0 || static_cast<int64_t>(bytes.size()) < static_cast<int64_t>(last - 1) * page) {
    s.Fail("too few pages to scramble");
    return;
  }
  uint32_t x = 2463534242u;
  for (size_t i = static_cast<size_t>(first - 1) * page; i < static_cast<size_t>(last - 1) * page; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<char>(x & 0xFF);
  }
  std::ofstream(s.ShopFile(), std::ios::binary | std::ios::trunc) << bytes;
}

int PageCount(const std::string& path) {
  int page = PageSize(path);
  return page ? static_cast<int>(FileSize(path) / page) : 0;
}

// Firebird settings that reach nothing at once: port 1 of this machine.
const char kUnreachableServer[] = "FIREBIRD SERVER ADDRESS=127.0.0.1/1\r\nFIREBIRD DATABASE=/nowhere/shop.fdb\r\n";
const char kNoServer[] = "Не удалось подключиться к базе данных: Unable to complete network request to host \"127.0.0.1\".*";

// Expenses on 1 January 1970 (noon in Moscow), in the middle of the quarter
// before today's and today: the period tells which of them a report holds.
void PeriodShop(Scene& s) {
  time_t now = time(nullptr);
  time_t moscow = now + kMoscowOffset;
  struct tm today;
  gmtime_r(&moscow, &today);
  int quarter = today.tm_mon / 3;  // 0 for January to March
  struct tm middle = {};
  middle.tm_year = quarter == 0 ? today.tm_year - 1 : today.tm_year;
  middle.tm_mon = quarter == 0 ? 10 : (quarter - 1) * 3 + 1;  // the quarter's second month
  middle.tm_mday = 15;
  middle.tm_hour = 12;
  int64_t previousQuarter = static_cast<int64_t>(timegm(&middle)) - kMoscowOffset;
  auto expense = [](int id, int64_t when) {
    return "INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, "
           "expense_type_id, payment_type) VALUES (" +
           std::to_string(id) + ", " + std::to_string(when) + ", 'Расход " + std::to_string(id) +
           "', 100, NULL, 0, -1, 1, 1)";
  };
  s.Sql({expense(1, 9 * 3600), expense(2, previousQuarter), expense(3, static_cast<int64_t>(now))});
  s.report = "expenses";
  s.from.clear();
  s.to.clear();
}

// Bytes from the same generator, for settings files: no line in them
// forms a section.
std::string Garbage(size_t count) {
  std::string bytes;
  uint32_t x = 88172645u;
  while (bytes.size() < count) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    char c = static_cast<char>(x & 0xFF);
    if (c != '[') bytes += c;
  }
  return bytes;
}

// ---------------------------------------------------------------------------
// The run's messages

const char kConnect[] = "Не удалось подключиться к базе данных: ";
const char kQuery[] = "Не удалось выполнить запрос в базе данных: ";
const char kPrepare[] = "Не удалось подготовить запрос к базе данных: ";
const char kRead[] = "Не удалось прочитать данные из базы данных: ";
const char kSave[] = "Не удалось сохранить файл Excel: ";
const char kSaveCall[] =
    "Не удалось сохранить файл Excel: Не удалось сохранить файл Excel: Функция IDispatch::Invoke(\"SaveAs\"=0000011c) "
    "вернула ошибку ";
const char kNoData[] = "В указанный период в вашей базе данных не было информации для выгрузки в Excel";
const char kInterrupted[] = "brevan export: прервано";

// ---------------------------------------------------------------------------
// Acts

// The shop file held under an exclusive lock by this process while brevan
// (another process) runs.
BrevanRun RunLocked(Scene& s) {
  sqlite3* db = nullptr;
  BrevanRun run;
  if (sqlite3_open(s.ShopFile().c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "the lock: " << sqlite3_errmsg(db);
  } else {
    run = s.Run();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return run;
}

BrevanRun RunInRefusingFolder(Scene& s) {
  CRefusingFolder refusing(s.out.path());
  if (!refusing.Refuses()) {
    ADD_FAILURE() << "the folder still takes new files: no immutable attribute on this file system";
    return BrevanRun();
  }
  return s.Run();
}

// brevan in a mount namespace of its own where the output folder is
// `mount`ed: the namespace, and so the mount, ends with the run.
BrevanRun RunUnderMount(Scene& s, const std::string& script) {
  std::vector<std::string> argv = {"unshare", "-m", "sh", "-c", script, "sh", s.out.path(), s.spare.path()};
  for (const std::string& a : s.CommandLine()) argv.push_back(a);
  ChildProcess child(argv, s.out.path(), s.environment);
  BrevanRun run = child.Wait(kHangSeconds);
  EXPECT_NE(run.status, 125) << "the mount: " << run.err;
  return run;
}

// The output folder on a read-only file system: itself, bound read-only.
BrevanRun RunOnReadOnlyMount(Scene& s) {
  return RunUnderMount(s, "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 125; shift 2; "
                          "exec \"$@\"");
}

// The output folder on a full file system: a tmpfs of 64 KB holding what the
// folder held. Its contents end with the namespace, so they are copied to
// the spare folder for the row to look at.
BrevanRun RunOnFullMount(Scene& s) {
  s.after = s.spare.path();
  return RunUnderMount(s,
                       "folder=$1 after=$2; shift 2; "
                       "cp -a \"$folder/.\" \"$after/\" && mount -t tmpfs -o size=64k tmpfs \"$folder\" && "
                       "cp -a \"$after/.\" \"$folder/\" && find \"$after\" -mindepth 1 -delete || exit 125; "
                       "\"$@\"; status=$?; cp -a \"$folder/.\" \"$after/\"; exit $status");
}

// A signal at a moment of the run; the moment must come while it runs.
BrevanRun RunSignalled(Scene& s, int signo, const std::function<bool(Scene&, pid_t)>& moment) {
  ChildProcess child(s.CommandLine(), s.out.path(), s.environment);
  EXPECT_TRUE(AwaitMoment(child, [&] { return moment(s, child.pid()); })) << "the run ended before the moment";
  child.Signal(signo);
  return child.Wait(kHangSeconds);
}

bool AtTheStart(Scene&, pid_t pid, int signo) { return Catches(pid, signo); }
bool WhileReading(Scene& s, pid_t pid) { return HasOpen(pid, s.ShopFile()); }

// The signal comes as the new workbook, written whole, is flushed to the
// disk (its fsync, the run's first), through strace.
BrevanRun RunSignalledWhileSaving(Scene& s, const std::string& signal) {
  std::vector<std::string> argv = {"strace", "-E", kNoLeakCheckUnderStrace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync",
                                   "-e", "inject=fsync:signal=" + signal + ":when=1"};
  for (const std::string& a : s.CommandLine()) argv.push_back(a);
  ChildProcess child(argv, s.out.path(), s.environment);
  return child.Wait(kHangSeconds);
}

// Two reports to one path at once, round after round: each run ends with
// its file saved or with the save's message, and the path holds one whole
// workbook of either report, never a mix, with nothing beside it.
BrevanRun RunTwoAtOnce(Scene& s) {
  std::string error;
  // The two workbooks as each report makes it alone.
  WorkbookContent references[2];
  const char* const reports[2] = {"purchases", "expenses"};
  for (int i = 0; i < 2; ++i) {
    std::string path = s.spare.Path(std::string(reports[i]) + ".xlsx");
    BrevanRun run = RunBrevan({"export", reports[i], "--from", s.from, "--to", s.to, "--folder", s.shop.path(),
                               "--output", path},
                              s.spare.path(), s.environment, kHangSeconds);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadWorkbook(path, &references[i], &error)) << error;
  }
  BrevanRun last;
  for (int round = 0; round < 6; ++round) {
    std::vector<std::string> first = s.CommandLine(), second = s.CommandLine();
    second[2] = reports[1];
    ChildProcess a(first, s.out.path(), s.environment), b(second, s.out.path(), s.environment);
    BrevanRun runs[2] = {a.Wait(kHangSeconds), b.Wait(kHangSeconds)};
    int saved = 0;
    for (const BrevanRun& run : runs) {
      if (run.status == 0) {
        ++saved;
        EXPECT_EQ(run.err, "") << "round " << round;
      } else {
        EXPECT_EQ(run.status, 1) << "round " << round << ": " << run.err;
        EXPECT_EQ(run.err.compare(0, std::strlen(kSave), kSave), 0) << "round " << round << ": " << run.err;
      }
    }
    EXPECT_GE(saved, 1) << "round " << round;
    EXPECT_EQ(FolderNames(s.out.path()), std::set<std::string>{"report.xlsx"}) << "round " << round;
    WorkbookContent content;
    EXPECT_TRUE(ReadWorkbook(s.Output(), &content, &error)) << "round " << round << ": " << error;
    EXPECT_TRUE(content.cells == references[0].cells || content.cells == references[1].cells)
        << "round " << round << ": the workbook is neither report";
    last = runs[0];
  }
  return last;
}

// ---------------------------------------------------------------------------
// The table

enum class Left {
  Nothing,    // the output path as before: the older report, or nothing
  Saved,      // a workbook at the output path and nothing else
};

// What a row needs beyond the binary, and who looks at its runs.
enum RowNeeds : unsigned {
  kNothingMore = 0,
  kRoot = 1,       // it mounts file systems
  kReader = 2,     // it reads workbooks back with openpyxl
  kOwnChecks = 4,  // its act looks at the runs itself
  kStrace = 8,     // it stops brevan at a system call through strace
};

struct FaultCase {
  FaultCase(const char* name_, std::function<void(Scene&)> arrange_, int status_, std::string message_, Left left_,
            std::function<BrevanRun(Scene&)> act_ = {}, unsigned needs_ = kNothingMore)
      : name(name_), arrange(std::move(arrange_)), status(status_), message(std::move(message_)), left(left_),
        act(std::move(act_)), needs(needs_) {}

  const char* name;
  std::function<void(Scene&)> arrange;
  int status;
  // The last line on stderr, or stdout of a saved report; "{shop}",
  // "{output}" and "{folder}" (the output's) stand for the paths; a "*" at
  // the end matches any rest.
  std::string message;
  Left left;
  std::function<BrevanRun(Scene&)> act;  // empty: a plain run
  unsigned needs;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::string S(const char* a, const std::string& b) { return std::string(a) + b; }

const std::vector<FaultCase>& Cases() {
  static const std::vector<FaultCase> cases = {
      // The shop file.
      {"ShopFileMissing", [](Scene&) {}, 1, S(kConnect, "Database file \"{shop}/kesto.db\" does not exist"),
       Left::Nothing},
      {"ShopFileIsAFolder", [](Scene& s) { mkdir(s.ShopFile().c_str(), 0755); }, 1,
       S(kConnect, "Failed to open database"), Left::Nothing},
      {"ShopFileIsText", [](Scene& s) { s.Write("kesto.db", "Магазин: база на флешке\r\n"); }, 1,
       S(kQuery, "file is not a database"), Left::Nothing},
      {"ShopFileIsEmpty", [](Scene& s) { s.Write("kesto.db", ""); }, 1, S(kQuery, "no such table: payments"),
       Left::Nothing},
      {"ShopFileIsEmptyForSales",
       [](Scene& s) {
         s.Write("kesto.db", "");
         s.report = "sales";
       },
       1, S(kPrepare, "no such table: shipment_sales"), Left::Nothing},
      {"ShopFileCutAtAPageInTheMiddle",
       [](Scene& s) {
         PagedShop(s);
         Truncate(s, static_cast<int64_t>(PageCount(s.ShopFile()) / 2) * PageSize(s.ShopFile()));
       },
       1, S(kQuery, "database disk image is malformed"), Left::Nothing},
      {"ShopFileCutInsideItsLastPage",
       [](Scene& s) {
         PagedShop(s);
         Truncate(s, FileSize(s.ShopFile()) - PageSize(s.ShopFile()) / 2);
       },
       1, S(kConnect, "Database file \"{shop}/kesto.db\" is damaged: it ends inside a page*"), Left::Nothing},
      {"ShopFileWithItsFirstPageScrambled",
       [](Scene& s) {
         PagedShop(s);
         Scramble(s, 1, 2);
       },
       1, S(kQuery, "file is not a database"), Left::Nothing},
      {"ShopFileWithItsOtherPagesScrambled",
       [](Scene& s) {
         PagedShop(s);
         Scramble(s, 2, PageCount(s.ShopFile()) + 1);
       },
       1, S(kRead, "database disk image is malformed"), Left::Nothing},
      {"ShopFileWithItsOtherPagesScrambledForSales",
       [](Scene& s) {
         PagedShop(s);
         Scramble(s, 2, PageCount(s.ShopFile()) + 1);
         s.report = "sales";
       },
       1, S(kRead, "database disk image is malformed"), Left::Nothing},
      {"ShopFileLockedByAnotherProcess", MarchShop, 1, S(kQuery, "database is locked"), Left::Nothing, RunLocked},
      {"ShopFileLockedByAnotherProcessForSales",
       [](Scene& s) {
         MarchShop(s);
         s.report = "sales";
       },
       1, S(kPrepare, "database is locked"), Left::Nothing, RunLocked},

      // An older shop program's database.
      {"OlderShopWithoutATable",
       [](Scene& s) {
         MarchShop(s);
         s.Exec("DROP TABLE currencies");
       },
       1, S(kQuery, "no such table: currencies"), Left::Nothing},
      {"OlderShopWithoutAColumn",
       [](Scene& s) {
         MarchShop(s);
         s.Exec("ALTER TABLE payments DROP COLUMN is_deleted");
       },
       1, S(kQuery, "no such column: payments.is_deleted"), Left::Nothing},
      {"OlderShopWithoutALinkageColumn",
       [](Scene& s) {
         MarchShop(s);
         s.Exec("ALTER TABLE shipment_sales DROP COLUMN is_production_buy");
         s.report = "sales";
       },
       1, S(kPrepare, "no such column: shipment_sales.is_production_buy"), Left::Nothing},
      {"OlderShopWithoutAnExpenseColumn",
       [](Scene& s) {
         MarchShop(s);
         s.Exec("ALTER TABLE expenses DROP COLUMN payment_type");
         s.report = "expenses";
       },
       1, S(kQuery, "no such column: expenses.payment_type"), Left::Nothing},

      // The output folder.
      {"OutputFolderMissing",
       [](Scene& s) {
         MarchShop(s);
         s.output = s.out.Path("März/report.xlsx");
         s.oldReport = false;
       },
       1, S(kSaveCall, "0x80070003 (системе не удаётся найти указанный путь: {folder})"), Left::Nothing},
      {"OutputFolderIsAFile",
       [](Scene& s) {
         MarchShop(s);
         s.out.Write("reports", kOldReport);
         s.output = s.out.Path("reports/report.xlsx");
         s.oldReport = false;
       },
       1, S(kSaveCall, "0x80070003 (системе не удаётся найти указанный путь: {folder})"), Left::Nothing},
      // Symptom: a folder that is a link to itself read as "the parameter is
      // incorrect" (0x80070057).
      {"OutputFolderIsALinkToItself",
       [](Scene& s) {
         MarchShop(s);
         if (symlink("loop", s.out.Path("loop").c_str()) != 0) s.Fail("symlink");
         s.output = s.out.Path("loop/report.xlsx");
         s.oldReport = false;
       },
       1, S(kSaveCall, "0x80070781 (системе не удаётся разрешить имя файла: {output})"), Left::Nothing},
      {"OutputFolderNotWritableWithAnOlderReport", MarchShop, 1,
       S(kSaveCall, "0x80070005 (отказано в доступе: {folder})"), Left::Nothing, RunInRefusingFolder},
      {"OutputFolderNotWritable",
       [](Scene& s) {
         MarchShop(s);
         s.oldReport = false;
       },
       1, S(kSaveCall, "0x80070005 (отказано в доступе: {folder})"), Left::Nothing, RunInRefusingFolder},
      {"OutputOnAReadOnlyFileSystemWithAnOlderReport", MarchShop, 1,
       S(kSaveCall, "0x80070005 (отказано в доступе: {folder})"), Left::Nothing, RunOnReadOnlyMount, kRoot},
      {"OutputOnAReadOnlyFileSystem",
       [](Scene& s) {
         MarchShop(s);
         s.oldReport = false;
       },
       1, S(kSaveCall, "0x80070005 (отказано в доступе: {folder})"), Left::Nothing, RunOnReadOnlyMount, kRoot},
      // 3000 payments make a workbook of about 70 KB.
      {"OutputOnAFullFileSystem", [](Scene& s) { PaymentsShop(s, 3000); }, 1, S(kSaveCall, "0x80070070 (недостаточно места на диске: {output})"),
       Left::Nothing, RunOnFullMount, kRoot},
      {"TwoExportsAtOnceToOnePath",
       [](Scene& s) {
         PaymentsShop(s, 2000);
         s.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, "
                "expense_type_id, payment_type) SELECT i, " +
                std::string(kMarchDay) + ", 'Расход ' || i, 10, 1, 0, -1, 1, 1 FROM n");
       },
       0, "", Left::Saved, RunTwoAtOnce, kReader | kOwnChecks},

      // The sheet's last row.
      {"ReportPastTheSheetsLastRow", [](Scene& s) { PaymentsShop(s, 1048576); }, 1,
       "Не удалось записать данные в таблицу Excel: в листе Excel не может быть больше 1048576 строк", Left::Nothing},
      {"ReportUpToTheSheetsLastRow", [](Scene& s) { PaymentsShop(s, 1048575); }, 0, "{output}: 1048575 строк за *",
       Left::Saved},

      // kesto.ini, read as the shop program reads it.
      {"ShopSettingsOfBinaryGarbage",
       [](Scene& s) {
         MarchShop(s);
         s.Write("kesto.ini", Garbage(4096));
       },
       0, "{output}: 2 строки за *", Left::Saved},
      {"ShopSettingsWithA100KbValueCutTo254Zeros",
       [](Scene& s) {
         MarchShop(s);
         s.Write("kesto.ini", "[General]\r\nNETWORK MODE=" + std::string(100000, '0') + "1\r\n" + kUnreachableServer);
       },
       0, "{output}: 2 строки за *", Left::Saved},
      {"ShopSettingsAfterA100KbLine",
       [](Scene& s) {
         MarchShop(s);
         s.Write("kesto.ini", std::string(100000, 'x') + "\r\n[General]\r\nNETWORK MODE=1\r\n" + kUnreachableServer);
       },
       1, kNoServer, Left::Nothing},
      {"ShopSettingsWithoutGeneral",
       [](Scene& s) {
         MarchShop(s);
         s.Write("kesto.ini", std::string("NETWORK MODE=1\r\n[Network]\r\nNETWORK MODE=1\r\n") + kUnreachableServer);
       },
       0, "{output}: 2 строки за *", Left::Saved},
      {"ShopSettingsWithANetworkModeBeyondAnyNumber",
       [](Scene& s) {
         MarchShop(s);
         s.Write("kesto.ini", std::string("[General]\r\nNETWORK MODE=99999999999999999999\r\n") + kUnreachableServer);
       },
       1, kNoServer, Left::Nothing},
      {"ShopSettingsWithANetworkModeOfTwoToThe32",
       [](Scene& s) {
         MarchShop(s);
         s.Write("kesto.ini", std::string("[General]\r\nNETWORK MODE=4294967296\r\n") + kUnreachableServer);
       },
       1, kNoServer, Left::Nothing},
      {"ShopSettingsWithKeysInAnotherCase",
       [](Scene& s) {
         MarchShop(s);
         s.Write("kesto.ini", "[general]\r\nnetwork mode=1\r\nFirebird Server Address=127.0.0.1/1\r\n"
                              "firebird database=/nowhere/shop.fdb\r\n");
       },
       1, kNoServer, Left::Nothing},
      // A mark of UTF-8 (Notepad's "UTF-8") is read as a mark: the section
      // right after it is found.
      {"ShopSettingsWithAUtf8MarkBeforeGeneral",
       [](Scene& s) {
         MarchShop(s);
         s.Write("kesto.ini", std::string("\xEF\xBB\xBF[General]\r\nNETWORK MODE=1\r\n") + kUnreachableServer);
       },
       1, kNoServer, Left::Nothing},
      {"ShopSettingsWithAUtf8MarkBeforeAComment",
       [](Scene& s) {
         MarchShop(s);
         s.Write("kesto.ini", std::string("\xEF\xBB\xBF; Люмора\r\n[General]\r\nNETWORK MODE=1\r\n") + kUnreachableServer);
       },
       1, kNoServer, Left::Nothing},
      // A folder where the settings file should be: its settings cannot be
      // known, and the stale kesto.db is not taken for the shop.
      {"ShopSettingsIsAFolder",
       [](Scene& s) {
         MarchShop(s);
         mkdir(s.shop.Path("kesto.ini").c_str(), 0755);
       },
       1, S(kConnect, "файл настроек магазина {shop}/kesto.ini не удаётся прочитать: это папка, а не файл"),
       Left::Nothing},

      // export1c.ini with the dates left out of the command.
      {"PeriodSettingsOfBinaryGarbage",
       [](Scene& s) {
         PeriodShop(s);
         s.Write("export1c.ini", Garbage(4096));
       },
       0, "{output}: 1 строка за *", Left::Saved},
      {"PeriodSettingsWithEmptyValues",
       [](Scene& s) {
         PeriodShop(s);
         s.Write("export1c.ini", "[General]\r\nDate start=\r\nDate stop=\r\n");
       },
       0, "{output}: 1 строка за *", Left::Saved},
      {"PeriodSettingsIsAFolder",
       [](Scene& s) {
         PeriodShop(s);
         mkdir(s.shop.Path("export1c.ini").c_str(), 0755);
       },
       0, "{output}: 1 строка за *", Left::Saved},
      // A text reads as 0: 1 January 1970, which in UTC starts the period...
      {"PeriodSettingsWithATextStartInUtc",
       [](Scene& s) {
         PeriodShop(s);
         s.Write("export1c.ini", "[General]\r\nDate start=вчера\r\n");
         s.environment = {"TZ=UTC"};
       },
       0, "{output}: 2 строки за *", Left::Saved},
      // ...and in Moscow is a day that begins before 1970.
      {"PeriodSettingsWithATextStartInMoscow",
       [](Scene& s) {
         PeriodShop(s);
         s.Write("export1c.ini", "[General]\r\nDate start=вчера\r\n");
       },
       1, S(kQuery, "границы периода нельзя перевести в местное время"), Left::Nothing},
      // A moment before 1970 leaves the picker at today: after the end.
      {"PeriodSettingsWithANegativeStart",
       [](Scene& s) {
         PeriodShop(s);
         s.Write("export1c.ini", "[General]\r\nDate start=-86400\r\n");
       },
       3, kNoData, Left::Nothing},
      // Kept modulo 2^32: 11 July 2008, before the start.
      {"PeriodSettingsWithAStopBeyond32Bits",
       [](Scene& s) {
         PeriodShop(s);
         s.Write("export1c.ini", "[General]\r\nDate stop=99999999999\r\n");
       },
       3, kNoData, Left::Nothing},

      // Signals: 200000 payments make a run of a few seconds.
      {"SigintAtTheStart",
       [](Scene& s) {
         PaymentsShop(s, 200000);
         s.oldReport = false;
       },
       130, kInterrupted, Left::Nothing,
       [](Scene& s) { return RunSignalled(s, SIGINT, [](Scene& sc, pid_t p) { return AtTheStart(sc, p, SIGINT); }); }},
      {"SigtermAtTheStart", [](Scene& s) { PaymentsShop(s, 200000); }, 143, kInterrupted, Left::Nothing,
       [](Scene& s) {
         return RunSignalled(s, SIGTERM, [](Scene& sc, pid_t p) { return AtTheStart(sc, p, SIGTERM); });
       }},
      {"SigintWhileReading",
       [](Scene& s) {
         PaymentsShop(s, 200000);
         s.oldReport = false;
       },
       130, kInterrupted, Left::Nothing, [](Scene& s) { return RunSignalled(s, SIGINT, WhileReading); }},
      {"SigtermWhileReading", [](Scene& s) { PaymentsShop(s, 200000); }, 143, kInterrupted, Left::Nothing,
       [](Scene& s) { return RunSignalled(s, SIGTERM, WhileReading); }},
      // The workbook is written whole by then, but not yet in place: the
      // run ends, and the path is as it was.
      {"SigintWhileSaving",
       [](Scene& s) {
         PaymentsShop(s, 200000);
         s.oldReport = false;
       },
       130, kInterrupted, Left::Nothing, [](Scene& s) { return RunSignalledWhileSaving(s, "INT"); }, kStrace},
      {"SigtermWhileSavingOverAnOlderReport", [](Scene& s) { PaymentsShop(s, 200000); }, 143, kInterrupted,
       Left::Nothing, [](Scene& s) { return RunSignalledWhileSaving(s, "TERM"); }, kStrace},
  };
  return cases;
}

std::string Fill(std::string text, const Scene& s) {
  std::string folder = s.Output().substr(0, s.Output().rfind('/'));
  for (const auto& token :
       std::map<std::string, std::string>{{"{shop}", s.shop.path()}, {"{output}", s.Output()}, {"{folder}", folder}}) {
    for (size_t at; (at = text.find(token.first)) != std::string::npos;) text.replace(at, token.first.size(), token.second);
  }
  return text;
}

std::string LastLine(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

bool Matches(const std::string& actual, const std::string& expected) {
  if (!expected.empty() && expected.back() == '*')
    return actual.compare(0, expected.size() - 1, expected, 0, expected.size() - 1) == 0;
  return actual == expected;
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class LocalFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LocalFaultTest, EndsWithItsMessageAndLeavesEverythingElseAsItWas) {
  const FaultCase& c = GetParam();
  if ((c.needs & kRoot) && geteuid() != 0) BREVAN_MISSING_COMPONENT("this row mounts file systems: run it as root");
  if (c.needs & kReader) REQUIRE_WORKBOOK_READER();
  if ((c.needs & kStrace) && access("/usr/bin/strace", X_OK) != 0)
    BREVAN_MISSING_COMPONENT("strace: this row stops brevan at a system call");
  Scene s;
  c.arrange(s);
  ASSERT_EQ(s.why, "") << "the fixture";
  // The older report stands where the output goes when its folder exists.
  bool old = s.oldReport && access(s.Output().substr(0, s.Output().rfind('/')).c_str(), W_OK) == 0;
  if (old) s.out.Write(BaseName(s.Output()), kOldReport);
  std::map<std::string, std::string> outBefore = Snapshot(s.out.path());
  std::map<std::string, std::string> shopBefore = Snapshot(s.shop.path());

  BrevanRun run = c.act ? c.act(s) : s.Run();

  ASSERT_NE(run.status, -2) << "no end within " << kHangSeconds << " s: " << run.err;
  if (!(c.needs & kOwnChecks)) {
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.out.empty() ? ' ' : run.out.back(), '\n') << "one line";
      EXPECT_PRED2(Matches, LastLine(run.out), Fill(c.message, s));
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_PRED2(Matches, LastLine(run.err), Fill(c.message, s)) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }

  if (c.left == Left::Saved) {
    EXPECT_EQ(FolderNames(s.After()), std::set<std::string>{BaseName(s.Output())}) << "nothing beside the workbook";
    EXPECT_EQ(TempFolder::ReadFile(s.Output()).substr(0, 4), std::string("PK\x03\x04")) << "a workbook";
  } else if (s.after.empty()) {
    EXPECT_EQ(Snapshot(s.After()), outBefore) << "the output folder as it was";
  } else {
    std::map<std::string, std::string> expected;
    if (old) expected[BaseName(s.Output())] = kOldReport;
    EXPECT_EQ(Snapshot(s.After()), expected) << "the output folder as it was";
  }
  EXPECT_EQ(Snapshot(s.shop.path()), shopBefore) << "the shop's files as they were";
}

INSTANTIATE_TEST_SUITE_P(Faults, LocalFaultTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The program's own settings file, ~/.config/brevan/brevan.ini, that names
// the shop folder when the command line does not: one that cannot be read
// (a folder in its place, a file of another user) is named in the message,
// rather than the program's own folder taken for the shop's; one with a
// UTF-8 mark is read through it.
TEST(ShopFolderSettingsTest, AnUnreadableFileIsNamedAndAMarkedOneIsRead) {
  TempFolder home, shop, out;
  ASSERT_EQ(mkdir(home.Path(".config").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(home.Path(".config/brevan").c_str(), 0755), 0);
  const std::string settings = home.Path(".config/brevan/brevan.ini");
  std::string error;
  ASSERT_TRUE(MakeSQLiteShop(shop.Path("kesto.db"),
                             {"INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')",
                              "INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, "
                              "record_type, expense_type_id, payment_type) VALUES (7, 1709629200, 'Аренда', 5000, 1, "
                              "0, -1, 1, 1)"},
                             &error))
      << error;
  ASSERT_EQ(chmod(out.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
  const std::vector<std::string> environment = {"TZ=Europe/Moscow", "HOME=" + home.path(),
                                                "XDG_CONFIG_HOME=" + home.Path(".config"),
                                                "BREVAN_TEST_SYSTEM_SETTINGS=" + home.Path("none.ini")};
  const std::vector<std::string> arguments = {"export", "expenses", "--from", "2024-03-01", "--to", "2024-03-31",
                                              "--output", out.Path("report.xlsx")};
  const std::string kConnect = "Не удалось подключиться к базе данных: ";

  // A folder in its place.
  ASSERT_EQ(mkdir(settings.c_str(), 0755), 0);
  BrevanRun run = RunBrevan(arguments, out.path(), environment);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, kConnect + "файл настроек программы " + settings + " не удаётся прочитать: это папка, а не файл\n");
  // --folder names the shop: the settings file plays no part.
  std::vector<std::string> withFolder = arguments;
  withFolder.insert(withFolder.end(), {"--folder", shop.path()});
  run = RunBrevan(withFolder, out.path(), environment);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(unlink(out.Path("report.xlsx").c_str()), 0);
  ASSERT_EQ(rmdir(settings.c_str()), 0);

  // A file its reader may not read: brevan runs as the user nobody.
  home.Write(".config/brevan/brevan.ini", "[General]\r\nshop folder=" + shop.path() + "\r\n");
  ASSERT_EQ(chmod(settings.c_str(), 0600), 0);
  std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                       BREVAN_EXECUTABLE};
  asNobody.insert(asNobody.end(), arguments.begin(), arguments.end());
  ChildProcess nobody(asNobody, out.path(), environment);
  run = nobody.Wait(60);
  ASSERT_NE(run.status, 127) << "setpriv: " << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, kConnect + "файл настроек программы " + settings + " не удаётся прочитать: Отказано в доступе.\n");

  // Saved with a UTF-8 mark (Notepad's "UTF-8"): the shop folder is found.
  home.Write(".config/brevan/brevan.ini", "\xEF\xBB\xBF[General]\r\nshop folder=" + shop.path() + "\r\n");
  run = RunBrevan(arguments, out.path(), environment);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, out.Path("report.xlsx") + ": 1 строка за 01.03.2024–31.03.2024\n");
  EXPECT_EQ(FolderNames(out.path()), std::set<std::string>{"report.xlsx"});
}

}  // namespace

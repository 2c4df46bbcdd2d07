// The older report and the shop's own files, whatever stops the program:
// the real binary stopped at chosen system calls (strace fault injection),
// given the output paths and the shop files a person or an administrator
// can give it. At every moment the output path holds the older report
// whole or the new one whole; nothing of ours stays beside it but, after a
// kill in the middle of replacing, the hidden file of that writer, which
// the next run in the folder removes; the shop's folder stays exactly as
// it was.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/common/components.h"
#include "tests/common/temp_folder.h"
#include "tests/e2e/e2e_support.h"
#include "tests/spreadsheet/workbook_reader.h"

namespace {

const int kSeconds = 600;
const char kSave[] = "Не удалось сохранить файл Excel: ";
const char kSaveCall[] =
    "Не удалось сохранить файл Excel: Не удалось сохранить файл Excel: Функция IDispatch::Invoke(\"SaveAs\"=0000011c) "
    "вернула ошибку ";
const char kConnect[] = "Не удалось подключиться к базе данных: ";
const char kHidden[] = ".~brevan-";
// 2024-03-05 12:00 in Moscow.
const char kMarchDay[] = "1709629200";

#define REQUIRE_STRACE()                                                                          \
  do {                                                                                            \
    if (access("/usr/bin/strace", X_OK) != 0)                                                     \
      BREVAN_MISSING_COMPONENT("strace: the kill rows stop brevan at chosen system calls");       \
  } while (0)

// `count` payments of `cost` roubles each for one purchase of 5 March 2024:
// a report of `count` rows.
std::vector<std::string> PaymentShop(int count, int cost = 1) {
  return {"INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')",
          "INSERT INTO suppliers (id, name) VALUES (1, 'ИП Петров')",
          std::string("INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, "
                      "record_type, cost, paid, is_deleted) VALUES (10, ") +
              kMarchDay + ", 'З-1', 1, 1, 1, 300, 300, 0)",
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
              ") INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) SELECT 1000 + i, 10, " +
              kMarchDay + ", " + std::to_string(cost) + ", 0 FROM n"};
}

bool IsHidden(const std::string& name) { return name.compare(0, sizeof kHidden - 1, kHidden) == 0; }

struct Entry {
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string bytes;  // a link: its target
  bool operator==(const Entry& o) const { return mode == o.mode && uid == o.uid && gid == o.gid && bytes == o.bytes; }
};

// A folder's entries with their type, mode, owner and bytes.
std::map<std::string, Entry> Snapshot(const std::string& folder) {
  std::map<std::string, Entry> entries;
  for (const std::string& name : FolderNames(folder)) {
    std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    Entry& e = entries[name];
    e.mode = st.st_mode;
    e.uid = st.st_uid;
    e.gid = st.st_gid;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = readlink(path.c_str(), target, sizeof target);
      e.bytes = n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
    } else if (S_ISREG(st.st_mode)) {
      e.bytes = TempFolder::ReadFile(path);
    }
  }
  return entries;
}

std::string Describe(const std::map<std::string, Entry>& entries) {
  std::string text;
  for (const auto& e : entries)
    text += e.first + " (" + std::to_string(e.second.bytes.size()) + " bytes, mode " +
            std::to_string(e.second.mode & 07777) + ") ";
  return text.empty() ? "(nothing)" : text;
}

std::string LastLine(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

// One row's world: a shop, an output folder, a spare folder.
struct World {
  TempFolder shop, out, spare;
  std::string report = "purchases";

  explicit World(int payments = 300, int cost = 1) {
    std::string error;
    if (!MakeSQLiteShop(shop.Path("kesto.db"), PaymentShop(payments, cost), &error)) ADD_FAILURE() << error;
  }
  std::string Output(const std::string& name = "report.xlsx") const { return out.Path(name); }

  std::vector<std::string> Arguments(const std::string& output, bool overwrite) const {
    std::vector<std::string> args = {"export", report, "--from", "2024-03-01", "--to", "2024-03-31",
                                     "--folder", shop.path(), "--output", output};
    if (overwrite) args.push_back("--overwrite");
    return args;
  }
  BrevanRun Run(const std::string& output, bool overwrite) const {
    return RunBrevan(Arguments(output, overwrite), out.path(), {"TZ=Europe/Moscow"}, kSeconds);
  }
  // `before` and then brevan with the arguments, as one command line.
  BrevanRun RunWith(const std::vector<std::string>& before, const std::string& output, bool overwrite) const {
    std::vector<std::string> argv = before;
    argv.push_back(BREVAN_EXECUTABLE);
    for (const std::string& a : Arguments(output, overwrite)) argv.push_back(a);
    ChildProcess child(argv, out.path(), {"TZ=Europe/Moscow"});
    return child.Wait(kSeconds);
  }
  // brevan under strace, every thread traced, `trace` the calls to stop at
  // and `injects` strace's inject= settings.
  BrevanRun RunTraced(const std::string& trace, const std::vector<std::string>& injects, const std::string& output,
                      bool overwrite, const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> before = {"strace", "-E", kNoLeakCheckUnderStrace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + trace};
    before.insert(before.end(), extra.begin(), extra.end());
    for (const std::string& inject : injects) before.insert(before.end(), {"-e", "inject=" + inject});
    return RunWith(before, output, overwrite);
  }
  void Sql(const std::string& script) const {
    std::string error;
    if (!ExecSQLite(shop.Path("kesto.db"), script, &error)) ADD_FAILURE() << error;
  }
};

// The cells of a workbook as openpyxl reads them; empty when it cannot.
std::map<std::string, std::string> Cells(const std::string& path) {
  WorkbookContent content;
  std::string error;
  if (!ReadWorkbook(path, &content, &error)) return {{"unreadable", error}};
  return content.cells;
}

// ---------------------------------------------------------------------------
// Rows 1, 2 and 15: a kill at each step of a save.

enum class Holds { Older, Newer, Nothing, NewerOrNothing };

struct KillCase {
  const char* name;
  const char* trace;
  std::vector<std::string> injects;
  bool older;               // an older report stands at the path (and --overwrite)
  Holds holds;              // what the path holds afterwards
  bool hiddenMayStay;       // the killed writer's hidden file may stand beside it
  int status;               // 128 + the signal
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KillTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillTest, ThePathHoldsOneWholeWorkbookAndTheNextRunTidiesUp) {
  REQUIRE_STRACE();
  REQUIRE_WORKBOOK_READER();
  const KillCase& c = GetParam();
  World w(300, 1);
  // The older report: a real workbook, one rouble per row; the new one has
  // two.
  std::string older;
  if (c.older) {
    BrevanRun first = w.Run(w.Output(), false);
    ASSERT_EQ(first.status, 0) << first.err;
    older = TempFolder::ReadFile(w.Output());
  }
  std::map<std::string, std::string> olderCells = c.older ? Cells(w.Output()) : std::map<std::string, std::string>();
  w.Sql("UPDATE payments SET cost = 2");
  BrevanRun reference = w.Run(w.spare.Path("new.xlsx"), false);
  ASSERT_EQ(reference.status, 0) << reference.err;
  std::map<std::string, std::string> newerCells = Cells(w.spare.Path("new.xlsx"));
  std::map<std::string, Entry> shopBefore = Snapshot(w.shop.path());

  BrevanRun run = w.RunTraced(c.trace, c.injects, w.Output(), c.older);
  EXPECT_EQ(run.status, c.status) << run.err;

  std::set<std::string> names = FolderNames(w.out.path());
  std::set<std::string> hidden, others;
  for (const std::string& name : names) (IsHidden(name) ? hidden : others).insert(name);
  if (!c.hiddenMayStay) {
    EXPECT_TRUE(hidden.empty()) << Describe(Snapshot(w.out.path()));
  }
  EXPECT_LE(hidden.size(), 1u);
  bool atPath = others.count("report.xlsx") == 1;
  EXPECT_EQ(others.size(), atPath ? 1u : 0u) << Describe(Snapshot(w.out.path()));
  switch (c.holds) {
    case Holds::Older:
      ASSERT_TRUE(atPath) << Describe(Snapshot(w.out.path()));
      EXPECT_TRUE(TempFolder::ReadFile(w.Output()) == older) << "the older report byte for byte";
      break;
    case Holds::Newer:
      ASSERT_TRUE(atPath) << Describe(Snapshot(w.out.path()));
      EXPECT_EQ(Cells(w.Output()), newerCells) << "the whole new report";
      break;
    case Holds::Nothing:
      EXPECT_FALSE(atPath);
      break;
    case Holds::NewerOrNothing:
      if (atPath) {
        EXPECT_EQ(Cells(w.Output()), newerCells) << "the whole new report";
      }
      break;
  }
  EXPECT_TRUE(Snapshot(w.shop.path()) == shopBefore) << "the shop's folder as it was: " << Describe(Snapshot(w.shop.path()));

  // The next run in the folder removes a hidden file that stayed.
  BrevanRun next = w.Run(w.Output("next.xlsx"), false);
  EXPECT_EQ(next.status, 0) << next.err;
  std::set<std::string> expected = {"next.xlsx"};
  if (atPath) expected.insert("report.xlsx");
  EXPECT_EQ(FolderNames(w.out.path()), expected);
}

const char kFirstFsync[] = "fsync:signal=KILL:when=1";
const KillCase kKillCases[] = {
    // The new workbook is written whole and flushed, not yet at the path.
    {"KillAtTheNewWorkbooksFsync", "fsync", {kFirstFsync}, true, Holds::Older, false, 137},
    {"HangupAtTheNewWorkbooksFsync", "fsync", {"fsync:signal=HUP:when=1"}, true, Holds::Older, false, 129},
    // The first Ctrl+C asks to stop, the second ends the process at once.
    {"SecondCtrlCAtTheLink", "fsync,linkat", {"fsync:signal=INT:when=1", "linkat:signal=INT:when=1"}, true,
     Holds::Older, false, 130},
    // Replacing: the unnamed file gets a hidden name, then is renamed over.
    {"KillAtTheHiddenLink", "linkat", {"linkat:signal=KILL:when=2"}, true, Holds::Older, true, 137},
    {"KillAtTheRename", "renameat,renameat2", {"renameat,renameat2:signal=KILL:when=1"}, true, Holds::Older, true,
     137},
    // In place; the folder is being flushed.
    {"KillAtTheFoldersFsync", "fsync", {"fsync:signal=KILL:when=2"}, true, Holds::Newer, false, 137},
    // No older report: nothing, or the whole new one.
    {"KillAtTheFsyncWithoutAnOlderReport", "fsync", {kFirstFsync}, false, Holds::Nothing, false, 137},
    {"KillAtTheLinkWithoutAnOlderReport", "linkat", {"linkat:signal=KILL:when=1"}, false, Holds::NewerOrNothing,
     false, 137},
};

INSTANTIATE_TEST_SUITE_P(Steps, KillTest, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// Row 2: the unnamed files of a run leave nothing when it is killed while
// the rows are written (the spool) or while it saves.
TEST(FileSafety, AKillWhileTheRowsAreSpooledLeavesNothingBeside) {
  World w(200000);
  w.out.Write("report.xlsx", "the older report\n");
  std::vector<std::string> argv = {BREVAN_EXECUTABLE};
  for (const std::string& a : w.Arguments(w.Output(), true)) argv.push_back(a);
  ChildProcess child(argv, w.out.path(), {"TZ=Europe/Moscow"});
  // The spool has gone to its unnamed file in the output folder.
  bool spooling = false;
  std::string fds = "/proc/" + std::to_string(child.pid()) + "/fd";
  while (child.Running() && !spooling) {
    for (const std::string& fd : FolderNames(fds)) {
      char target[4096];
      ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, static_cast<size_t>(n)).compare(0, w.out.path().size() + 2,
                                                                       w.out.path() + "/#") == 0)
        spooling = true;
    }
    usleep(500);
  }
  ASSERT_TRUE(spooling) << "the run ended before it spooled into the output folder";
  child.Signal(SIGKILL);
  BrevanRun run = child.Wait(kSeconds);
  EXPECT_EQ(run.status, 137);
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"});
  EXPECT_EQ(w.out.Read("report.xlsx"), "the older report\n");
}

// Row 2, a file system without unnamed files (O_TMPFILE refused): the new
// workbook is a hidden file, locked while its writer lives; killed at its
// rename, the hidden file stays until the next run in the folder.
TEST(FileSafety, WithoutUnnamedFilesAKilledWritersHiddenFileGoesAtTheNextRun) {
  REQUIRE_STRACE();
  REQUIRE_WORKBOOK_READER();
  World w;
  w.out.Write("report.xlsx", "the older report\n");
  // -P: only the calls on the output folder; its first open makes the
  // unnamed file.
  std::vector<std::string> onFolder = {"-P", w.out.path()};
  BrevanRun saved = w.RunTraced("openat", {"openat:error=EOPNOTSUPP:when=1"}, w.Output("fallback.xlsx"), false,
                                onFolder);
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(Cells(w.Output("fallback.xlsx")).count("A301"), 1u);
  EXPECT_EQ(FolderNames(w.out.path()), (std::set<std::string>{"fallback.xlsx", "report.xlsx"}));

  BrevanRun killed = w.RunTraced("openat,renameat,renameat2",
                                 {"openat:error=EOPNOTSUPP:when=1", "renameat,renameat2:signal=KILL:when=1"},
                                 w.Output(), true, onFolder);
  EXPECT_EQ(killed.status, 137) << killed.err;
  std::set<std::string> names = FolderNames(w.out.path());
  ASSERT_EQ(names.size(), 3u) << Describe(Snapshot(w.out.path()));
  EXPECT_EQ(w.out.Read("report.xlsx"), "the older report\n");
  BrevanRun next = w.Run(w.Output("next.xlsx"), false);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(FolderNames(w.out.path()), (std::set<std::string>{"fallback.xlsx", "next.xlsx", "report.xlsx"}));
}

// Without /proc an unnamed file could never be given its name: the hidden
// file stands in. Where the file system refuses locks as well (some network
// shares), the hidden file still serves, once, and goes when it is in place.
TEST(FileSafety, WithoutProcOrLocksTheReportIsSavedAndNothingStaysBeside) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer cannot start a program without /proc.
  GTEST_SKIP() << "no /proc-less run for an AddressSanitizer build";
#endif
  BREVAN_REQUIRE_ROOT("a private mount namespace (unshare)");
  REQUIRE_STRACE();
  REQUIRE_WORKBOOK_READER();
  World w;
  w.out.Write("report.xlsx", "the older report\n");
  for (bool overwrite : {false, true}) {
    std::string output = overwrite ? w.Output() : w.Output("new.xlsx");
    std::vector<std::string> argv = {"unshare", "-m", "sh", "-c", "mount -t tmpfs none /proc || exit 125; exec \"$@\"",
                                     "sh", "strace", "-E", kNoLeakCheckUnderStrace, "-f", "-qq", "-o", "/dev/null",
                                     "-e", "trace=flock", "-e", "inject=flock:error=ENOLCK", BREVAN_EXECUTABLE};
    for (const std::string& a : w.Arguments(output, overwrite)) argv.push_back(a);
    ChildProcess child(argv, w.out.path(), {"TZ=Europe/Moscow"});
    BrevanRun run = child.Wait(kSeconds);
    ASSERT_NE(run.status, 125) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Cells(output).count("A301"), 1u) << output;
  }
  EXPECT_EQ(FolderNames(w.out.path()), (std::set<std::string>{"new.xlsx", "report.xlsx"}));
}

// Row 15: the folder is flushed after the new name is in it, so a power
// cut after exit 0 keeps the report.
TEST(FileSafety, TheFolderIsFlushedAfterTheNewNameIsInIt) {
  REQUIRE_STRACE();
  World w;
  w.out.Write("report.xlsx", "the older report\n");
  for (bool overwrite : {false, true}) {
    std::string log = w.spare.Path(overwrite ? "replace.log" : "new.log");
    std::string output = overwrite ? w.Output() : w.Output("new.xlsx");
    BrevanRun run = w.RunWith({"strace", "-E", kNoLeakCheckUnderStrace, "-f", "-qq", "-o", log, "-e", "trace=linkat,renameat,renameat2,fsync",
                               "-e", "signal=none"},
                              output, overwrite);
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream in(log);
    std::string line, folderFd;
    std::vector<std::string> calls;
    while (std::getline(in, line)) calls.push_back(line.substr(line.find_first_not_of("0123456789 ")));
    ASSERT_FALSE(calls.empty());
    // The last name given: linkat(AT_FDCWD, "/proc/self/fd/N", DIR, "new.xlsx", ...) or
    // renameat(DIR, ".~brevan-...", DIR, "report.xlsx").
    size_t placed = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].find("= 0") != std::string::npos &&
          (calls[i].compare(0, 7, "linkat(") == 0 || calls[i].compare(0, 9, "renameat(") == 0) &&
          calls[i].find(overwrite ? "\"report.xlsx\"" : "\"new.xlsx\"") != std::string::npos)
        placed = i;
    ASSERT_LT(placed, calls.size()) << "no call put the workbook in place";
    const std::string& put = calls[placed];
    folderFd = put.compare(0, 7, "linkat(") == 0 ? put.substr(put.find(", ", put.find(", ") + 2) + 2)
                                                 : put.substr(9);
    folderFd = folderFd.substr(0, folderFd.find(','));
    bool flushed = false;
    for (size_t i = placed + 1; i < calls.size(); ++i)
      if (calls[i].compare(0, 6 + folderFd.size() + 1, "fsync(" + folderFd + ")") == 0) flushed = true;
    EXPECT_TRUE(flushed) << "after " << put;
  }
}

// A signal that comes after the new workbook is in place (here: while the
// folder is flushed) does not take it away: the run says where it is. One
// that comes while it is flushed, before it is in place, ends the run with
// the older report there.
TEST(FileSafety, ASignalAfterTheSaveLeavesTheSavedWorkbookAndOneBeforeTheOlderReport) {
  REQUIRE_STRACE();
  REQUIRE_WORKBOOK_READER();
  World after;
  after.out.Write("report.xlsx", "the older report\n");
  BrevanRun saved = after.RunTraced("fsync", {"fsync:signal=TERM:when=2"}, after.Output(), true);
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, after.Output() + ": 300 строк за 01.03.2024–31.03.2024\n");
  EXPECT_EQ(FolderNames(after.out.path()), std::set<std::string>{"report.xlsx"});
  EXPECT_EQ(Cells(after.Output()).count("A301"), 1u);

  World before;
  before.out.Write("report.xlsx", "the older report\n");
  BrevanRun ended = before.RunTraced("fsync", {"fsync:signal=INT:when=1"}, before.Output(), true);
  EXPECT_EQ(ended.status, 130) << ended.err;
  EXPECT_EQ(LastLine(ended.err), "brevan export: прервано");
  EXPECT_EQ(ended.out, "");
  EXPECT_EQ(FolderNames(before.out.path()), std::set<std::string>{"report.xlsx"});
  EXPECT_EQ(before.out.Read("report.xlsx"), "the older report\n");
}

// ---------------------------------------------------------------------------
// Row 3: no --overwrite, and a file appears at the path while the workbook
// is written.

// The pid on the first line of strace's log `log` that holds `event`; 0
// while there is none.
pid_t PidAt(const std::string& log, const std::string& event) {
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(event) != std::string::npos) return static_cast<pid_t>(std::atol(line.c_str()));
  return 0;
}

TEST(FileSafety, AFileThatAppearsWhileTheWorkbookIsWrittenIsNotReplaced) {
  REQUIRE_STRACE();
  World w;
  // Stopped at the new workbook's fsync: everything is written, nothing is
  // at the path yet. strace's log says when the stop has taken hold, and
  // again when the run goes on.
  std::string log = w.spare.Path("stop.log");
  std::vector<std::string> argv = {"strace", "-E", kNoLeakCheckUnderStrace, "-f", "-qq", "-o", log, "-e", "trace=fsync",
                                   "-e", "inject=fsync:signal=STOP:when=1", BREVAN_EXECUTABLE};
  for (const std::string& a : w.Arguments(w.Output(), false)) argv.push_back(a);
  ChildProcess child(argv, w.out.path(), {"TZ=Europe/Moscow"});
  pid_t brevan = 0;
  while (child.Running() && !(brevan = PidAt(log, "--- stopped by SIGSTOP ---"))) usleep(10000);
  ASSERT_NE(brevan, 0) << "brevan never stopped at its fsync";
  w.out.Write("report.xlsx", "another program's file\n");
  while (child.Running() && !PidAt(log, "--- SIGCONT ")) {
    kill(brevan, SIGCONT);
    usleep(10000);
  }
  BrevanRun run = child.Wait(kSeconds);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(LastLine(run.err), std::string(kSave) + "File \"" + w.Output() + "\" already exists");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"});
  EXPECT_EQ(w.out.Read("report.xlsx"), "another program's file\n");
}

// Two runs without --overwrite to one path, round after round: one saves,
// the other says the file already exists.
TEST(FileSafety, TwoRunsWithoutOverwriteToOnePathNeverReplaceEachOther) {
  REQUIRE_WORKBOOK_READER();
  World w(20000);
  for (int round = 0; round < 8; ++round) {
    std::vector<std::string> argv = {BREVAN_EXECUTABLE};
    for (const std::string& a : w.Arguments(w.Output(), false)) argv.push_back(a);
    ChildProcess a(argv, w.out.path(), {"TZ=Europe/Moscow"});
    ChildProcess b(argv, w.out.path(), {"TZ=Europe/Moscow"});
    BrevanRun runs[2] = {a.Wait(kSeconds), b.Wait(kSeconds)};
    int saved = 0;
    for (const BrevanRun& run : runs) {
      if (run.status == 0) {
        ++saved;
        EXPECT_EQ(run.out, w.Output() + ": 20000 строк за 01.03.2024–31.03.2024\n");
      } else {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(LastLine(run.err).find(w.Output()), std::string::npos) << run.err;
        EXPECT_TRUE(LastLine(run.err).find(" already exists") != std::string::npos ||
                    LastLine(run.err).find(" уже существует") != std::string::npos)
            << run.err;
        if (LastLine(run.err).find(kSave) != 0) {
          EXPECT_EQ(LastLine(run.err), "brevan export: " + w.Output() + " уже существует (--overwrite заменит его)");
        }
      }
    }
    EXPECT_EQ(saved, 1) << "round " << round;
    EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"}) << "round " << round;
    EXPECT_EQ(Cells(w.Output()).count("A20001"), 1u) << "round " << round;
    unlink(w.Output().c_str());
  }
}

// ---------------------------------------------------------------------------
// Row 4: worker threads that cannot start, memory that cannot be had.

TEST(FileSafety, AWorkerThreadThatCannotStartLeavesTheWorkToTheCaller) {
  REQUIRE_STRACE();
  REQUIRE_WORKBOOK_READER();
  World w(20000);
  BrevanRun run = w.RunTraced("clone,clone3", {"clone,clone3:error=EAGAIN"}, w.Output(), false);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, w.Output() + ": 20000 строк за 01.03.2024–31.03.2024\n");
  EXPECT_EQ(Cells(w.Output()).count("A20001"), 1u);
}

TEST(FileSafety, MemoryThatCannotBeHadIsAMessageAndLeavesTheOlderReport) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' own shadow memory is far larger than any address-space
  // limit that leaves the program room to fail by itself.
  GTEST_SKIP() << "no address-space limit for a sanitizer build";
#endif
  World w(400000);
  w.out.Write("report.xlsx", "the older report\n");
  std::map<std::string, Entry> shopBefore = Snapshot(w.shop.path());
  BrevanRun run = w.RunWith({"prlimit", "--as=80000000"}, w.Output(), true);
  EXPECT_EQ(run.status, 1) << run.err;
  std::string last = LastLine(run.err);
  EXPECT_TRUE(last.find("Не удалось записать данные в таблицу Excel: ") == 0 || last.find(kSave) == 0 ||
              last == "brevan export: недостаточно памяти" ||
              last == "Не удалось прочитать данные из базы данных: out of memory")
      << run.err;
  EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"});
  EXPECT_TRUE(w.out.Read("report.xlsx") == "the older report\n");
  EXPECT_TRUE(Snapshot(w.shop.path()) == shopBefore) << Describe(Snapshot(w.shop.path()));
}

// ---------------------------------------------------------------------------
// Rows 5 and 6: the shop's database is only read.

// Runs the statements on the shop file in a child that then ends without
// closing it, as a shop program that crashed: its journal or write-ahead
// log stays.
void CrashAfter(const std::string& path, const std::vector<std::string>& statements) {
  pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(1);
    for (const std::string& sql : statements)
      if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(2);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the crashing shop program";
}

struct ShopCase {
  const char* name;
  std::function<void(World&)> arrange;
  int status;
  std::string message;  // the last line on stderr, or on stdout for a saved report; {shop} for the folder
};

void PrintTo(const ShopCase& c, std::ostream* os) { *os << c.name; }

class ShopFileTest : public ::testing::TestWithParam<ShopCase> {};

std::string Unfinished(const char* reason) {
  return std::string(kConnect) + "Database file \"{shop}/kesto.db\" was left unfinished by the shop program (" + reason +
         "): open the shop program first, so that it completes the file";
}

const ShopCase kShopCases[] = {
    // The log holds the last 50 payments; the report has them too.
    {"WriteAheadLogLeftByACrash",
     [](World& w) {
       CrashAfter(w.shop.Path("kesto.db"), {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                                           "UPDATE payments SET cost = 5 WHERE id > 1250"});
     },
     0, "{output}: 300 строк за 01.03.2024–31.03.2024"},
    {"WriteAheadLogWithoutItsIndex",
     [](World& w) {
       CrashAfter(w.shop.Path("kesto.db"), {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                                           "UPDATE payments SET cost = 5 WHERE id > 1250"});
       unlink(w.shop.Path("kesto.db-shm").c_str());
     },
     1, Unfinished("unable to open database file")},
    {"WriteAheadLogModeClosedCleanly", [](World& w) { w.Sql("PRAGMA journal_mode=WAL"); }, 0, "{output}: 300 строк за 01.03.2024–31.03.2024"},
    // The change outgrows the cache, so the file is written before the
    // commit that never comes.
    {"HotJournalLeftByACrash",
     [](World& w) {
       w.Sql("CREATE TABLE notes AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
             "SELECT i, randomblob(100) AS text FROM n");
       CrashAfter(w.shop.Path("kesto.db"),
                  {"PRAGMA cache_size=1", "BEGIN", "UPDATE notes SET text = randomblob(100)"});
       if (!w.shop.Exists("kesto.db-journal")) ADD_FAILURE() << "no journal was left";
     },
     1, Unfinished("attempt to write a readonly database")},
};

TEST_P(ShopFileTest, TheShopsFolderStaysAsItWas) {
  const ShopCase& c = GetParam();
  World w;
  c.arrange(w);
  std::map<std::string, Entry> before = Snapshot(w.shop.path());
  BrevanRun run = w.Run(w.Output(), false);
  auto fill = [&](std::string text) {
    for (const auto& token : std::map<std::string, std::string>{{"{shop}", w.shop.path()}, {"{output}", w.Output()}})
      for (size_t at; (at = text.find(token.first)) != std::string::npos;) text.replace(at, token.first.size(), token.second);
    return text;
  };
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.status == 0)
    EXPECT_EQ(run.out, fill(c.message) + "\n");
  else
    EXPECT_EQ(LastLine(run.err), fill(c.message));
  EXPECT_EQ(Describe(Snapshot(w.shop.path())), Describe(before));
  EXPECT_TRUE(Snapshot(w.shop.path()) == before) << "the shop's files byte for byte";
  if (c.status == 0 && std::string(c.name) == "WriteAheadLogLeftByACrash") {
    REQUIRE_WORKBOOK_READER();
    std::map<std::string, std::string> cells = Cells(w.Output());
    int changed = 0;
    for (const auto& cell : cells)
      if (cell.first.find_first_of("0123456789") != std::string::npos && cell.second.compare(0, 4, "n 5 ") == 0) ++changed;
    EXPECT_EQ(changed, 50) << "the payments of the log are read";
  }
}

INSTANTIATE_TEST_SUITE_P(Shops, ShopFileTest, ::testing::ValuesIn(kShopCases),
                         [](const ::testing::TestParamInfo<ShopCase>& info) { return std::string(info.param.name); });

// Row 6: brevan runs as another user than the shop program, in a folder
// both may write; afterwards the shop program still writes its database.
TEST(FileSafety, AnotherUsersRunLeavesNothingThatStopsTheShopProgram) {
  BREVAN_REQUIRE_ROOT("two users (setpriv)");
  if (access("/usr/bin/setpriv", X_OK) != 0) BREVAN_MISSING_COMPONENT("setpriv");
  struct passwd* shopUser = getpwnam("daemon");
  struct passwd* other = getpwnam("nobody");
  if (!shopUser || !other) BREVAN_MISSING_COMPONENT("the users daemon and nobody");
  for (bool live : {false, true}) {
    World w;
    w.Sql("PRAGMA journal_mode=WAL");
    std::string db = w.shop.Path("kesto.db");
    if (live)  // the shop program has its log open: its -wal and -shm are there
      CrashAfter(db, {"PRAGMA wal_autocheckpoint=0", "UPDATE payments SET cost = 3 WHERE id = 1001"});
    for (const std::string& name : FolderNames(w.shop.path())) {
      ASSERT_EQ(chown(w.shop.Path(name).c_str(), shopUser->pw_uid, shopUser->pw_gid), 0);
      ASSERT_EQ(chmod(w.shop.Path(name).c_str(), 0644), 0);
    }
    ASSERT_EQ(chown(w.shop.path().c_str(), shopUser->pw_uid, shopUser->pw_gid), 0);
    ASSERT_EQ(chmod(w.shop.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(w.out.path().c_str(), 0777), 0);
    std::map<std::string, Entry> before = Snapshot(w.shop.path());

    BrevanRun run = w.RunWith({"setpriv", "--reuid", std::to_string(other->pw_uid), "--regid",
                               std::to_string(other->pw_gid), "--clear-groups"},
                              w.Output(), false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Snapshot(w.shop.path()) == before)
        << (live ? "live log: " : "closed: ") << Describe(Snapshot(w.shop.path()));
    ChildProcess write({"setpriv", "--reuid", std::to_string(shopUser->pw_uid), "--regid",
                        std::to_string(shopUser->pw_gid), "--clear-groups", "sqlite3", db,
                        "UPDATE payments SET cost = 4 WHERE id = 1002"},
                       w.shop.path(), {});
    BrevanRun shopProgram = write.Wait(kSeconds);
    EXPECT_EQ(shopProgram.status, 0) << "the shop program afterwards: " << shopProgram.err;
  }
}

// ---------------------------------------------------------------------------
// Row 7: never over the shop's own files, whatever the spelling.

TEST(FileSafety, AReportIsNeverSavedOverTheShopsFiles) {
  World w;
  w.shop.Write("kesto.ini", "[General]\r\nNETWORK MODE=0\r\n");
  w.shop.Write("export1c.ini", "[General]\r\nDate start=0\r\n");
  ASSERT_EQ(symlink(w.shop.Path("kesto.db").c_str(), w.out.Path("link.xlsx").c_str()), 0);
  ASSERT_EQ(link(w.shop.Path("kesto.ini").c_str(), w.spare.Path("second.xlsx").c_str()), 0);
  std::map<std::string, Entry> before = Snapshot(w.shop.path());
  std::string shopName = w.shop.path().substr(w.shop.path().rfind('/') + 1);
  for (const std::string& output :
       {w.shop.Path("kesto.db"), w.shop.Path("kesto.ini"), w.shop.Path("export1c.ini"), w.out.Path("link.xlsx"),
        w.spare.Path("second.xlsx"), w.shop.path() + "/../" + shopName + "/kesto.db"}) {
    BrevanRun run = w.Run(output, true);
    EXPECT_EQ(run.status, 1) << output << ": " << run.err;
    EXPECT_EQ(LastLine(run.err), std::string(kSave) + "файл \"" + output +
                                     "\" — это файл программы магазина или её настроек, отчёт не записывается "
                                     "поверх него");
    EXPECT_TRUE(Snapshot(w.shop.path()) == before) << output;
  }
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"link.xlsx"});
}

// ---------------------------------------------------------------------------
// Rows 8 and 9: the replaced file's mode and group; links.

TEST(FileSafety, AReplacedReportKeepsItsModeAndGroup) {
  BREVAN_REQUIRE_ROOT("a group that is not the process's own");
  struct group* staff = getgrnam("staff");
  if (!staff) BREVAN_MISSING_COMPONENT("the group staff");
  World w;
  const struct {
    mode_t mode;
    gid_t gid;
  } cases[] = {{0600, getegid()}, {0660, staff->gr_gid}, {0640, staff->gr_gid}};
  for (const auto& c : cases) {
    w.out.Write("report.xlsx", "the older report\n");
    ASSERT_EQ(chown(w.Output().c_str(), static_cast<uid_t>(-1), c.gid), 0);
    ASSERT_EQ(chmod(w.Output().c_str(), c.mode), 0);
    BrevanRun run = w.Run(w.Output(), true);
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat st;
    ASSERT_EQ(stat(w.Output().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(TempFolder::ReadFile(w.Output()).substr(0, 2), "PK");
  }
}

// Without unnamed files the new workbook has a name in the folder from its
// first moment: replacing a private report, it is made private, not open to
// everyone until it takes the older file's mode (a reader quick enough
// would keep it open and read the whole report). strace's log shows the
// mode each hidden file is made with.
TEST(FileSafety, WithoutUnnamedFilesTheNewFileOfAPrivateReportIsNeverOpenToOthers) {
  REQUIRE_STRACE();
  REQUIRE_WORKBOOK_READER();
  World w;
  w.out.Write("report.xlsx", "the older report\n");
  ASSERT_EQ(chmod(w.Output().c_str(), 0600), 0);
  std::string log = w.spare.Path("made.log");
  BrevanRun run = w.RunTraced("openat", {"openat:error=EOPNOTSUPP:when=1"}, w.Output(), true,
                              {"-P", w.out.path(), "-o", log});
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(log);
  std::vector<std::string> made;
  for (std::string line; std::getline(in, line);)
    if (line.find(kHidden) != std::string::npos && line.find("O_CREAT") != std::string::npos) made.push_back(line);
  ASSERT_FALSE(made.empty()) << "no hidden file was made";
  for (const std::string& line : made) EXPECT_NE(line.find(", 0600)"), std::string::npos) << line;
  struct stat st;
  ASSERT_EQ(stat(w.Output().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(0600));
  EXPECT_EQ(Cells(w.Output()).count("A301"), 1u);
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"});
}

TEST(FileSafety, ALinkAtThePathCountsAndIsKept) {
  World w;
  ASSERT_EQ(mkdir(w.spare.Path("archive").c_str(), 0755), 0);
  std::string target = w.spare.Path("archive/march.xlsx");
  ASSERT_EQ(symlink(target.c_str(), w.Output().c_str()), 0);
  // Dangling, without --overwrite: something is there.
  BrevanRun refused = w.Run(w.Output(), false);
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_EQ(LastLine(refused.err), "brevan export: " + w.Output() + " уже существует (--overwrite заменит его)");
  EXPECT_EQ(FolderNames(w.spare.Path("archive")), std::set<std::string>());
  // With it: the file the link names is written in its own folder, twice
  // (a new one, then over it).
  for (int round = 0; round < 2; ++round) {
    BrevanRun run = w.Run(w.Output(), true);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat st;
    ASSERT_EQ(lstat(w.Output().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "round " << round;
    EXPECT_EQ(FolderNames(w.spare.Path("archive")), std::set<std::string>{"march.xlsx"});
    EXPECT_EQ(TempFolder::ReadFile(target).substr(0, 2), "PK");
  }
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"});
}

// ---------------------------------------------------------------------------
// Rows 10 and 11: the final path.

TEST(FileSafety, AFolderAsOutputGetsTheReportsOwnName) {
  World w;
  ASSERT_EQ(mkdir(w.out.Path("reports").c_str(), 0755), 0);
  for (const std::string& output : {w.out.Path("reports"), w.out.Path("reports/")}) {
    BrevanRun run = w.Run(output, true);
    EXPECT_EQ(run.status, 0) << output << ": " << run.err;
    EXPECT_EQ(run.out, w.out.Path("reports/Закупки.xlsx") + ": 300 строк за 01.03.2024–31.03.2024\n") << output;
  }
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"reports"});
  EXPECT_EQ(FolderNames(w.out.Path("reports")), std::set<std::string>{"Закупки.xlsx"});
}

TEST(FileSafety, EveryMessageNamesTheFinalPath) {
  World w;
  w.out.Write("rep.xlsx", "the older report\n");
  BrevanRun refused = w.Run(w.out.Path("rep"), false);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(LastLine(refused.err), "brevan export: " + w.Output("rep.xlsx") + " уже существует (--overwrite заменит его)");
  BrevanRun saved = w.Run(w.out.Path("rep"), true);
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, w.Output("rep.xlsx") + ": 300 строк за 01.03.2024–31.03.2024\n");
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"rep.xlsx"});
}

// ---------------------------------------------------------------------------
// Rows 12 and 13: the result line, the file-size limit.

TEST(FileSafety, AResultLineThatCannotBeWrittenIsAFailureWithTheWorkbookSaved) {
  const struct {
    const char* name;
    const char* shell;  // runs "$@" with stdout so
    const char* reason;
  } cases[] = {
      {"closed", "exec \"$@\" >&-", "Bad file descriptor"},
      {"full", "exec \"$@\" >/dev/full", "No space left on device"},
      {"a pipe nobody reads", "exec 3>&1; { \"$@\"; echo $? >&3; } | exec 0<&- 3>&-; exit 0",
       "Broken pipe"},
  };
  for (const auto& c : cases) {
    World w;
    BrevanRun run = w.RunWith({"bash", "-c", c.shell, "bash"}, w.Output(), false);
    int status = run.status;
    std::string out = run.out;
    if (std::string(c.name) == "a pipe nobody reads") {
      // The status came through the shell's own stdout.
      status = std::atoi(out.c_str());
    }
    EXPECT_EQ(status, 1) << c.name << ": " << run.err;
    EXPECT_EQ(LastLine(run.err), std::string("brevan export: строку итога не удалось вывести (") + c.reason +
                                     "), отчёт сохранён: " + w.Output())
        << c.name;
    EXPECT_EQ(TempFolder::ReadFile(w.Output()).substr(0, 2), "PK") << c.name;
  }
}

TEST(FileSafety, AWorkbookBeyondTheFileSizeLimitIsMessage10AndTheOlderReportStays) {
  World w(5000);
  w.out.Write("report.xlsx", "the older report\n");
  BrevanRun run = w.RunWith({"bash", "-c", "ulimit -f 32; exec \"$@\"", "bash"}, w.Output(), true);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(LastLine(run.err), std::string(kSaveCall) +
                                   "0x800700df (размер файла превышает допустимый предел, и файл не может быть "
                                   "сохранён: " + w.Output() + ")");
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"});
  EXPECT_EQ(w.out.Read("report.xlsx"), "the older report\n");
}

// ---------------------------------------------------------------------------
// Row 14: TMPDIR plays no part; the output's own disk does.

TEST(FileSafety, TheTemporaryFolderPlaysNoPart) {
  REQUIRE_WORKBOOK_READER();
  World w(200000);
  std::string unwritable = w.spare.Path("locked");
  ASSERT_EQ(mkdir(unwritable.c_str(), 0500), 0);
  for (const std::string& tmpdir : {w.spare.Path("missing"), unwritable, std::string("/proc")}) {
    BrevanRun run = w.RunWith({"env", "TMPDIR=" + tmpdir}, w.Output(), true);
    EXPECT_EQ(run.status, 0) << tmpdir << ": " << run.err;
    EXPECT_EQ(run.out, w.Output() + ": 200000 строк за 01.03.2024–31.03.2024\n") << tmpdir;
  }
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"});
  EXPECT_EQ(Cells(w.Output()).count("A200001"), 1u);
}

// A large report onto a disk that fills while its rows are spooled there:
// the save's message, the older report as it was.
TEST(FileSafety, AFullOutputDiskIsTheSavesMessage) {
  BREVAN_REQUIRE_ROOT("a small file system of its own (mount)");
  World w(200000);
  w.out.Write("report.xlsx", "the older report\n");
  std::vector<std::string> argv = {"unshare", "-m", "sh", "-c",
                                   "folder=$1; shift; mount -t tmpfs -o size=1m tmpfs \"$folder\" || exit 125; "
                                   "echo 'the older report' > \"$folder/report.xlsx\"; \"$@\"; status=$?; "
                                   "ls -A \"$folder\" >&2; cat \"$folder/report.xlsx\" >&2; exit $status",
                                   "sh", w.spare.path(), BREVAN_EXECUTABLE};
  for (const std::string& a : w.Arguments(w.spare.Path("report.xlsx"), true)) argv.push_back(a);
  ChildProcess child(argv, w.out.path(), {"TZ=Europe/Moscow"});
  BrevanRun run = child.Wait(kSeconds);
  ASSERT_NE(run.status, 125) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  std::string tail = std::string(kSaveCall) + "0x80070070 (недостаточно места на диске: " + w.spare.Path("report.xlsx") +
                     ")\nreport.xlsx\nthe older report\n";
  ASSERT_GE(run.err.size(), tail.size()) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail);
}

}  // namespace

// The real binary on a shop whose program starts while an export reads:
// a log-keeping SQLite shop closed cleanly (no log files beside it) is read
// as it is, with no lock the shop program would wait for; the shop program
// then commits and copies its log into the file half-way through the read.
// The report is of one state of the shop or none: never rows of both
// states, never "damaged" for a whole database.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/common/temp_folder.h"
#include "tests/e2e/e2e_support.h"
#include "tests/fixtures/shop_fixture.h"

namespace {

// Whether process `pid` holds the file at `path` open.
bool HoldsOpen(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* folder = opendir(fds.c_str());
  if (!folder) return false;
  bool found = false;
  while (dirent* entry = readdir(folder)) {
    char target[4096] = {};
    if (readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1) > 0 && path == target) found = true;
  }
  closedir(folder);
  return found;
}

struct WriterCase {
  const char* name;
  const char* change;  // the shop program's transaction
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class ShopProgramWritesTest : public ::testing::TestWithParam<WriterCase> {
 protected:
  static void SetUpTestSuite() {
    // A shop whose sales report of 2024 takes a second or more to read.
    ShopOptions options;
    options.documents = 100000;
    std::string error;
    s_ready = CreateSQLiteShop(s_shop->Path("kesto.db"), options, &error) &&
              ExecSQLite(s_shop->Path("kesto.db"), "PRAGMA journal_mode=WAL;", &error);
    s_error = error;
  }
  static void TearDownTestSuite() { delete s_shop; }
  static TempFolder* s_shop;
  static bool s_ready;
  static std::string s_error;
};

TempFolder* ShopProgramWritesTest::s_shop = new TempFolder();
bool ShopProgramWritesTest::s_ready = false;
std::string ShopProgramWritesTest::s_error;

TEST_P(ShopProgramWritesTest, TheReportIsOfOneStateOrNone) {
  ASSERT_TRUE(s_ready) << s_error;
  TempFolder shop, out;
  const std::string db = shop.Path("kesto.db");
  shop.Write("kesto.db", TempFolder::ReadFile(s_shop->Path("kesto.db")));
  ASSERT_FALSE(shop.Exists("kesto.db-wal"));
  ASSERT_FALSE(shop.Exists("kesto.db-shm"));
  ChildProcess child({BREVAN_EXECUTABLE, "export", "sales", "--from", "2024-01-01", "--to", "2024-12-31",
                      "--folder", shop.path(), "--output", out.Path("sales.xlsx")},
                     out.path(), {"TZ=UTC"});
  // The shop program starts once the export has the file open.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!HoldsOpen(child.pid(), db) && child.Running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(child.Running()) << "the export ended before the shop program started";
  std::string error;
  ASSERT_TRUE(ExecSQLite(db, std::string("BEGIN; ") + GetParam().change + "; COMMIT; PRAGMA wal_checkpoint(TRUNCATE);",
                         &error))
      << error;
  ASSERT_TRUE(child.Running()) << "the export ended before the shop program's change was in the file";
  BrevanRun run = child.Wait(120);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Не удалось прочитать данные из базы данных: Database file \"" + db +
                         "\" was changed by the shop program while it was read, so what was read may mix its states "
                         "before and after the change; run the export again\n");
  EXPECT_TRUE(FolderNames(out.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShopProgramWritesTest,
    ::testing::Values(WriterCase{"EveryLinesVatNegated", "UPDATE waybill_items SET vat=-vat"},
                      // The same rows again, in pages of their own.
                      WriterCase{"TheSameRowsWrittenAnew",
                                 "CREATE TEMP TABLE lines AS SELECT * FROM waybill_items; DELETE FROM waybill_items; "
                                 "INSERT INTO waybill_items SELECT * FROM lines"},
                      WriterCase{"TheFileRewritten", "DELETE FROM expenses"}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace

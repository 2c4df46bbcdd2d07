// The database side of the sales export alone, through the database
// interface as the export reaches it: the main query read forward, and
// for each sale line the linkage statement reset, bound, run and read
// (every column, by name). No workbook.
//
//   bench_linkage_cost sqlite SHOP.db [--read-transaction] [--lines N]
//   bench_linkage_cost firebird ADDRESS [--read-transaction] [--lines N]
//       (SYSDBA, password from BREVAN_FB_PASSWORD)
//   bench_linkage_cost sql
//       prints the two statements (main query for 2024, a line "--", the
//       linkage) for peers in other languages
//
// Without --read-transaction the statements run as the export runs them;
// with it, inside one transaction begun before them. --lines stops the
// linkage after N sale lines (for a shop without the link index, where a
// line takes milliseconds or seconds).
//
// The period is 2024 (UTC). Prints one line: the sale lines, the seconds of
// the main query alone, the microseconds per sale line of the linkage, and
// the lines it was measured on.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/report_sql.h"
#include "db/firebird_database.h"
#include "db/sqlite_database.h"

namespace {

const int64_t kYearStart = 1704067200, kYearEnd = 1735689599;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Fail(const char* what, const CString& error) {
  std::fprintf(stderr, "bench_linkage_cost: %s: %s\n", what, error.GetString());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "sql") == 0) {
    std::printf("%s\n--\n%s\n", SalesQuery(kYearStart, kYearEnd).c_str(), SalesLinkage().c_str());
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s sqlite SHOP.db | firebird ADDRESS [--read-transaction] | sql\n", argv[0]);
    return 2;
  }
  bool firebird = std::strcmp(argv[1], "firebird") == 0;
  bool readTransaction = false;
  long maxLines = -1;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--read-transaction") == 0) readTransaction = true;
    else if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) maxLines = std::atol(argv[++i]);
  }
  std::unique_ptr<CAbstractDatabase> db(firebird ? static_cast<CAbstractDatabase*>(new CFireBirdDatabase())
                                                 : new CSQLiteDatabase());
  const char* password = std::getenv("BREVAN_FB_PASSWORD");
  CString error;
  if (!db->Connect(argv[2], "SYSDBA", firebird && password ? password : "", error)) return Fail(argv[2], error);
  if (readTransaction && !db->BeginTransaction(error)) return Fail("begin", error);

  std::string query = SalesQuery(kYearStart, kYearEnd);
  // The main query's cost alone: every row read, nothing else.
  auto start = std::chrono::steady_clock::now();
  CAbstractRecordset* lines = nullptr;
  if (!db->OpenRecordset(query.c_str(), error, &lines)) return Fail("query", error);
  long count = 0;
  while (lines->Fetch()) {
    ++count;
    for (int c = 0; c < lines->GetColumnCount(); ++c) lines->GetString(c);
  }
  lines->Close();
  delete lines;
  double queryTime = Seconds(start);

  CAbstractRecordset* linkage = nullptr;
  if (!db->Prepare(SalesLinkage().c_str(), error, &linkage)) return Fail("linkage", error);
  if (!db->OpenRecordset(query.c_str(), error, &lines)) return Fail("query", error);
  double linkageTime = 0;
  long linked = 0;
  while ((maxLines < 0 || linked < maxLines) && lines->Fetch()) {
    ++linked;
    for (int c = 0; c < lines->GetColumnCount(); ++c) lines->GetString(c);
    auto at = std::chrono::steady_clock::now();
    if (!db->ResetRecordset(linkage, error) || !db->BindInt(linkage, 0, lines->GetInt(0), error) ||
        !db->ExecutePrepared(linkage, error))
      return Fail("linkage", error);
    while (linkage->Fetch()) {
      linkage->GetInt("waybill_date");
      linkage->GetDouble("quantity");
      linkage->GetDouble("buy_price");
      linkage->GetString("currency_code");
      linkage->GetString("waybill_number");
    }
    linkageTime += Seconds(at);
  }
  linkage->Close();
  delete linkage;
  lines->Close();
  delete lines;
  if (db->IsInTransaction()) db->RollbackTransaction(error);
  db->Disconnect();
  // lines, main query seconds, linkage microseconds per line, lines linked
  std::printf("%ld %.3f %.2f %ld\n", count, queryTime, linked ? linkageTime * 1e6 / linked : 0.0, linked);
  return 0;
}

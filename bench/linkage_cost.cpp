// The database side of the sales export alone, through the database
// interface as the export reaches it: the main query read forward, every
// column by name; then the linkage of the whole period, run once and read
// forward. No workbook.
//
//   bench_linkage_cost sqlite SHOP.db
//   bench_linkage_cost firebird ADDRESS   (SYSDBA, password from BREVAN_FB_PASSWORD)
//   bench_linkage_cost sql
//       prints the two statements (main query for 2024, a line "--", the
//       linkage with the bounds of 2024 written in) for peers in other
//       languages
//
// The period is 2024 (UTC). Prints one line: the sale lines, the links,
// the seconds of the main query and the seconds of the linkage.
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

// Reads every row of a recordset, each column as the export reads it;
// returns the rows, or -1 on a read error.
long ReadAll(CAbstractRecordset& rows, const char* const* names) {
  long count = 0;
  while (rows.Fetch()) {
    ++count;
    for (const char* const* name = names; *name; ++name) rows.GetString(*name);
  }
  CString error;
  return rows.GetFetchError(error) ? -1 : count;
}

// The linkage with the period written in, for a script that binds nothing.
std::string LinkageFor2024() {
  std::string text = SalesLinkage();
  for (int64_t bound : {kYearStart, kYearEnd}) {
    size_t at = text.find('?');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(bound));
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "sql") == 0) {
    std::printf("%s\n--\n%s\n", SalesQuery(kYearStart, kYearEnd).c_str(), LinkageFor2024().c_str());
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s sqlite SHOP.db | firebird ADDRESS | sql\n", argv[0]);
    return 2;
  }
  bool firebird = std::strcmp(argv[1], "firebird") == 0;
  std::unique_ptr<CAbstractDatabase> db(firebird ? static_cast<CAbstractDatabase*>(new CFireBirdDatabase())
                                                 : new CSQLiteDatabase());
  const char* password = std::getenv("BREVAN_FB_PASSWORD");
  CString error;
  if (!db->Connect(argv[2], "SYSDBA", firebird && password ? password : "", error)) return Fail(argv[2], error);

  static const char* const kLineColumns[] = {"id", "waybill_date", "good_name", "waybill_number",
                                             "last_payment_date", "price", "quantity", "discount",
                                             "currency_id", "vat", "tax_mode", "decimal_places", nullptr};
  static const char* const kLinkColumns[] = {"sale_line_id", "waybill_date", "quantity", "buy_price",
                                             "currency_id", "waybill_number", nullptr};
  auto start = std::chrono::steady_clock::now();
  CAbstractRecordset* lines = nullptr;
  if (!db->OpenRecordset(SalesQuery(kYearStart, kYearEnd).c_str(), error, &lines)) return Fail("query", error);
  long count = ReadAll(*lines, kLineColumns);
  lines->Close();
  delete lines;
  double queryTime = Seconds(start);
  if (count < 0) return Fail("query", CString("read error"));

  start = std::chrono::steady_clock::now();
  CAbstractRecordset* linkage = nullptr;
  if (!db->Prepare(SalesLinkage().c_str(), error, &linkage)) return Fail("linkage", error);
  if (!db->BindInt64(linkage, 0, kYearStart, error) || !db->BindInt64(linkage, 1, kYearEnd, error) ||
      !db->ExecutePrepared(linkage, error))
    return Fail("linkage", error);
  long links = ReadAll(*linkage, kLinkColumns);
  linkage->Close();
  delete linkage;
  double linkageTime = Seconds(start);
  if (links < 0) return Fail("linkage", CString("read error"));

  if (db->IsInTransaction()) db->RollbackTransaction(error);
  db->Disconnect();
  std::printf("%ld %ld %.3f %.3f\n", count, links, queryTime, linkageTime);
  return 0;
}

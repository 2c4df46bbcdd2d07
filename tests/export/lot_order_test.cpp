// The order of a sale line's lots, which the row writer gives them itself:
// it must be the order the database's own ORDER BY waybill_date,
// purchase line, link would give, on each engine, for the values a shop
// can hold there.
#include "export/lot_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/firebird_database.h"
#include "tests/db/sqlite_test_support.h"
#include "tests/firebird/firebird_test_support.h"

namespace {

// The link ids in the order the comparison puts the rows of `rows` (link,
// purchase line, date), read as they come.
std::vector<int64_t> SortedByTheWriter(CAbstractRecordset& rows) {
  std::vector<LotKey> keys;
  while (rows.Fetch()) {
    LotKey key;
    key.link = rows.GetInt64(0);
    key.purchaseLine = rows.GetInt64(1);
    key.date = ReadLotDate(rows, 2);
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end(), LotBefore);
  std::vector<int64_t> links;
  for (const LotKey& key : keys) links.push_back(key.link);
  return links;
}

std::vector<int64_t> Links(CAbstractRecordset& rows) {
  std::vector<int64_t> links;
  while (rows.Fetch()) links.push_back(rows.GetInt64(0));
  return links;
}

const char kUnordered[] = "SELECT link, line, lot_date FROM lots";
const char kOrdered[] = "SELECT link, line, lot_date FROM lots ORDER BY lot_date, line, link";

// The writer's order of the rows of `unordered` is that of `ordered`, the
// same `rows` rows in the database's order. Frees both.
void ExpectTheDatabasesOrder(CAbstractRecordset* unordered, CAbstractRecordset* ordered, size_t rows) {
  ASSERT_TRUE(unordered && ordered);
  const std::vector<int64_t> expected = Links(*ordered);
  ASSERT_EQ(expected.size(), rows);
  EXPECT_EQ(SortedByTheWriter(*unordered), expected);
  for (CAbstractRecordset* rs : {ordered, unordered}) {
    rs->Close();
    delete rs;
  }
}

class SQLiteLotOrderTest : public SQLiteTest {};

// SQLite keeps what it is given in an INTEGER column: NULL, integers,
// reals (also equal to an integer), texts (a number's digits too), which
// sort after every number, byte by byte.
TEST_F(SQLiteLotOrderTest, TheWritersOrderIsTheDatabasesOwn) {
  Open(
      "CREATE TABLE lots (link INTEGER PRIMARY KEY, line INTEGER, lot_date INTEGER);"
      "INSERT INTO lots VALUES (1, 5, 1709467052), (2, 4, 1709467052), (3, 4, NULL), (4, 9, 1709467051.5),"
      "(5, 1, 'abc'), (6, 1, 'Abc'), (7, 2, '10 мая'), (8, 3, 1709467052.0), (9, 3, 1709467052),"
      "(10, 7, -86400), (11, 7, 9007199254740993), (12, 7, 9007199254740992.0), (13, 2, NULL),"
      "(14, 4, 1709467052), (15, 1, 'abc'), (16, 0, 'яблоко'), (17, 0, 'ёлка'), (18, 6, 0);");
  ExpectTheDatabasesOrder(Query(kUnordered), Query(kOrdered), 18);
}

// Firebird's own types for the date in a dialect 1 shop, NULL first.
TEST_F(FirebirdTest, TheLotOrderIsTheDatabasesOwn) {
  for (const char* type : {"integer", "double precision", "numeric(15, 2)"}) {
    SCOPED_TRACE(type);
    Exec(("create table lots (link integer not null, line integer, lot_date " + std::string(type) + ")").c_str());
    Exec(
        "insert into lots values (1, 5, 1709467052); insert into lots values (2, 4, 1709467052);"
        "insert into lots values (3, 4, null); insert into lots values (4, 9, -86400);"
        "insert into lots values (5, 1, 1709467052.25); insert into lots values (6, 17, 1709467052);"
        "insert into lots values (7, 2, null); insert into lots values (8, 3, 0)");
    ExpectTheDatabasesOrder(Query(kUnordered), Query(kOrdered), 8);
    Exec("drop table lots");
  }
}

}  // namespace

// The order of a sale line's lots, which the row writer gives them itself:
// it must be the order the database's own ORDER BY waybill_date,
// purchase line, quantity, buy_price would give, on each engine, for the
// values a shop can hold there.
#include "export/lot_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db/firebird_database.h"
#include "tests/db/sqlite_test_support.h"
#include "tests/firebird/firebird_test_support.h"

namespace {

// The link ids in the order the comparison puts the rows of `rows` (link,
// purchase line, date, quantity, buying price), read as they come. The
// link id only names the row.
std::vector<int64_t> SortedByTheWriter(CAbstractRecordset& rows) {
  std::vector<std::pair<LotKey, int64_t>> keys;
  while (rows.Fetch()) {
    std::pair<LotKey, int64_t> key;
    key.second = rows.GetInt64(0);
    key.first.purchaseLine = rows.GetInt64(1);
    key.first.date = ReadLotValue(rows, 2);
    key.first.quantity = ReadLotValue(rows, 3);
    key.first.buyPrice = ReadLotValue(rows, 4);
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end(), [](const std::pair<LotKey, int64_t>& a, const std::pair<LotKey, int64_t>& b) {
    return LotBefore(a.first, b.first);
  });
  std::vector<int64_t> links;
  for (const auto& key : keys) links.push_back(key.second);
  return links;
}

std::vector<int64_t> Links(CAbstractRecordset& rows) {
  std::vector<int64_t> links;
  while (rows.Fetch()) links.push_back(rows.GetInt64(0));
  return links;
}

const char kUnordered[] = "SELECT link, line, lot_date, quantity, buy_price FROM lots";
const char kOrdered[] =
    "SELECT link, line, lot_date, quantity, buy_price FROM lots ORDER BY lot_date, line, quantity, buy_price";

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

// SQLite keeps what it is given in an INTEGER or DOUBLE column: NULL,
// integers, reals (also equal to an integer), texts (a number's digits
// too), which sort after every number, byte by byte. Lots of one date and
// purchase line come by quantity, then by buying price.
TEST_F(SQLiteLotOrderTest, TheWritersOrderIsTheDatabasesOwn) {
  Open(
      "CREATE TABLE lots (link INTEGER PRIMARY KEY, line INTEGER, lot_date INTEGER, quantity DOUBLE PRECISION, "
      "buy_price DOUBLE PRECISION);"
      "INSERT INTO lots VALUES (1, 5, 1709467052, 1, 1), (2, 4, 1709467052, 3, 10), (3, 4, NULL, 1, 1),"
      "(4, 9, 1709467051.5, 1, 1), (5, 1, 'abc', 2, 1), (6, 1, 'Abc', 1, 1), (7, 2, '10 мая', 1, 1),"
      "(8, 3, 1709467052.0, 1, 1), (9, 3, 1709467052, 2, 1), (10, 7, -86400, 1, 1),"
      "(11, 7, 9007199254740993, 1, 1), (12, 7, 9007199254740992.0, 1, 1), (13, 2, NULL, 1, 1),"
      "(14, 4, 1709467052, 2.5, 10), (15, 1, 'abc', 1, 1), (16, 0, 'яблоко', 1, 1), (17, 0, 'ёлка', 1, 1),"
      "(18, 6, 0, 1, 1), (19, 4, 1709467052, 3, 9.5), (20, 4, 1709467052, NULL, 99), (21, 4, 1709467052, 3, NULL),"
      "(22, 4, 1709467052, '3', 1), (23, 4, 1709467052, 3, 'x');");
  ExpectTheDatabasesOrder(Query(kUnordered), Query(kOrdered), 23);
}

// Firebird's own types for the date in a dialect 1 shop, NULL first.
TEST_F(FirebirdTest, TheLotOrderIsTheDatabasesOwn) {
  for (const char* type : {"integer", "double precision", "numeric(15, 2)"}) {
    SCOPED_TRACE(type);
    Exec(("create table lots (link integer not null, line integer, lot_date " + std::string(type) + ", quantity " +
          type + ", buy_price double precision)")
             .c_str());
    Exec(
        "insert into lots values (1, 5, 1709467052, 1, 1); insert into lots values (2, 4, 1709467052, 3, 1);"
        "insert into lots values (3, 4, null, 1, 1); insert into lots values (4, 9, -86400, 1, 1);"
        "insert into lots values (5, 1, 1709467052.25, 1, 1); insert into lots values (6, 17, 1709467052, 1, 1);"
        "insert into lots values (7, 2, null, 1, 1); insert into lots values (8, 3, 0, 1, 1);"
        "insert into lots values (9, 4, 1709467052, 2, 1); insert into lots values (10, 4, 1709467052, 3, 0.5);"
        "insert into lots values (11, 4, 1709467052, null, 1); insert into lots values (12, 4, 1709467052, 3, null)");
    ExpectTheDatabasesOrder(Query(kUnordered), Query(kOrdered), 12);
    Exec("drop table lots");
  }
}

}  // namespace

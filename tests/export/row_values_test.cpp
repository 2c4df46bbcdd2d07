// Money and quantity values as the reports read them, on both kinds of
// shop database: a text that is wholly a number is that number, any other
// text ends the export with a message naming it, NULL is 0; a missing date
// is no date.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/sqlite_database.h"
#include "export/row_values.h"
#include "tests/common/temp_folder.h"
#include "tests/firebird/firebird_test_support.h"

namespace {

struct FigureCase {
  const char* sqlite;    // the column's expression on SQLite
  const char* firebird;  // and on Firebird (dialect 1)
  bool read;             // a figure, or the message
  double value;
  const char* message;
};

const char kQuantityIsText[] = "количество '12,50' в базе данных не является числом";

const FigureCase kCases[] = {
    {"'12.50'", "CAST('12.50' AS VARCHAR(20))", true, 12.5, ""},
    {"'-3'", "CAST('-3' AS VARCHAR(20))", true, -3, ""},
    {"'+0.5e1'", "CAST('+0.5e1' AS VARCHAR(20))", true, 5, ""},
    {"'.25'", "CAST('.25' AS VARCHAR(20))", true, 0.25, ""},
    // CHAR pads with blanks, which the recordset drops.
    {"'7'", "CAST('7' AS CHAR(10))", true, 7, ""},
    {"2.5", "CAST(2.5 AS DOUBLE PRECISION)", true, 2.5, ""},
    {"42", "42", true, 42, ""},
    // VARCHAR columns are fetched from Firebird as CHAR without a NULL
    // indicator, so there a NULL in them cannot be told; CHAR keeps it.
    {"NULL", "CAST(NULL AS CHAR(20))", true, 0, ""},
    {"NULL", "CAST(NULL AS DOUBLE PRECISION)", true, 0, ""},
    {"'12,50'", "CAST('12,50' AS VARCHAR(20))", false, 0, "сумма '12,50' в базе данных не является числом"},
    {"'abc'", "CAST('abc' AS VARCHAR(20))", false, 0, "сумма 'abc' в базе данных не является числом"},
    {"''", "CAST('' AS VARCHAR(20))", false, 0, "сумма '' в базе данных не является числом"},
    {"' 5'", "CAST(' 5' AS VARCHAR(20))", false, 0, "сумма ' 5' в базе данных не является числом"},
    {"'12abc'", "CAST('12abc' AS VARCHAR(20))", false, 0, "сумма '12abc' в базе данных не является числом"},
    {"'inf'", "CAST('inf' AS VARCHAR(20))", false, 0, "сумма 'inf' в базе данных не является числом"},
    {"'0x10'", "CAST('0x10' AS VARCHAR(20))", false, 0, "сумма '0x10' в базе данных не является числом"},
    {"'1e'", "CAST('1e' AS VARCHAR(20))", false, 0, "сумма '1e' в базе данных не является числом"},
    {"'.'", "CAST('.' AS VARCHAR(20))", false, 0, "сумма '.' в базе данных не является числом"},
};

// One row with a column per case, then a text quantity and two dates.
std::string Query(bool firebird) {
  std::string sql = "SELECT ";
  int n = 0;
  for (const FigureCase& c : kCases)
    sql += (firebird ? c.firebird : c.sqlite) + std::string(" AS c") + std::to_string(n++) + ", ";
  sql += firebird ? "CAST('12,50' AS VARCHAR(20)) AS quantity, CAST(NULL AS INTEGER) AS no_date, "
                    "1709629200 AS a_date "
                    "FROM RDB$DATABASE"
                  : "'12,50' AS quantity, NULL AS no_date, 1709629200 AS a_date";
  return sql;
}

void CheckRow(CAbstractDatabase& database, bool firebird) {
  CAbstractRecordset* row = nullptr;
  CString error;
  ASSERT_TRUE(database.OpenRecordset(Query(firebird).c_str(), error, &row)) << error.GetString();
  ASSERT_TRUE(row->Fetch());
  int column = 0;
  for (const FigureCase& c : kCases) {
    const char* expression = firebird ? c.firebird : c.sqlite;
    double value = -1;
    CString message = "untouched";
    std::string name = "c" + std::to_string(column);
    BOOL read = ReadAmount(*row, column++, &value, message);
    EXPECT_EQ(read != FALSE, c.read) << expression;
    if (c.read) {
      EXPECT_EQ(value, c.value) << expression;
      EXPECT_EQ(std::string(message), "untouched") << expression;
    } else {
      EXPECT_EQ(std::string(message), c.message) << expression;
    }
    // By name the same.
    double byName = -1;
    CString nameMessage;
    EXPECT_EQ(ReadAmount(*row, name.c_str(), &byName, nameMessage), read) << expression;
    if (c.read) {
      EXPECT_EQ(byName, c.value) << expression;
    }
  }
  double quantity = 0;
  EXPECT_FALSE(ReadQuantity(*row, "quantity", &quantity, error));
  EXPECT_EQ(std::string(error), kQuantityIsText);
  EXPECT_FALSE(ReadDate(*row, "no_date").has_value());
  EXPECT_EQ(ReadDate(*row, "a_date"), std::optional<int64_t>(1709629200));
  row->Close();
  delete row;
}

TEST(RowValuesTest, ReadFiguresAndDatesOnSQLite) {
  TempFolder folder;
  const std::string path = folder.Path("kesto.db");
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &handle), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(handle, "CREATE TABLE t (x INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(handle);
  CSQLiteDatabase database;
  CString error;
  ASSERT_TRUE(database.Connect(path.c_str(), "", "", error)) << error.GetString();
  CheckRow(database, false);
  database.Disconnect();
}

class RowValuesFirebirdTest : public FirebirdTest {};

TEST_F(RowValuesFirebirdTest, ReadFiguresAndDatesOnFirebird) { CheckRow(m_db, true); }

// A date column as the shop's schema declares it (a nullable INTEGER).
TEST_F(RowValuesFirebirdTest, NullDateOfATableIsNoDate) {
  Exec("create table w (id integer not null, waybill_date integer)");
  Exec("insert into w values (1, null)");
  Exec("insert into w values (2, 1709629200)");
  Exec("insert into w values (3, 0)");
  CAbstractRecordset* rs = Query("select id, waybill_date from w order by id");
  ASSERT_NE(rs, nullptr);
  const std::optional<int64_t> expected[] = {std::nullopt, 1709629200, 0};
  for (const std::optional<int64_t>& date : expected) {
    ASSERT_TRUE(rs->Fetch());
    EXPECT_EQ(ReadDate(*rs, "waybill_date"), date) << "id " << rs->GetInt(0);
    EXPECT_TRUE(rs->IsInteger(1));
  }
  Release(rs);
}

}  // namespace

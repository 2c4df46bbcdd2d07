/*
 * Checks what a recordset from m_db.OpenRecordset gives back: converted values, null values when
 * no row is current, column lookup, closing, and the difference between a failed step and the end
 * of the rows. Each test builds its own database with Open, gets a recordset from Query and must
 * call Fetch before the getters have a row to read. The test owns that recordset and gives it up
 * through Release or delete before TearDown disconnects the database.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "db/sqlite_recordset.h"
#include "tests/db/sqlite_test_support.h"

namespace {
// The values sit on edges: 4294967298 is 2^32 + 2 and does not fit in an int, x'00ff10' begins
// with a zero byte, and x'' is an empty blob as opposed to NULL.
const char kValues[] =
    "CREATE TABLE v (id INTEGER, quantity REAL, name TEXT, data BLOB, note TEXT);"
    "INSERT INTO v VALUES (42, 2.5, '12abc', x'00ff10', NULL);"
    "INSERT INTO v VALUES (4294967298, -2.75, 'Ёлка', x'', 'x');";
}  // namespace

TEST_F(SQLiteTest, GettersReadTheCurrentRowWithTheLibrarysConversions) {
  Open(kValues);
  // The order is fixed because the checks depend on it: the row with 42 comes first, the one with
  // 4294967298 second.
  CAbstractRecordset* rs = Query("SELECT id, quantity, name, data, note FROM v ORDER BY rowid");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetString(0), "42");
  EXPECT_EQ(rs->GetString(1), "2.5");
  EXPECT_EQ(rs->GetString(4), "");
  EXPECT_EQ(rs->GetInt(2), 12);  // text gives its leading number
  EXPECT_EQ(rs->GetDouble(4), 0.0);
  EXPECT_EQ(rs->GetInt(1), 2);  // truncated toward zero
  EXPECT_TRUE(rs->IsInteger(0));
  EXPECT_TRUE(rs->IsFloat(1));
  EXPECT_TRUE(rs->IsText(2));
  EXPECT_TRUE(rs->IsText(3));  // a blob counts as text
  EXPECT_TRUE(rs->IsNull(4));
  EXPECT_FALSE(rs->IsNull(0));

  char* data = nullptr;
  // Starts at a value no blob can have, so the 3 below must come from the call.
  int size = -1;
  ASSERT_TRUE(rs->GetBlob("DATA", &data, &size));
  EXPECT_EQ(size, 3);
  // Both strings are built with an explicit length; as a C string the leading zero byte would end
  // them at once and the comparison would prove nothing.
  EXPECT_EQ(std::string(data, 3), std::string("\x00\xff\x10", 3));
  // The buffer belongs to the caller and is released with free, not delete.
  free(data);
  // A marker address that is never dereferenced: a failed GetBlob sets the size to 0 but must
  // leave the caller's pointer alone.
  char* untouched = reinterpret_cast<char*>(0x1);
  EXPECT_FALSE(rs->GetBlob(4, &untouched, &size));  // NULL
  EXPECT_EQ(size, 0);
  EXPECT_EQ(untouched, reinterpret_cast<char*>(0x1));
  ASSERT_TRUE(rs->GetBlob(2, &data, &size));  // text copied as its bytes
  EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "12abc");
  free(data);

  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt64(0), 4294967298LL);
  // 4294967298 - 4294967296 = 2.
  EXPECT_EQ(rs->GetInt(0), 2);  // only the low 32 bits
  EXPECT_EQ(rs->GetInt(1), -2);
  EXPECT_EQ(rs->GetString("NAME"), "Ёлка");
  EXPECT_FALSE(rs->GetBlob(3, &untouched, &size));  // empty blob
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(rs->Fetch());
  Release(rs);
}

TEST_F(SQLiteTest, OutsideARowAndForUnknownColumnsGettersGiveNullValues) {
  Open(kValues);
  CAbstractRecordset* rs = Query("SELECT id, quantity, name, data FROM v WHERE id=42");
  auto expectNullValues = [&](const char* where) {
    // Columns 0 and 2 exist but have no current row; -1, 4 and 100 lie outside the four columns, 4
    // being the first past the end.
    for (int column : {0, 2, -1, 4, 100}) {
      EXPECT_EQ(rs->GetString(column), "") << where << column;
      EXPECT_EQ(rs->GetInt(column), 0) << where << column;
      EXPECT_EQ(rs->GetInt64(column), 0) << where << column;
      EXPECT_EQ(rs->GetDouble(column), 0.0) << where << column;
      EXPECT_TRUE(rs->IsNull(column)) << where << column;
      EXPECT_FALSE(rs->IsInteger(column)) << where << column;
      char* data = nullptr;
      // Not zero, so the check below shows that a failed GetBlob resets it.
      int size = 7;
      EXPECT_FALSE(rs->GetBlob(column, &data, &size)) << where << column;
      EXPECT_EQ(size, 0) << where << column;
    }
  };
  expectNullValues("before the first row ");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetDouble("no_such_column"), 0.0);
  EXPECT_EQ(rs->GetString("no_such_column"), "");
  EXPECT_EQ(rs->GetColumnIndex("no_such_column"), -1);
  EXPECT_EQ(rs->GetColumnIndex(nullptr), -1);
  // Only one row has id 42, so the second Fetch reaches the end.
  EXPECT_FALSE(rs->Fetch());
  expectNullValues("after the last row ");
  CString error;
  // Reaching the end is not an error.
  EXPECT_FALSE(rs->GetFetchError(error));
  Release(rs);
}

TEST_F(SQLiteTest, ColumnsAreDescribedBeforeTheFirstRowAndFoundIgnoringCase) {
  Open(kValues);
  // Neither id is negative, so the names and the count must come from the statement, not from a
  // row.
  CAbstractRecordset* rs = Query("SELECT id AS line_id, quantity, name AS quantity FROM v WHERE id<0");
  EXPECT_EQ(rs->GetColumnCount(), 3);
  EXPECT_EQ(rs->GetColumnName(0), "line_id");
  EXPECT_EQ(rs->GetColumnName(2), "quantity");
  EXPECT_EQ(rs->GetColumnName(3), "");
  EXPECT_EQ(rs->GetColumnIndex("QUANTITY"), 1);  // the first of two
  EXPECT_EQ(rs->GetColumnIndex("Line_ID"), 0);
  EXPECT_FALSE(rs->Fetch());  // no matching rows
  EXPECT_EQ(rs->GetColumnCount(), 3);
  Release(rs);

  // The two names differ only in case, so the lookup matches both and the first, with value 1,
  // wins.
  rs = Query("SELECT 1 AS quantity, 'two' AS QUANTITY");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetString("quantity"), "1");
  Release(rs);
}

TEST_F(SQLiteTest, AClosedRecordsetIsHarmless) {
  Open(kValues);
  CAbstractRecordset* rs = Query("SELECT id FROM v");
  EXPECT_TRUE(rs->IsOpen());
  rs->Close();
  rs->Close();
  EXPECT_FALSE(rs->IsOpen());
  EXPECT_FALSE(rs->Fetch());
  EXPECT_TRUE(rs->IsNull(0));
  EXPECT_EQ(rs->GetColumnName(0), "");
  EXPECT_EQ(rs->GetColumnCount(), 0);
  delete rs;

  // Deleting a recordset that still holds its statement releases it, so the
  // connection can close.
  rs = Query("SELECT id FROM v");
  ASSERT_TRUE(rs->Fetch());
  delete rs;
}

TEST_F(SQLiteTest, AFailingStepIsToldApartFromTheEndOfTheRows) {
  // The third value is -2^63; its absolute value, 2^63, is one more than a 64-bit integer can
  // hold.
  Open("CREATE TABLE n (x INTEGER); INSERT INTO n VALUES (1), (2), (-9223372036854775807 - 1);");
  // abs() of the smallest integer overflows when the third row is read.
  CAbstractRecordset* rs = Query("SELECT abs(x) FROM n ORDER BY rowid");
  CString error;
  int rows = 0;
  while (rs->Fetch()) ++rows;
  EXPECT_EQ(rows, 2);
  // Fetch returns false for a failure as well as for the end, so a caller has to ask here after
  // its loop.
  ASSERT_TRUE(rs->GetFetchError(error));
  EXPECT_EQ(error, "integer overflow");
  Release(rs);
}

// The library would run a finished statement again on the next step; a
// further Fetch must not start the query over and hand out its rows twice.
TEST_F(SQLiteTest, AfterTheLastRowFetchStaysAtTheEndUntilReset) {
  Open(kValues);
  CAbstractRecordset* rs = Query("SELECT id FROM v ORDER BY rowid");
  ASSERT_TRUE(rs->Fetch());
  ASSERT_TRUE(rs->Fetch());
  EXPECT_FALSE(rs->Fetch());
  EXPECT_FALSE(rs->Fetch());
  EXPECT_FALSE(rs->Fetch());
  EXPECT_EQ(rs->GetString(0), "");
  CString error;
  EXPECT_FALSE(rs->GetFetchError(error));

  // A statement without rows (an insert) runs once, however often it is fetched.
  CAbstractRecordset* insert = Query("INSERT INTO v (id) VALUES (7)");
  EXPECT_FALSE(insert->Fetch());
  EXPECT_FALSE(insert->Fetch());
  Release(insert);
  CAbstractRecordset* count = Query("SELECT count(*) FROM v WHERE id=7");
  ASSERT_TRUE(count->Fetch());
  // A second run of the insert would make this 2.
  EXPECT_EQ(count->GetInt(0), 1);
  Release(count);

  ASSERT_TRUE(m_db.ResetRecordset(rs, error)) << error.GetString();
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 42);
  Release(rs);
}

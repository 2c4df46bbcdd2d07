// CFireBirdRecordset against the private Firebird server: describing,
// parameters and binding, reading by type, cursor and transaction life.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "db/firebird_recordset.h"
#include "tests/firebird/firebird_test_support.h"

namespace {
// Two tests expect this text from BindInt: one runs a statement without "?", the other passes a
// null recordset.
const char kNoParams[] = "The query was not prepared or does not require any parameters";
}  // namespace

// ---- describing ----

TEST_F(FirebirdTest, OneAndThreeColumnsAreDescribed) {
  Exec("create table t (a integer, b varchar(5), c double precision)");
  Exec("insert into t values (1, 'x', 1.5)");
  CAbstractRecordset* one = Query("select a from t");
  EXPECT_EQ(one->GetColumnCount(), 1);
  Release(one);
  CAbstractRecordset* three = Query("select a, b, c from t");
  // ASSERT stops the test here, because the reads below use positions 0 to 2.
  ASSERT_EQ(three->GetColumnCount(), 3);
  ASSERT_TRUE(three->Fetch());
  EXPECT_EQ(three->GetInt(0), 1);
  EXPECT_EQ(three->GetString(1), "x");
  EXPECT_DOUBLE_EQ(three->GetDouble(2), 1.5);
  Release(three);
}

// Prepare compiles the statement but opens no cursor. Until ExecutePrepared succeeds, the
// recordset reports itself closed, with no columns and no rows. The caller owns it from Prepare on
// and deletes it even after Close.
TEST_F(FirebirdTest, APreparedStatementIsNotOpenUntilItRuns) {
  Exec("create table t (a integer)");
  Exec("insert into t values (7)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select a from t", error, &rs)) << error.GetString();
  EXPECT_FALSE(rs->IsOpen());
  EXPECT_EQ(rs->GetColumnCount(), 0);
  EXPECT_FALSE(rs->Fetch());
  // A FALSE from Fetch before the run is not a failed fetch, so no error may be recorded for it.
  EXPECT_FALSE(rs->GetFetchError(error));
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  EXPECT_TRUE(rs->IsOpen());
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 7);
  rs->Close();
  EXPECT_FALSE(rs->IsOpen());
  delete rs;
}

// Prepare and OpenRecordset must fail alike: FALSE, a filled error text and a pointer that is
// still null, so the caller has nothing to release.
TEST_F(FirebirdTest, AStatementThatDoesNotCompileHandsBackNoRecordset) {
  for (bool prepareOnly : {true, false}) {
    CAbstractRecordset* rs = nullptr;
    CString error;
    BOOL ok = prepareOnly ? m_db.Prepare("select x from nowhere", error, &rs)
                          : m_db.OpenRecordset("select x from nowhere", error, &rs);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rs, nullptr);
    // rfind with start position 0 can match at the very beginning and nowhere else, so this checks
    // a prefix and leaves open what the server appends.
    EXPECT_EQ(std::string(error).rfind("Dynamic SQL Error; SQL error code = -204; Table unknown; NOWHERE", 0), 0u)
        << error.GetString();
    // The transaction it started for itself is ended.
    EXPECT_FALSE(m_db.IsInTransaction());
  }
}

// ---- parameters ----

TEST_F(FirebirdTest, AStatementWithoutParametersHasNoParameterArea) {
  Exec("create table t (a integer)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select a from t", error, &rs));
  // Starts at -1, so that a 0 afterwards shows that GetParamCount wrote it.
  int count = -1;
  EXPECT_TRUE(m_db.GetParamCount(rs, &count, error));
  EXPECT_EQ(count, 0);
  // Having no parameters is a valid answer for GetParamCount, but an error for a bind.
  EXPECT_FALSE(m_db.BindInt(rs, 0, 1, error));
  EXPECT_EQ(error, kNoParams);
  CString name;
  // Emptied so that the text checked next has to come from GetParamName and not from the bind
  // before it.
  error.Empty();
  EXPECT_FALSE(m_db.GetParamName(rs, 0, name, error));
  EXPECT_EQ(error, "Not found");
  Release(rs);
}

TEST_F(FirebirdTest, BindPositionsAreChecked) {
  Exec("create table t (a integer, b double precision)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select a from t where a = ? and b > ?", error, &rs));
  int count = -1;
  EXPECT_TRUE(m_db.GetParamCount(rs, &count, error));
  EXPECT_EQ(count, 2);
  // Two parameters make 0 and 1 the valid positions: 2 is one past the end, -1 lies before the
  // start and 100 is far outside.
  for (int position : {2, -1, 100}) {
    // Each bind is wrapped as a callable, so that one loop can check them at the current position.
    // BindInt64 appears twice, since 1 fits an int and 1LL << 40 does not, and both must pass the
    // same position check.
    struct Bind {
      const char* what;
      std::function<BOOL(CString&)> run;
    } binds[] = {
        {"BindInt", [&](CString& e) { return m_db.BindInt(rs, position, 1, e); }},
        {"BindInt64", [&](CString& e) { return m_db.BindInt64(rs, position, 1, e); }},
        {"BindInt64 beyond 32 bits", [&](CString& e) { return m_db.BindInt64(rs, position, 1LL << 40, e); }},
        {"BindDouble", [&](CString& e) { return m_db.BindDouble(rs, position, 1.0, e); }},
        {"BindString", [&](CString& e) { return m_db.BindString(rs, position, "1", e); }},
    };
    for (const Bind& bind : binds) {
      // A new string for each bind, so that the text of an earlier refusal cannot satisfy the
      // check.
      CString message;
      EXPECT_FALSE(bind.run(message)) << bind.what << " at " << position;
      EXPECT_EQ(message, "Parameter index must be between 0 and 1") << bind.what << " at " << position;
    }
  }
  // The statement was prepared but never run; Release is still needed to close and delete it.
  Release(rs);
  // The interface's binds refuse a recordset that is not of this database.
  EXPECT_FALSE(m_db.BindInt(nullptr, 0, 1, error));
  EXPECT_EQ(error, kNoParams);
}

TEST_F(FirebirdTest, ParameterNamesAreTheServersDescriptorNames) {
  Exec("create table t (a integer)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select a from t where a = ?", error, &rs));
  // A marker: the empty name expected below shows that GetParamName overwrote it. Success with an
  // empty name means an unnamed parameter, while a position that does not exist gives FALSE.
  CString name = "before";
  // This server describes "?" parameters without a name.
  EXPECT_TRUE(m_db.GetParamName(rs, 0, name, error));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(m_db.GetParamName(rs, 1, name, error));
  EXPECT_EQ(error, "Not found");
  int position = -1;
  // An empty name would fit each unnamed parameter, so the search is refused with a text of its
  // own rather than answered with position 0.
  EXPECT_FALSE(m_db.GetParamIndex(rs, "", &position, error));
  EXPECT_EQ(error, "Cannot find the index of the unnamed parameter when searching by name");
  error.Empty();
  // "A" is the column the parameter is compared with. That does not make it the name of the
  // parameter.
  EXPECT_FALSE(m_db.GetParamIndex(rs, "A", &position, error));
  EXPECT_EQ(error, "Not found");
  Release(rs);
}

// Binds nine parameters, several with a C++ type other than the column's, then reads the row back
// through a second statement, so each value has made the full trip through the server.
TEST_F(FirebirdTest, EachBindReachesTheServerAsItsValue) {
  Exec("create table t (i integer, s smallint, d double precision, n15 numeric(15,2), v varchar(20), c char(4), "
       "i2 integer, d2 double precision, f float)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?)", error, &rs));
  EXPECT_TRUE(m_db.BindInt(rs, 0, -123456, error));
  EXPECT_TRUE(m_db.BindInt(rs, 1, 321, error));  // a SMALLINT parameter
  EXPECT_TRUE(m_db.BindDouble(rs, 2, 2.75, error));
  // 5000000000 is above INT32_MAX (2147483647). Cut to 32 bits it would come back as 705032704.
  EXPECT_TRUE(m_db.BindInt64(rs, 3, 5000000000LL, error));  // beyond 32 bits
  // The quotes and the semicolon would matter inside SQL text. As a bound value they are data and
  // must come back unchanged, as must the Cyrillic letters.
  EXPECT_TRUE(m_db.BindString(rs, 4, "Пётр; 'x'", error));
  EXPECT_TRUE(m_db.BindInt(rs, 5, 42, error));  // a number into a CHAR column
  EXPECT_TRUE(m_db.BindDouble(rs, 6, 7.0, error));  // a double into an INTEGER
  EXPECT_TRUE(m_db.BindInt(rs, 7, 9, error));       // an integer into a DOUBLE
  EXPECT_TRUE(m_db.BindDouble(rs, 8, 0.25, error));  // a double into a 4-byte FLOAT
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  Release(rs);

  // The columns are listed in the order of the parameters above, so position n here answers to the
  // bind at position n.
  CAbstractRecordset* row = Query("select i, s, d, n15, v, c, i2, d2, f from t");
  ASSERT_TRUE(row->Fetch());
  EXPECT_EQ(row->GetInt(0), -123456);
  EXPECT_EQ(row->GetInt(1), 321);
  EXPECT_DOUBLE_EQ(row->GetDouble(2), 2.75);
  EXPECT_DOUBLE_EQ(row->GetDouble(3), 5000000000.0);
  EXPECT_EQ(row->GetString(4), "Пётр; 'x'");
  // CHAR(4) stores 42 padded with blanks to four characters; GetString gives it without the
  // trailing ones.
  EXPECT_EQ(row->GetString(5), "42");
  EXPECT_EQ(row->GetInt(6), 7);
  EXPECT_DOUBLE_EQ(row->GetDouble(7), 9.0);
  EXPECT_DOUBLE_EQ(row->GetDouble(8), 0.25);
  Release(row);
}

// The bound length must be 3 for "abc". With the terminating zero counted in, the server would
// compare four bytes and the row 'abc' would not match.
TEST_F(FirebirdTest, ABoundTextMatchesWithoutATerminatingZero) {
  Exec("create table t (a integer, b varchar(10))");
  Exec("insert into t values (1, 'abc'); insert into t values (2, 'abcd')");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select a from t where b = ?", error, &rs));
  ASSERT_TRUE(m_db.BindString(rs, 0, "abc", error));
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 1);
  // The end after one row shows that 'abcd' was not matched as well.
  EXPECT_FALSE(rs->Fetch());
  Release(rs);
}

// The same parameter is first NULL and then a number, so the second bind has to undo the NULL mark
// left by the first as well as set the value.
TEST_F(FirebirdTest, NoTextBindsNullAndANumberAfterItBindsTheNumber) {
  Exec("create table t (a integer, b varchar(10))");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("insert into t values (?, ?)", error, &rs));
  ASSERT_TRUE(m_db.BindInt(rs, 0, 1, error));
  ASSERT_TRUE(m_db.BindString(rs, 1, nullptr, error));
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  // The statement is used a second time, so it is reset before its new values are bound and run.
  ASSERT_TRUE(m_db.ResetRecordset(rs, error));
  ASSERT_TRUE(m_db.BindInt(rs, 0, 2, error));
  // The number goes into a VARCHAR parameter, and the server ends up with the text '42'.
  ASSERT_TRUE(m_db.BindInt(rs, 1, 42, error));
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  // Closed before the counts, so that they see what the two runs stored after the statement has
  // ended.
  Release(rs);
  EXPECT_EQ(Scalar("select count(*) from t where a = 1 and b is null"), 1);
  // Had the NULL mark survived, row 2 would hold NULL and this count would be 0.
  EXPECT_EQ(Scalar("select count(*) from t where a = 2 and b = '42'"), 1);
}

// The limit belongs to the bind and not to the column: 32767 bytes are accepted for a comparison
// with a VARCHAR(10), and one byte more is refused. The statement is never run, so the server's
// own checks play no part.
TEST_F(FirebirdTest, ATextLongerThanAParameterCanCarryIsRefused) {
  Exec("create table t (b varchar(10))");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select b from t where b = ?", error, &rs));
  const std::string longest(32767, 'x');
  EXPECT_TRUE(m_db.BindString(rs, 0, longest.c_str(), error));
  const std::string tooLong(32768, 'x');
  EXPECT_FALSE(m_db.BindString(rs, 0, tooLong.c_str(), error));
  EXPECT_EQ(error, "The text for parameter 0 is too long (32768 bytes, at most 32767)");
  Release(rs);
}

TEST_F(FirebirdTest, ATextParameterWithoutAValueIsRefusedAtRun) {
  Exec("create table t (b varchar(10))");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select b from t where b = ?", error, &rs));
  // A text parameter that was never bound stops the run. It is not quietly sent as NULL or as an
  // empty text.
  EXPECT_FALSE(m_db.ExecutePrepared(rs, error));
  EXPECT_EQ(error, "No value has been bound to parameter 0");
  // A refused run leaves the recordset as Prepare left it: closed, but still owned by the test.
  EXPECT_FALSE(rs->IsOpen());
  Release(rs);
}

TEST_F(FirebirdTest, AValueThatDoesNotFitFailsWithTheServersText) {
  Exec("create table t (b varchar(3))");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("insert into t values (?)", error, &rs));
  // Binding does not compare the length with the column: six characters for a VARCHAR(3) are
  // accepted here, and the failure comes when the insert runs.
  ASSERT_TRUE(m_db.BindString(rs, 0, "abcdef", error));
  EXPECT_FALSE(m_db.ExecutePrepared(rs, error));
  // Searched for anywhere in the message, since the phrase is one part of a longer server text.
  EXPECT_NE(std::string(error).find("string truncation"), std::string::npos) << error.GetString();
  Release(rs);
}

TEST_F(FirebirdTest, RunningWithoutATransactionGivesTheServersText) {
  Exec("create table t (a integer)");
  CString error;
  // The transaction is the caller's, so the commit below can end it while the prepared statement
  // lives on.
  ASSERT_TRUE(m_db.BeginTransaction(error));
  CAbstractRecordset* rs = nullptr;
  ASSERT_TRUE(m_db.Prepare("select a from t", error, &rs)) << error.GetString();
  ASSERT_TRUE(m_db.CommitTransaction(error)) << error.GetString();
  // ExecutePrepared does not start a transaction to replace the one that has ended; it fails, and
  // the recordset stays closed.
  EXPECT_FALSE(m_db.ExecutePrepared(rs, error));
  EXPECT_EQ(error, "invalid transaction handle (expecting explicit transaction start)");
  EXPECT_FALSE(rs->IsOpen());
  Release(rs);
}

// ---- the reading table ----

class FirebirdReadingTest : public FirebirdTest {
 protected:
  // Builds three rows and leaves m_rs open before the first. Row 1 has a value in each column, row
  // 2 mixes negative numbers, NULLs and an empty BLOB, and row 3 has nothing but its id.
  void SetUp() override {
    FirebirdTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone. Without this
    // check the statements below would run on a database that was never connected.
    if (IsSkipped() || HasFatalFailure()) return;
    // In dialect 1 a DATE column holds date and time, which is why the tests treat ts as a
    // TIMESTAMP.
    Exec("create table t (id integer, v varchar(10), c char(5), d double precision, f float, "
         "ts date, n9 numeric(9,2), n15 numeric(15,2), s smallint, b blob)");
    Exec("insert into t values (1, 'ab', ' 42', 2.5, 0.5, '2024-01-01', 12.34, 12.34, -7, 'hello')");
    Exec("insert into t values (2, '7 days', 'xyz', -2.5, -1.5, null, -0.05, null, null, '')");
    Exec("insert into t (id) values (3)");
    // Positions in the tests count in this select's order, from 0 for id to 9 for b, which differs
    // from the order in the table. The sort makes row n the one with id n.
    m_rs = Query("select id, v, c, d, f, ts, n9, n15, s, b from t order by id");
  }
  // Runs even when SetUp stopped early; m_rs is then still null, which Release accepts. The
  // recordset has to go before the base class disconnects and drops the database.
  void TearDown() override {
    Release(m_rs);
    FirebirdTest::TearDown();
  }

  // Owned by the fixture: a test that released it would leave TearDown a dangling pointer.
  CAbstractRecordset* m_rs = nullptr;
};

TEST_F(FirebirdReadingTest, ValuesReadByTheirStoredType) {
  // One expected reading per cell: text for GetString, integer for both GetInt and GetInt64, real
  // for GetDouble. Entries must stay sorted by row, because the cursor moves forward only and an
  // entry for an earlier row would be checked against a later one.
  struct Cell {
    int row, column;
    const char* text;
    int integer;
    double real;
  } cells[] = {
      {1, 0, "1", 1, 1.0},
      {1, 1, "ab", 0, 0.0},              // VARCHAR padding removed
      {1, 2, " 42", 42, 42.0},           // CHAR keeps its leading blank
      {1, 3, "2.500000", 2, 2.5},        // DOUBLE: six decimals, truncated toward zero
      {1, 4, "0.500000", 0, 0.5},        // FLOAT widened
      {1, 5, "", 0, 0.0},                // the server's TIMESTAMP is not read
      {1, 6, "12.34", 12, 12.34},        // NUMERIC(9,2): an INTEGER with its scale
      {1, 7, "12.340000", 12, 12.34},    // NUMERIC(15,2): a double
      {1, 8, "-7", -7, -7.0},            // SMALLINT
      {1, 9, "hello", 0, 0.0},           // BLOB as text
      {2, 1, "7 days", 7, 7.0},          // leading number of a text
      {2, 2, "xyz", 0, 0.0},
      {2, 3, "-2.500000", -2, -2.5},
      {2, 4, "-1.500000", -1, -1.5},
      {2, 6, "-0.05", 0, -0.05},         // truncated toward zero
      {2, 9, "", 0, 0.0},                // an empty BLOB
      // NULL values read as the null value of the getter.
      {2, 7, "", 0, 0.0},
      {2, 8, "", 0, 0.0},
      {3, 1, "", 0, 0.0},
      {3, 2, "", 0, 0.0},
      {3, 3, "", 0, 0.0},
      {3, 6, "", 0, 0.0},                // NUMERIC(9,2) kept as a nullable INTEGER
      {3, 9, "", 0, 0.0},
  };
  int row = 0;
  for (const Cell& cell : cells) {
    // Fetches until the cursor stands on the cell's row. Going from row 1 to row 2 takes one
    // Fetch, and further cells of the same row take none.
    while (row < cell.row) {
      ASSERT_TRUE(m_rs->Fetch()) << "row " << row + 1;
      ++row;
    }
    SCOPED_TRACE("row " + std::to_string(cell.row) + " column " + std::to_string(cell.column));
    EXPECT_EQ(m_rs->GetString(cell.column), cell.text);
    EXPECT_EQ(m_rs->GetInt(cell.column), cell.integer);
    EXPECT_EQ(m_rs->GetInt64(cell.column), cell.integer);
    EXPECT_DOUBLE_EQ(m_rs->GetDouble(cell.column), cell.real);
  }
  // The table has exactly three rows, and the end must be a plain end with no fetch error behind
  // it.
  EXPECT_FALSE(m_rs->Fetch());
  CString error;
  EXPECT_FALSE(m_rs->GetFetchError(error));
}

// Out of range, the conversion to an integer was undefined.
TEST_F(FirebirdTest, DoublesBeyondTheIntegerRangeSaturate) {
  Exec("create table t (id integer, d double precision)");
  Exec("insert into t values (1, 1e10); insert into t values (2, -1e10); insert into t values (3, 1e30); "
       "insert into t values (4, -1e30)");
  // The rows in order of id. 1e10 is too large for 32 bits but fits 64, so GetInt stops at
  // INT32_MAX while GetInt64 gives 10000000000. 1e30 is too large for both, so each stops at its
  // own limit, and the negative values mirror this.
  struct Case {
    int32_t integer;
    int64_t integer64;
  } cases[] = {
      {INT32_MAX, 10000000000LL},
      {INT32_MIN, -10000000000LL},
      {INT32_MAX, INT64_MAX},
      {INT32_MIN, INT64_MIN},
  };
  CAbstractRecordset* rs = Query("select d from t order by id");
  for (const Case& c : cases) {
    ASSERT_TRUE(rs->Fetch());
    EXPECT_EQ(rs->GetInt(0), c.integer) << rs->GetString(0).GetString();
    EXPECT_EQ(rs->GetInt64(0), c.integer64) << rs->GetString(0).GetString();
  }
  Release(rs);
}

// The server's 64-bit integers: dialect 1 cannot declare them, but the
// connection number and the monitoring tables carry them (dialect 3
// columns: firebird_types_test.cpp).
TEST_F(FirebirdTest, ABigintReadsAsItsValueThroughEveryGetter) {
  // One number in three forms: the context variable, the monitoring column and a cast to INTEGER.
  // The cast goes through the ordinary integer path and serves as the yardstick for the other two.
  CAbstractRecordset* rs =
      Query("select current_connection, mon$attachment_id, cast(current_connection as integer) "
            "from mon$attachments where mon$attachment_id = current_connection");
  ASSERT_TRUE(rs->Fetch());
  // GetColumnSqlType is called on the concrete class, so the pointer is cast down; m_db is a
  // CFireBirdDatabase and opened this recordset.
  auto* fb = static_cast<CFireBirdRecordset*>(rs);
  EXPECT_EQ(fb->GetColumnSqlType(0), 580);  // NOT NULL
  EXPECT_EQ(fb->GetColumnSqlType(1), 581);  // nullable: read the same way
  const int64_t id = rs->GetInt(2);
  // 0 is also what a getter gives for a value it cannot read, so a zero id would let the checks
  // below pass without proving anything.
  ASSERT_GT(id, 0);
  for (int column : {0, 1}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(rs->GetInt64(column), id);
    EXPECT_EQ(rs->GetInt(column), id);
    EXPECT_EQ(std::string(rs->GetString(column)), std::to_string(id));
    // Exact comparison is sound here: the id came from a 32-bit int, and a double holds each of
    // those exactly.
    EXPECT_EQ(rs->GetDouble(column), static_cast<double>(id));
    // IsInteger is FALSE for these columns although GetInt and GetInt64 read them, so it does not
    // tell whether a column holds whole numbers.
    EXPECT_FALSE(rs->IsInteger(column));
  }
  Release(rs);
}

TEST_F(FirebirdReadingTest, StoredTypeCodesAndTheirClasses) {
  auto* rs = static_cast<CFireBirdRecordset*>(m_rs);
  // The lowest bit of a code marks a nullable column, as in 497 = 496 + 1. Columns 5 and 8 belong
  // to none of the three classes, though the SMALLINT in column 8 can be read, and NUMERIC(9,2) in
  // column 6 counts as an integer despite its scale.
  struct Column {
    int column;
    short code;
    BOOL integer, real, text;
  } columns[] = {
      // Nullable columns keep their nullable bit (and their NULL indicator).
      {0, 497, TRUE, FALSE, FALSE},  {1, 453, FALSE, FALSE, TRUE},  // VARCHAR fetched as CHAR
      {2, 453, FALSE, FALSE, TRUE},  {3, 481, FALSE, TRUE, FALSE},  {4, 483, FALSE, TRUE, FALSE},
      {5, 511, FALSE, FALSE, FALSE}, {6, 497, TRUE, FALSE, FALSE},  {7, 481, FALSE, TRUE, FALSE},
      {8, 501, FALSE, FALSE, FALSE}, {9, 521, FALSE, FALSE, TRUE},
  };
  // No Fetch comes first: the types are known as soon as the recordset is open.
  for (const Column& c : columns) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(rs->GetColumnSqlType(c.column), c.code);
    EXPECT_EQ(rs->IsInteger(c.column), c.integer);
    EXPECT_EQ(rs->IsFloat(c.column), c.real);
    EXPECT_EQ(rs->IsText(c.column), c.text);
  }
  // Positions 10 and -1 lie just outside 0 to 9 and give 0 instead of a code.
  EXPECT_EQ(rs->GetColumnSqlType(10), 0);
  EXPECT_EQ(rs->GetColumnSqlType(-1), 0);
}

// A NULL value is NULL whatever its column's type, a VARCHAR or CHAR one
// too (an amount kept as text reads as no figure, as on a local shop,
// rather than as a text that is no number); a value is not.
TEST_F(FirebirdReadingTest, ANullValueIsNullWhateverItsType) {
  ASSERT_TRUE(m_rs->Fetch());
  for (int column = 0; column < 10; ++column) EXPECT_FALSE(m_rs->IsNull(column)) << "row 1, column " << column;
  // Two fetches go on to row 3; row 2 mixes values and NULLs and is passed over.
  ASSERT_TRUE(m_rs->Fetch());
  ASSERT_TRUE(m_rs->Fetch());
  EXPECT_FALSE(m_rs->IsNull(0));
  for (int column = 1; column < 10; ++column) EXPECT_TRUE(m_rs->IsNull(column)) << "row 3, column " << column;
}

TEST_F(FirebirdReadingTest, OutsideARowEveryGetterGivesItsNullValue) {
  // Checks one position through the getters by position. The size starts at -1 to show that
  // GetBlob sets it to 0 even when it fails, and the null pointer must stay null, since nothing
  // was allocated.
  auto expectNull = [this](int column) {
    EXPECT_EQ(m_rs->GetString(column), "");
    EXPECT_EQ(m_rs->GetInt(column), 0);
    EXPECT_EQ(m_rs->GetInt64(column), 0);
    EXPECT_EQ(m_rs->GetDouble(column), 0.0);
    EXPECT_TRUE(m_rs->IsNull(column));
    char* data = nullptr;
    int size = -1;
    EXPECT_FALSE(m_rs->GetBlob(column, &data, &size));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data, nullptr);
  };
  // Before the first row.
  expectNull(0);
  ASSERT_TRUE(m_rs->Fetch());
  // The column that read as NULL before the first Fetch now has its value, so it was the missing
  // row that made it NULL.
  EXPECT_FALSE(m_rs->IsNull(0));
  // Positions outside the columns, and names of no column.
  expectNull(-1);
  expectNull(10);
  EXPECT_EQ(m_rs->GetString("nothing"), "");
  EXPECT_EQ(m_rs->GetInt("nothing"), 0);
  // Runs off the end of the rows; the work is done in the condition.
  while (m_rs->Fetch()) {
  }
  // After the end, and a Fetch after the end stays there.
  EXPECT_FALSE(m_rs->Fetch());
  expectNull(0);
  expectNull(9);
}

// GetBlob adds a terminating zero and counts it in the size, so "hello" gives 5 + 1 = 6. It
// allocates or grows the buffer itself, and the caller releases it with free. A NULL BLOB and an
// empty one both give size 0; the return value tells them apart.
TEST_F(FirebirdReadingTest, BlobsAreReadWithTheirSizePlusOne) {
  ASSERT_TRUE(m_rs->Fetch());
  char* data = nullptr;
  int size = 0;
  ASSERT_TRUE(m_rs->GetBlob(9, &data, &size));
  EXPECT_EQ(size, 6);
  // Both strings are built with a length, since a constructor without one would stop at the zero
  // that is being checked.
  EXPECT_EQ(std::string(data, 6), std::string("hello\0", 6));
  // A buffer of the caller's is grown and overwritten from its start.
  ASSERT_TRUE(m_rs->GetBlob("B", &data, &size));
  // Had the second read been appended to the first, the buffer would not begin with a single
  // "hello" and its zero.
  EXPECT_EQ(std::string(data, static_cast<size_t>(size)), std::string("hello\0", 6));
  std::free(data);
  // Not a BLOB column: no BLOB id to read.
  data = nullptr;
  EXPECT_FALSE(m_rs->GetBlob(0, &data, &size));
  EXPECT_EQ(data, nullptr);

  ASSERT_TRUE(m_rs->Fetch());  // an empty BLOB: TRUE, size 0, data untouched
  EXPECT_TRUE(m_rs->GetBlob(9, &data, &size));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(data, nullptr);
  // Nor is a buffer of the caller's moved (it was, and leaked a byte).
  char* own = static_cast<char*>(std::malloc(4));
  // A copy is passed, because GetBlob may change the pointer it is given; own keeps the old
  // address for the comparison.
  char* given = own;
  EXPECT_TRUE(m_rs->GetBlob(9, &given, &size));
  EXPECT_EQ(given, own);
  std::free(given);

  ASSERT_TRUE(m_rs->Fetch());  // a NULL BLOB has no content
  // Set to -1 again, so that the 0 below must come from this call and not from the empty BLOB
  // before it.
  size = -1;
  EXPECT_FALSE(m_rs->GetBlob(9, &data, &size));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(data, nullptr);
}

TEST_F(FirebirdTest, ABlobThatCannotBeOpenedReadsAsNoValue) {
  Exec("create table t (b blob)");
  CString error;
  ASSERT_TRUE(m_db.ExecuteWithBlob("insert into t values (?)", "hello", 5, error)) << error.GetString();
  // Started by the test so that it can be committed while the recordset is still open. A recordset
  // that starts its own transaction ends it when it closes.
  ASSERT_TRUE(m_db.BeginTransaction(error));
  CAbstractRecordset* rs = Query("select b from t");
  ASSERT_TRUE(rs->Fetch());
  // The BLOB id stays in the row, but the transaction it is read in is gone.
  ASSERT_TRUE(m_db.CommitTransaction(error)) << error.GetString();
  // A real buffer this time: when the read fails, the pointer must come back unchanged, so that
  // the caller can still free it.
  char* own = static_cast<char*>(std::malloc(4));
  char* data = own;
  int size = -1;
  EXPECT_FALSE(rs->GetBlob(0, &data, &size));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(data, own);
  std::free(own);
  // GetString has no way to report the failure and gives an empty text, the same as for NULL.
  EXPECT_EQ(rs->GetString(0), "");
  Release(rs);
}

TEST_F(FirebirdTest, ALargeBlobIsReadWhole) {
  Exec("create table t (b blob)");
  // The first and last bytes differ from the filling, so a piece lost or swapped at either end
  // would show in the comparison.
  std::string data(3000, 'z');
  data[0] = 'a';
  data[2999] = 'q';
  CString error;
  ASSERT_TRUE(m_db.ExecuteWithBlob("insert into t values (?)", data.data(), 3000, error)) << error.GetString();
  CAbstractRecordset* rs = Query("select b from t");
  ASSERT_TRUE(rs->Fetch());
  char* read = nullptr;
  int size = 0;
  ASSERT_TRUE(rs->GetBlob(0, &read, &size));
  EXPECT_EQ(size, 3001);
  EXPECT_EQ(std::string(read, static_cast<size_t>(size)), data + std::string(1, '\0'));
  std::free(read);
  // The text leaves out the terminating zero that GetBlob counts: 3000 here against 3001 above.
  EXPECT_EQ(rs->GetString(0).GetLength(), 3000);
  Release(rs);
}

TEST_F(FirebirdTest, ColumnsAreFoundByAliasAndByName) {
  Exec("create table t (good_id integer, name varchar(10))");
  Exec("insert into t values (5, 'nut')");
  CAbstractRecordset* rs = Query("select good_id as id, name from t");
  ASSERT_TRUE(rs->Fetch());
  // Firebird turns unquoted names into upper case, so the alias id is reported as "ID".
  EXPECT_EQ(rs->GetColumnName(0), "ID");
  EXPECT_EQ(rs->GetColumnName(1), "NAME");
  EXPECT_EQ(rs->GetColumnName(2), "");
  // GetColumnIndex knows the alias only; the getters know both.
  EXPECT_EQ(rs->GetColumnIndex("id"), 0);
  // The column's own name gives -1 here, yet GetInt("good_id") below reads the value. A -1
  // therefore does not mean that a getter would find nothing.
  EXPECT_EQ(rs->GetColumnIndex("good_id"), -1);
  EXPECT_EQ(rs->GetColumnIndex("Name"), 1);
  EXPECT_EQ(rs->GetInt("good_id"), 5);
  EXPECT_EQ(rs->GetInt("ID"), 5);
  EXPECT_EQ(rs->GetString("name"), "nut");
  Release(rs);
}

TEST_F(FirebirdTest, ADerivedTableIsReadByItsUpperCaseAliases) {
  // One Exec call carries several statements separated by semicolons.
  Exec("create table goods (id integer, name varchar(20)); create table pays (good_id integer, paid integer)");
  Exec("insert into goods values (1, 'tea'); insert into pays values (1, 100); insert into pays values (1, 200)");
  // The outer "select *" takes its column names from the aliases inside. Column 1 is the larger of
  // the payments 100 and 200, so 200 is expected.
  CAbstractRecordset* rs = Query(
      "select * from (select g.name as good_name, (select max(p.paid) from pays p where p.good_id = g.id) "
      "as last_payment_date from goods g)");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetColumnName(0), "GOOD_NAME");
  EXPECT_EQ(rs->GetColumnIndex("last_payment_date"), 1);
  EXPECT_EQ(rs->GetString("good_name"), "tea");
  EXPECT_EQ(rs->GetInt("LAST_PAYMENT_DATE"), 200);
  Release(rs);
}

// ---- cursor cycles ----

TEST_F(FirebirdTest, ResetBindExecuteGivesTheRowsOfEachValue) {
  Exec("create table t (a integer, b varchar(5))");
  Exec("insert into t values (1, 'one'); insert into t values (2, 'two'); insert into t values (2, 'deux')");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select b from t where a = ? order by b", error, &rs));
  // Before the first run Reset does nothing.
  EXPECT_TRUE(m_db.ResetRecordset(rs, error));
  // The value 2 is run again after 1 and after 3, which has no rows, so anything left over from an
  // earlier run would show. The sort by b puts "deux" before "two".
  struct Run {
    int value;
    std::string rows;
  } runs[] = {{2, "deux,two,"}, {1, "one,"}, {3, ""}, {2, "deux,two,"}};
  for (const Run& run : runs) {
    // The order matters: a cursor that is still open refuses to run again, so Reset comes before
    // each new run.
    ASSERT_TRUE(m_db.ResetRecordset(rs, error)) << error.GetString();
    ASSERT_TRUE(m_db.BindInt(rs, 0, run.value, error));
    ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
    std::string rows;
    while (rs->Fetch()) rows += rs->GetString(0).str() + ",";
    EXPECT_EQ(rows, run.rows) << run.value;
  }
  Release(rs);
}

TEST_F(FirebirdTest, ABoundValueStaysBoundAcrossReset) {
  Exec("create table t (a integer)");
  Exec("insert into t values (4)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select count(*) from t where a = ?", error, &rs));
  // Bound once, outside the loop. The second pass counts 1 again because the value 4 is still in
  // place after Reset.
  ASSERT_TRUE(m_db.BindInt(rs, 0, 4, error));
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(m_db.ResetRecordset(rs, error));
    ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
    ASSERT_TRUE(rs->Fetch());
    EXPECT_EQ(rs->GetInt(0), 1);
  }
  Release(rs);
}

TEST_F(FirebirdTest, RunningAgainWithoutResetIsRefusedByTheServer) {
  Exec("create table t (a integer)");
  Exec("insert into t values (1)");
  // The cursor is open from here on, even though no row has been fetched.
  CAbstractRecordset* rs = Query("select a from t");
  CString error;
  // ExecutePrepared does not reset by itself; the server's refusal reaches the caller, who has to
  // call ResetRecordset first.
  EXPECT_FALSE(m_db.ExecutePrepared(rs, error));
  EXPECT_EQ(error, "SQL error code = -502; Attempt to reopen an open cursor");
  Release(rs);
}

TEST_F(FirebirdTest, APreparedInsertRunsAgainAfterReset) {
  Exec("create table t (a integer)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("insert into t values (?)", error, &rs));
  // Reset also comes before the first run, where it has nothing to do, so the loop needs no
  // special first pass.
  for (int value = 1; value <= 3; ++value) {
    ASSERT_TRUE(m_db.ResetRecordset(rs, error)) << error.GetString();
    ASSERT_TRUE(m_db.BindInt(rs, 0, value, error));
    ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  }
  Release(rs);
  // 1 + 2 + 3 = 6. A run that repeated the previous value or stored nothing would change the sum.
  EXPECT_EQ(Scalar("select sum(a) from t"), 6);
}

// ---- failed fetches ----

TEST_F(FirebirdTest, AFetchThatFailsOnTheServerIsToldFromTheEnd) {
  Exec("create table t (a integer)");
  Exec("insert into t values (3); insert into t values (1)");
  // The descending sort puts a = 3 first, giving 6 / 2 = 3, and a = 1 second, which divides by
  // zero. The first row is good, so the failure comes in the middle of reading. In dialect 1 the
  // quotient is a double, hence the floating-point wording.
  CAbstractRecordset* rs = Query("select 6/(a-1) from t order by a desc");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 3);
  // This FALSE looks just like the end of the rows. GetFetchError tells the two apart, so a
  // reading loop has to ask it afterwards.
  EXPECT_FALSE(rs->Fetch());
  CString error;
  ASSERT_TRUE(rs->GetFetchError(error));
  EXPECT_EQ(std::string(error).rfind("arithmetic exception, numeric overflow, or string truncation; Floating-point "
                                     "divide by zero.",
                                     0),
            0u)
      << error.GetString();
  // It stays there, and the getters give null values.
  EXPECT_FALSE(rs->Fetch());
  EXPECT_EQ(rs->GetString(0), "");
  Release(rs);
}

TEST_F(FirebirdTest, ABoundValueThatTheServerCannotConvertFailsAtTheFirstFetch) {
  Exec("create table t (a integer)");
  Exec("insert into t values (1)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select a from t where a = ?", error, &rs));
  // Neither the bind nor the run objects to "abc" for an INTEGER column. The server converts it
  // when it looks for the first row, so the error arrives from Fetch.
  ASSERT_TRUE(m_db.BindString(rs, 0, "abc", error));
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  EXPECT_FALSE(rs->Fetch());
  ASSERT_TRUE(rs->GetFetchError(error));
  EXPECT_EQ(error, "Dynamic SQL Error; SQL error code = -303; conversion error from string \"abc\"");
  // Running it again with a good value clears the error.
  ASSERT_TRUE(m_db.ResetRecordset(rs, error)) << error.GetString();
  ASSERT_TRUE(m_db.BindInt(rs, 0, 1, error));
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  EXPECT_TRUE(rs->Fetch());
  EXPECT_FALSE(rs->Fetch());
  // A marker: GetFetchError must leave the caller's text alone when it has no error to report.
  error = "untouched";
  EXPECT_FALSE(rs->GetFetchError(error));
  EXPECT_EQ(error, "untouched");
  Release(rs);
}

// Fetching from one asked the server, which called it an error.
TEST_F(FirebirdTest, AStatementWithoutResultColumnsHasNoRowsAndNoFetchError) {
  Exec("create table t (a integer)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("insert into t values (?)", error, &rs));
  ASSERT_TRUE(m_db.BindInt(rs, 0, 1, error));
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  // A count of 0 after a successful run marks a statement that returns no rows.
  EXPECT_EQ(rs->GetColumnCount(), 0);
  EXPECT_FALSE(rs->Fetch());
  error = "untouched";
  EXPECT_FALSE(rs->GetFetchError(error));
  EXPECT_EQ(error, "untouched");
  // It runs again as before.
  ASSERT_TRUE(m_db.ResetRecordset(rs, error)) << error.GetString();
  // Nothing is bound again: the value 1 is still in place, so this run inserts a second row and
  // the count becomes 2.
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  Release(rs);
  EXPECT_EQ(Scalar("select count(*) from t"), 2);
}

// ---- transaction ownership ----

TEST_F(FirebirdTest, TheRecordsetThatStartedTheTransactionCommitsItOnClose) {
  Exec("create table t (a integer)");
  Exec("insert into t values (1)");
  // No transaction is active yet, so opening this recordset starts one, and the recordset is
  // responsible for ending it.
  CAbstractRecordset* owner = Query("select a from t");
  EXPECT_TRUE(m_db.IsInTransaction());
  // Another recordset and a statement join it.
  CAbstractRecordset* joined = Query("select count(*) from t");
  Exec("insert into t values (2)");
  EXPECT_TRUE(m_db.IsInTransaction());
  // This recordset found a transaction already running, so closing it must not end what the other
  // one started.
  Release(joined);
  EXPECT_TRUE(m_db.IsInTransaction());
  Release(owner);
  EXPECT_FALSE(m_db.IsInTransaction());
  // The insert made inside it was committed with it.
  EXPECT_EQ(Scalar("select count(*) from t"), 2);
  // A second Close does nothing more.
  owner = Query("select a from t");
  // Closing without deleting allows the second Close. The delete that follows then meets a
  // recordset that is already closed.
  owner->Close();
  owner->Close();
  delete owner;
  EXPECT_FALSE(m_db.IsInTransaction());
}

// The counterpart of the test above: the caller began the transaction, so closing the recordset
// leaves it open for the caller to commit.
TEST_F(FirebirdTest, ARecordsetInTheCallersTransactionLeavesItOpen) {
  Exec("create table t (a integer)");
  CString error;
  ASSERT_TRUE(m_db.BeginTransaction(error));
  CAbstractRecordset* rs = Query("select a from t");
  Release(rs);
  EXPECT_TRUE(m_db.IsInTransaction());
  ASSERT_TRUE(m_db.CommitTransaction(error));
}

TEST_F(FirebirdTest, DeletingARecordsetWithoutCloseReleasesItToo) {
  Exec("create table t (a integer)");
  CAbstractRecordset* rs = Query("select a from t");
  // No Close comes first, so the destructor has to end the transaction that the recordset started.
  delete rs;
  EXPECT_FALSE(m_db.IsInTransaction());
  EXPECT_TRUE(m_db.Disconnect());
}

// The integer types of a dialect 3 database, as shops made with it hold
// them: BIGINT ids (NOT NULL and nullable), NUMERIC/DECIMAL amounts kept as
// BIGINT, INTEGER or SMALLINT with their scale, nullable SMALLINT; read by
// every getter, and a BIGINT bound whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "db/firebird_recordset.h"
#include "tests/firebird/firebird_test_support.h"

namespace {

class FirebirdDialect3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    BREVAN_NEED_FIREBIRD(m_server);
    static int counter = 0;
    m_path = m_server.folder + "/databases/types-" + std::to_string(getpid()) + "-" + std::to_string(++counter) +
             ".fdb";
    std::string error;
    ASSERT_TRUE(CreateDatabase(Address(), "SYSDBA", m_server.password, 3, "", &error)) << error;
    m_created = true;
  }

  void TearDown() override {
    if (m_db.IsConnected()) m_db.Disconnect();
    if (m_created) DropDatabase(Address(), "SYSDBA", m_server.password);
  }

  std::string Address() const { return m_server.Address(m_path); }

  // DDL and rows in dialect 3, which the program's own dialect 1 cannot
  // declare BIGINT in.
  void Run(const std::string& sql) {
    std::string error;
    ASSERT_TRUE(RunStatementInDialect(Address(), "SYSDBA", m_server.password, 3, sql, &error)) << error << " [" << sql
                                                                                               << "]";
  }

  void Connect() {
    CString error;
    ASSERT_TRUE(m_db.Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), error)) << error.GetString();
  }

  FirebirdServer m_server;
  std::string m_path;
  bool m_created = false;
  CFireBirdDatabase m_db;
};

TEST_F(FirebirdDialect3Test, IntegerTypesReadAsTheirValuesWithTheirScale) {
  Run("create table t (n integer, id bigint not null, nb bigint, n18 numeric(18,2), n9 numeric(9,2), "
      "n4 numeric(4,1), s smallint, n180 numeric(18,0), d18 decimal(18,4))");
  Run("insert into t values (1, 5000000000, null, 500.75, 12.34, -12.5, null, 4294967313, 0.0001)");
  Run("insert into t values (2, 17, -9223372036854775808, -0.05, -1234.5, 0.5, -7, -17, -12345678901234.5678)");
  Run("insert into t values (3, 2147483647, 9223372036854775807, 25.25, 0, null, 32767, 0, 0)");
  Connect();
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.OpenRecordset("select id, nb, n18, n9, n4, s, n180, d18 from t order by n", error, &rs))
      << error.GetString();
  auto* fb = static_cast<CFireBirdRecordset*>(rs);
  struct Column {
    int column;
    short code;  // the stored type code, nullable bit included
  } codes[] = {{0, 580}, {1, 581}, {2, 581}, {3, 497}, {4, 501}, {5, 501}, {6, 581}, {7, 581}};
  for (const Column& c : codes) EXPECT_EQ(fb->GetColumnSqlType(c.column), c.code) << c.column;

  struct Cell {
    int row, column;
    const char* text;
    int64_t integer;
    double real;
    bool fits32;  // GetInt gives `integer`; otherwise it refuses the value
  } cells[] = {
      {1, 0, "5000000000", 5000000000LL, 5000000000.0, false},
      {1, 1, "", 0, 0.0, true},  // NULL
      {1, 2, "500.75", 500, 500.75, true},
      {1, 3, "12.34", 12, 12.34, true},
      {1, 4, "-12.5", -12, -12.5, true},  // SMALLINT with a scale
      {1, 5, "", 0, 0.0, true},           // NULL
      {1, 6, "4294967313", 4294967313LL, 4294967313.0, false},
      {1, 7, "0.0001", 0, 0.0001, true},
      {2, 0, "17", 17, 17.0, true},
      {2, 1, "-9223372036854775808", INT64_MIN, -9223372036854775808.0, false},
      {2, 2, "-0.05", 0, -0.05, true},
      {2, 3, "-1234.50", -1234, -1234.5, true},
      {2, 4, "0.5", 0, 0.5, true},
      {2, 5, "-7", -7, -7.0, true},
      {2, 6, "-17", -17, -17.0, true},
      {2, 7, "-12345678901234.5678", -12345678901234LL, -12345678901234.5678, false},
      {3, 0, "2147483647", INT32_MAX, 2147483647.0, true},
      {3, 1, "9223372036854775807", INT64_MAX, 9223372036854775807.0, false},
      {3, 2, "25.25", 25, 25.25, true},
      {3, 3, "0.00", 0, 0.0, true},
      {3, 4, "", 0, 0.0, true},
      {3, 5, "32767", 32767, 32767.0, true},
  };
  int row = 0;
  for (const Cell& cell : cells) {
    while (row < cell.row) {
      ASSERT_TRUE(rs->Fetch()) << "row " << row + 1;
      ++row;
    }
    SCOPED_TRACE("row " + std::to_string(cell.row) + " column " + std::to_string(cell.column));
    EXPECT_EQ(rs->GetString(cell.column), cell.text);
    EXPECT_EQ(rs->GetInt64(cell.column), cell.integer);
    EXPECT_DOUBLE_EQ(rs->GetDouble(cell.column), cell.real);
    if (cell.fits32) {
      EXPECT_EQ(rs->GetInt(cell.column), cell.integer);
    }
  }
  EXPECT_FALSE(rs->Fetch());
  EXPECT_FALSE(rs->GetFetchError(error)) << error.GetString();
  rs->Close();
  delete rs;
}

// GetInt of a BIGINT beyond 32 bits would be another number: it reads 0,
// the rows end at the next Fetch, and the reason is the fetch error. Running
// the statement again starts clean.
TEST_F(FirebirdDialect3Test, AValueBeyond32BitsIsARefusedReadNotACutOne) {
  Run("create table t (n integer, id bigint)");
  Run("insert into t values (1, 4294967313)");
  Run("insert into t values (2, 18)");
  Connect();
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.OpenRecordset("select id from t order by n", error, &rs)) << error.GetString();
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 0);  // not 17
  EXPECT_EQ(rs->GetInt64(0), 4294967313LL);
  EXPECT_FALSE(rs->Fetch()) << "the row after a refused read";
  ASSERT_TRUE(rs->GetFetchError(error));
  EXPECT_EQ(error, "The value 4294967313 of column ID does not fit a 32-bit integer");
  rs->Close();
  delete rs;
}

// A BIGINT parameter takes all 64 bits; an INTEGER one refuses a value it
// cannot hold instead of taking its low 32 bits (2^32 + 17 would find 17).
TEST_F(FirebirdDialect3Test, BindInt64WritesAllBitsOrRefuses) {
  Run("create table t (id bigint, n integer, a numeric(18,2))");
  Run("insert into t values (17, 17, 1)");
  Run("insert into t values (4294967313, 18, 2)");
  Connect();
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select n from t where id = ?", error, &rs)) << error.GetString();
  for (int64_t id : {4294967313LL, 17LL}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(m_db.ResetRecordset(rs, error)) << error.GetString();
    ASSERT_TRUE(m_db.BindInt64(rs, 0, id, error)) << error.GetString();
    ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
    ASSERT_TRUE(rs->Fetch());
    EXPECT_EQ(rs->GetInt(0), id == 17 ? 17 : 18);
    EXPECT_FALSE(rs->Fetch());
  }
  rs->Close();
  delete rs;

  ASSERT_TRUE(m_db.Prepare("select id from t where n = ?", error, &rs)) << error.GetString();
  error.Empty();
  EXPECT_FALSE(m_db.BindInt64(rs, 0, 4294967313LL, error));
  EXPECT_EQ(error, "The value 4294967313 does not fit parameter 0 of the query, a 32-bit integer");
  ASSERT_TRUE(m_db.BindInt64(rs, 0, 18, error)) << error.GetString();
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt64(0), 4294967313LL);
  rs->Close();
  delete rs;

  // A scaled parameter gets the value itself, not its stored integer.
  ASSERT_TRUE(m_db.Prepare("select n from t where a = ?", error, &rs)) << error.GetString();
  ASSERT_TRUE(m_db.BindInt64(rs, 0, 2, error)) << error.GetString();
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 18);
  rs->Close();
  delete rs;
}

// A whole number bound to a NUMERIC or DECIMAL parameter is that number,
// whatever integer type keeps the column: 2 finds 2.00, not 0.02.
TEST_F(FirebirdDialect3Test, AWholeNumberBoundToAScaledParameterIsItsValue) {
  Run("create table t (n integer, n9 numeric(9,2), n4 numeric(4,1), n18 numeric(18,2))");
  Run("insert into t values (1, 0.02, 0.2, 0.02)");
  Run("insert into t values (2, 2, 2, 2)");
  Connect();
  for (const char* column : {"n9", "n4", "n18"}) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(std::string(column) + (wide ? " BindInt64" : " BindInt"));
      CAbstractRecordset* rs = nullptr;
      CString error;
      ASSERT_TRUE(m_db.Prepare((std::string("select n from t where ") + column + " = ?").c_str(), error, &rs))
          << error.GetString();
      ASSERT_TRUE(wide ? m_db.BindInt64(rs, 0, 2, error) : m_db.BindInt(rs, 0, 2, error)) << error.GetString();
      ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
      ASSERT_TRUE(rs->Fetch());
      EXPECT_EQ(rs->GetInt(0), 2);
      EXPECT_FALSE(rs->Fetch());
      rs->Close();
      delete rs;
    }
  }
}

}  // namespace

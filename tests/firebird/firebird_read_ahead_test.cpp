// Rows fetched ahead on a thread of their own: every row and NULL as the
// server gave it, across many chunks and with rows too wide for more than
// one to a chunk; a failure after the rows before it; a statement reset and
// run again half-way; two statements and BLOBs read while both fetch ahead;
// the transaction committed under a statement that fetches ahead.
#include <gtest/gtest.h>

#include <string>

#include "tests/firebird/firebird_test_support.h"

namespace {

class FirebirdReadAheadTest : public FirebirdTest {
 protected:
  static std::string Text(int n) {
    return n % 5 == 0 ? std::string() : std::string(static_cast<size_t>(n % 300), 'y');
  }
};

TEST_F(FirebirdReadAheadTest, EveryRowAndNullArrivesInOrder) {
  MakeNumbers(4);
  // A text of up to 300 letters (many rows to a chunk), and one whose
  // length the server does not know (32765 characters: one row to a chunk).
  for (const char* text : {"cast(rpad('', mod(n, 300), 'y') as varchar(300))", "rpad('', mod(n, 300), 'y')"}) {
    SCOPED_TRACE(text);
    const std::string sql = std::string("select n, case when mod(n, 7) = 0 then null else n * 3 end, ") +
                            "case when mod(n, 5) = 0 then null else " + text + " end from nums order by n";
    CAbstractRecordset* rs = Query(sql.c_str());
    ASSERT_TRUE(rs);
    int n = 0;
    for (; rs->Fetch(); ++n) {
      ASSERT_EQ(rs->GetInt(0), n);
      ASSERT_EQ(rs->IsNull(1), n % 7 == 0) << "row " << n;
      if (n % 7 != 0) {
        ASSERT_EQ(rs->GetInt(1), n * 3) << "row " << n;
      }
      ASSERT_EQ(rs->IsNull(2), n % 5 == 0) << "row " << n;
      ASSERT_EQ(rs->GetString(2).str(), Text(n)) << "row " << n;
    }
    EXPECT_EQ(n, 10000);
    CString error;
    EXPECT_FALSE(rs->GetFetchError(error)) << error.GetString();
    EXPECT_FALSE(rs->Fetch());
    Release(rs);
  }
}

TEST_F(FirebirdReadAheadTest, AFailureComesAfterTheRowsBeforeIt) {
  MakeNumbers(4);
  CAbstractRecordset* rs = Query("select n, 6 / (n - 2000) from nums order by n");
  ASSERT_TRUE(rs);
  int rows = 0;
  while (rs->Fetch()) ASSERT_EQ(rs->GetInt(0), rows++);
  EXPECT_EQ(rows, 2000);
  CString error;
  ASSERT_TRUE(rs->GetFetchError(error));
  EXPECT_NE(std::string(error).find("divide by zero"), std::string::npos) << error.GetString();
  EXPECT_FALSE(rs->Fetch());
  Release(rs);
}

TEST_F(FirebirdReadAheadTest, AStatementResetHalfWayRunsAgainFromItsFirstRow) {
  MakeNumbers(4);
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select n from nums where n >= ? order by n", error, &rs)) << error.GetString();
  for (int from : {0, 5000, 9990}) {
    ASSERT_TRUE(m_db.ResetRecordset(rs, error)) << error.GetString();
    ASSERT_TRUE(m_db.BindInt(rs, 0, from, error)) << error.GetString();
    ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
    // Half the rows, or all of the last ten.
    const int wanted = from == 9990 ? 10 : 600;
    for (int i = 0; i < wanted; ++i) {
      ASSERT_TRUE(rs->Fetch()) << from << ": row " << i;
      ASSERT_EQ(rs->GetInt(0), from + i);
    }
  }
  EXPECT_FALSE(rs->Fetch());
  EXPECT_FALSE(rs->GetFetchError(error)) << error.GetString();
  Release(rs);
}

TEST_F(FirebirdReadAheadTest, TwoStatementsAndTheirBlobsReadTogether) {
  MakeNumbers(4);
  CAbstractRecordset* up = Query("select n, cast(cast(n as integer) as blob sub_type text) from nums order by n");
  CAbstractRecordset* down = Query("select n from nums order by n desc");
  ASSERT_TRUE(up && down);
  for (int i = 0; i < 10000; ++i) {
    ASSERT_TRUE(up->Fetch()) << i;
    ASSERT_TRUE(down->Fetch()) << i;
    ASSERT_EQ(up->GetString(1).str(), std::to_string(i));
    ASSERT_EQ(down->GetInt(0), 9999 - i);
  }
  EXPECT_FALSE(up->Fetch());
  EXPECT_FALSE(down->Fetch());
  // Closed while the other still stands: the transaction is the first's.
  Release(down);
  Release(up);
}

// The recordset that started the transaction commits it when it closes,
// which closes the other's cursor while that one reads ahead: the other
// gives the rows it already holds, in order, then ends on the server's
// reason, and closes without waiting on anything.
TEST_F(FirebirdReadAheadTest, TheTransactionsOwnerClosingEndsAReadAheadAfterTheRowsItHolds) {
  MakeNumbers(4);
  ASSERT_FALSE(m_db.IsInTransaction());
  CAbstractRecordset* owner = Query("select n from nums order by n");
  CAbstractRecordset* reader = Query("select n from nums order by n desc");
  ASSERT_TRUE(owner && reader);
  ASSERT_TRUE(owner->Fetch());
  // From the second row on the reader fetches ahead, at most 4 chunks of
  // 256 rows; the owner closes while it does.
  int rows = 0;
  for (; rows < 3; ++rows) {
    ASSERT_TRUE(reader->Fetch());
    ASSERT_EQ(reader->GetInt(0), 9999 - rows);
  }
  Release(owner);
  EXPECT_FALSE(m_db.IsInTransaction()) << "the owner's Close committed the transaction";
  for (; reader->Fetch(); ++rows) ASSERT_EQ(reader->GetInt(0), 9999 - rows);
  EXPECT_LT(rows, 10000) << "the commit ended the reader's cursor";
  CString error;
  EXPECT_TRUE(reader->GetFetchError(error)) << "the end of the reader's rows was a failure, not the last row";
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_FALSE(reader->Fetch());
  Release(reader);
}

}  // namespace

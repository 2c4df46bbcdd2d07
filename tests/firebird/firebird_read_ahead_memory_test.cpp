// Rows fetched ahead when memory runs out: a read-ahead that cannot start
// leaves the rows to the recordset's own fetches, and once it runs neither
// its thread nor the caller's fetches allocate, so that no failure of
// memory ends the process (an exception out of the fetching thread) or
// comes out of a fetch. A program of its own: it replaces the global
// operator new.
#include <gtest/gtest.h>

#include <string>

#include "tests/firebird/firebird_test_support.h"
#include "tests/spreadsheet/failing_allocations.h"

namespace {

const int kRows = 100000;

class FirebirdReadAheadMemoryTest : public FirebirdTest {
 protected:
  // nums: n from 0 to 99999, more chunks than the first ones handed round.
  void MakeNumbers() {
    Exec("create table d (i integer)");
    std::string rows;
    for (int i = 0; i < 10; ++i) rows += "insert into d values (" + std::to_string(i) + ");";
    Exec(rows.c_str());
    Exec(
        "create view nums (n) as select a.i + 10 * b.i + 100 * c.i + 1000 * e.i + 10000 * f.i from d a "
        "cross join d b cross join d c cross join d e cross join d f");
  }

  // Reads every row of `rs` from its third on (the read-ahead starts at the
  // second), each fetch with its first allocation failing when `failing`.
  static int ReadTheRest(CAbstractRecordset& rs, int first, bool failing) {
    int n = first;
    for (;;) {
      if (failing) FailNthAllocation(1);
      const bool fetched = rs.Fetch();
      const bool failed = AllocationFailed();
      FailNthAllocation(0);
      EXPECT_FALSE(failed) << "row " << n << " allocated";
      if (!fetched) break;
      EXPECT_EQ(rs.GetInt(0), n);
      if (rs.GetInt(0) != n) break;
      ++n;
    }
    return n;
  }
};

// Each allocation of the read-ahead's start fails in turn: the rows come
// all the same. The last one used to end the process with the thread
// already running.
TEST_F(FirebirdReadAheadMemoryTest, AReadAheadThatCannotStartLeavesTheRowsToTheRecordset) {
  MakeNumbers();
  for (long failing = 1;; ++failing) {
    ASSERT_LT(failing, 100) << "the start never got through";
    SCOPED_TRACE("allocation " + std::to_string(failing));
    CAbstractRecordset* rs = Query("select n from nums where n < 3000 order by n");
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->Fetch());
    FailNthAllocation(failing);
    const bool fetched = rs->Fetch();
    const bool failed = AllocationFailed();
    FailNthAllocation(0);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(rs->GetInt(0), 1);
    EXPECT_EQ(ReadTheRest(*rs, 2, false), 3000);
    CString error;
    EXPECT_FALSE(rs->GetFetchError(error)) << error.GetString();
    Release(rs);
    if (!failed) break;
  }
}

// No fetch of the caller allocates once the rows are read ahead.
TEST_F(FirebirdReadAheadMemoryTest, NoFetchAllocates) {
  MakeNumbers();
  CAbstractRecordset* rs = Query("select n from nums order by n");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->Fetch());
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(ReadTheRest(*rs, 2, true), kRows);
  Release(rs);
}

// The fetching thread without any memory: every row arrives, and a failed
// fetch still ends the rows with a reason.
TEST_F(FirebirdReadAheadMemoryTest, TheFetchingThreadNeedsNoMemory) {
  MakeNumbers();
  struct Case {
    const char* sql;
    int rows;
    const char* reason;
  } cases[] = {
      {"select n from nums order by n", kRows, nullptr},
      {"select n, 6 / (n - 20000) from nums order by n", 20000, "Not enough memory for the reason the server gave"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    CAbstractRecordset* rs = Query(c.sql);
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->Fetch());
    ASSERT_TRUE(rs->Fetch());
    FailAllocationsOfOtherThreads(true);
    const int rows = ReadTheRest(*rs, 2, false);
    FailAllocationsOfOtherThreads(false);
    EXPECT_EQ(rows, c.rows);
    CString error;
    EXPECT_EQ(rs->GetFetchError(error), c.reason != nullptr);
    if (c.reason) {
      EXPECT_EQ(error.str(), c.reason);
    }
    Release(rs);
  }
}

}  // namespace

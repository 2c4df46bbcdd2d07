// The Firebird classes when the heap runs out for a descriptor area, a
// value buffer or a NULL indicator: a clear message, no recordset handed
// back, no transaction of their own left open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "db/firebird_memory.h"
#include "tests/firebird/firebird_test_support.h"

namespace {
const char kNoMemoryForColumns[] = "Not enough memory to describe the query's result columns";
const char kNoMemoryForParams[] = "Not enough memory to describe the query's parameters";

int g_allocations = 0;
int g_failing = 0;

// Fails the allocation numbered g_failing (from 1), and that one only.
void* FailingAllocator(size_t bytes) {
  return ++g_allocations == g_failing ? nullptr : std::calloc(1, bytes);
}

// While it lives, allocation number `failing` fails.
class FailingAllocation {
 public:
  explicit FailingAllocation(int failing) {
    g_allocations = 0;
    g_failing = failing;
    SetFirebirdAllocator(FailingAllocator);
  }
  ~FailingAllocation() { SetFirebirdAllocator(nullptr); }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  static int Made() { return g_allocations; }
};

std::string ColumnMessage(int column) {
  return "Not enough memory for result column " + std::to_string(column) + " of the query";
}
std::string ParamMessage(int position) {
  return "Not enough memory for parameter " + std::to_string(position) + " of the query";
}
}  // namespace

// Each allocation of Prepare in turn fails; without memory the recordset
// wrote through a null pointer.
TEST_F(FirebirdTest, PrepareWithoutMemoryFailsWithAMessageWhicheverAllocationItIs) {
  Exec("create table t (id integer not null, name varchar(20), price double precision, note char(3))");
  Exec("insert into t values (1, 'tea', 2.5, 'abc')");
  const char sql[] = "select id, name, price, note from t where id = ? and name = ? and price > ?";
  std::set<std::string> seen;
  int failing = 1;
  for (;; ++failing) {
    ASSERT_LT(failing, 100) << "Prepare never got through";
    SCOPED_TRACE("allocation " + std::to_string(failing));
    CAbstractRecordset* rs = nullptr;
    CString error;
    BOOL prepared;
    int made;
    {
      FailingAllocation failure(failing);
      prepared = m_db.Prepare(sql, error, &rs);
      made = FailingAllocation::Made();
    }
    if (prepared) {
      // Past the last allocation: nothing failed, and the statement works.
      EXPECT_LT(made, failing);
      ASSERT_TRUE(m_db.BindInt(rs, 0, 1, error)) << error.GetString();
      ASSERT_TRUE(m_db.BindString(rs, 1, "tea", error)) << error.GetString();
      ASSERT_TRUE(m_db.BindDouble(rs, 2, 1.0, error)) << error.GetString();
      ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
      EXPECT_TRUE(rs->Fetch());
      EXPECT_EQ(rs->GetString(3), "abc");
      Release(rs);
      break;
    }
    seen.insert(error.GetString());
    EXPECT_EQ(rs, nullptr);
    EXPECT_FALSE(m_db.IsInTransaction());
  }
  // Every area, every column and every parameter with a buffer met its
  // failure (the text parameter has none until BindString).
  const std::set<std::string> expected = {kNoMemoryForColumns, ColumnMessage(0),   ColumnMessage(1),
                                          ColumnMessage(2),    ColumnMessage(3),   kNoMemoryForParams,
                                          ParamMessage(0),     ParamMessage(2)};
  EXPECT_EQ(seen, expected);
}

// A bind that needs a new buffer and finds no memory keeps the value bound
// before; one that writes into its buffer needs none.
TEST_F(FirebirdTest, ABindWithoutMemoryFailsAndKeepsTheBoundValue) {
  Exec("create table t (id integer, name varchar(20), price double precision)");
  Exec("insert into t values (1, 'tea', 2.5)");
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("select id from t where id = ? and name = ? and price = ?", error, &rs));
  ASSERT_TRUE(m_db.BindInt(rs, 0, 1, error));
  ASSERT_TRUE(m_db.BindString(rs, 1, "tea", error));
  ASSERT_TRUE(m_db.BindDouble(rs, 2, 2.5, error));
  struct Case {
    const char* what;
    std::function<BOOL(CString&)> bind;
    std::string message;  // empty: it succeeds
  } cases[] = {
      {"BindString", [&](CString& e) { return m_db.BindString(rs, 1, "coffee", e); }, ParamMessage(1)},
      {"BindInt into the double", [&](CString& e) { return m_db.BindInt(rs, 2, 7, e); }, ParamMessage(2)},
      {"BindDouble into the integer", [&](CString& e) { return m_db.BindDouble(rs, 0, 7.0, e); }, ParamMessage(0)},
      {"BindInt64 beyond 32 bits into the double", [&](CString& e) { return m_db.BindInt64(rs, 2, 1LL << 40, e); },
       ParamMessage(2)},
      {"BindInt into the integer", [&](CString& e) { return m_db.BindInt(rs, 0, 1, e); }, ""},
      {"BindDouble into the double", [&](CString& e) { return m_db.BindDouble(rs, 2, 2.5, e); }, ""},
  };
  for (const Case& c : cases) {
    CString message;
    BOOL bound;
    {
      FailingAllocation failure(1);
      bound = c.bind(message);
    }
    EXPECT_EQ(bound, c.message.empty()) << c.what;
    EXPECT_EQ(std::string(message), c.message) << c.what;
  }
  // The values bound before are the ones that run.
  ASSERT_TRUE(m_db.ExecutePrepared(rs, error)) << error.GetString();
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 1);
  Release(rs);
}

TEST_F(FirebirdTest, ExecuteWithBlobWithoutMemoryWritesNothingAndEndsItsTransaction) {
  Exec("create table t (b blob)");
  for (bool callersTransaction : {false, true}) {
    SCOPED_TRACE(callersTransaction ? "in the caller's transaction" : "in its own transaction");
    CString error;
    if (callersTransaction) {
      ASSERT_TRUE(m_db.BeginTransaction(error));
    }
    BOOL written;
    {
      FailingAllocation failure(1);
      written = m_db.ExecuteWithBlob("insert into t values (?)", "hello", 5, error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, kNoMemoryForParams);
    EXPECT_EQ(m_db.IsInTransaction(), callersTransaction);
    if (callersTransaction) {
      ASSERT_TRUE(m_db.CommitTransaction(error)) << error.GetString();
    }
    EXPECT_EQ(Scalar("select count(*) from t"), 0);
  }
}

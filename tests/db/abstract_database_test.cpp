// The operations written once on the interface, run on the SQLite database.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "db/sqlite_database.h"
#include "tests/db/sqlite_test_support.h"

TEST_F(SQLiteTest, ExportQueryToFileQuotesEveryValueAndKeepsRowsOnOneLine) {
  Open("CREATE TABLE t (n INTEGER, s TEXT);"
       "INSERT INTO t VALUES (1, 'a\"b'), (2, ''), (3, 'line1\r\nline2'), (NULL, 'Ёлка; ель');");
  std::string path = m_folder.Path("out.txt");
  m_folder.Write("out.txt", "old content that must go");
  CString error;
  ASSERT_TRUE(m_db.ExportQueryToFile("SELECT n, s FROM t ORDER BY rowid", error, path.c_str(), ";"));
  EXPECT_EQ(m_folder.Read("out.txt"),
            "\"1\";\"a\"\"b\"\r\n"
            "\"2\";\"\"\r\n"
            "\"3\";\"line1\\r\\nline2\"\r\n"
            "\"\";\"Ёлка; ель\"");
  // The first line of the example is exactly ten characters.
  EXPECT_EQ(m_folder.Read("out.txt").find("\r\n"), 10u);
}

TEST_F(SQLiteTest, ExportQueryToFileWithoutRowsLeavesNoFile) {
  Open("CREATE TABLE t (n INTEGER);");
  m_folder.Write("out.txt", "old");
  CString error;
  EXPECT_TRUE(m_db.ExportQueryToFile("SELECT n FROM t", error, m_folder.Path("out.txt").c_str(), ","));
  EXPECT_FALSE(m_folder.Exists("out.txt"));
}

TEST_F(SQLiteTest, ExportQueryToFileThatCannotCompileLeavesTheFileAlone) {
  Open("CREATE TABLE t (n INTEGER);");
  m_folder.Write("out.txt", "old");
  CString error;
  EXPECT_FALSE(m_db.ExportQueryToFile("SELECT missing_column FROM t", error, m_folder.Path("out.txt").c_str(), ","));
  EXPECT_EQ(error, "no such column: missing_column");
  EXPECT_EQ(m_folder.Read("out.txt"), "old");
}

TEST_F(SQLiteTest, ExportQueryToFileThatCannotWriteNamesTheFile) {
  Open("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1);");
  std::string path = m_folder.Path("missing/out.txt");
  CString error;
  EXPECT_FALSE(m_db.ExportQueryToFile("SELECT n FROM t", error, path.c_str(), ","));
  EXPECT_EQ(error, ("Failed to write test string to the file: \"" + path + "\"").c_str());
}

// Rows that end on a read error are not the whole result: no short file is
// left that would pass for a complete one.
TEST_F(SQLiteTest, ExportQueryToFileThatFailsToReadARowLeavesNoFile) {
  Open("CREATE TABLE n (x INTEGER); INSERT INTO n VALUES (1), (2), (-9223372036854775807 - 1);");
  m_folder.Write("out.txt", "old");
  CString error;
  // abs() of the smallest integer overflows when the third row is read.
  EXPECT_FALSE(m_db.ExportQueryToFile("SELECT abs(x) FROM n ORDER BY rowid", error,
                                      m_folder.Path("out.txt").c_str(), ";"));
  EXPECT_EQ(error, "integer overflow");
  EXPECT_FALSE(m_folder.Exists("out.txt"));
}

// A disk that fills up half-way through must not leave a short file behind.
TEST_F(SQLiteTest, ExportQueryToFileThatFailsHalfWayLeavesNoFile) {
  Open("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3), (4), (5), (6), (7), (8);");
  std::string path = m_folder.Path("out.txt");
  // Files of this process may not grow past 20 bytes: the fourth line fails.
  struct rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit small = previous;
  small.rlim_cur = 20;
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  CString error;
  BOOL ok = m_db.ExportQueryToFile("SELECT n FROM t ORDER BY n", error, path.c_str(), ";");
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, ("Failed to write test string to the file: \"" + path + "\"").c_str());
  EXPECT_FALSE(m_folder.Exists("out.txt"));
}

TEST_F(SQLiteTest, EndTransactionIsCommitOrRollback) {
  Open("CREATE TABLE t (n INTEGER);");
  CString viaEnd, direct;
  EXPECT_EQ(m_db.EndTransaction(TRUE, viaEnd), m_db.CommitTransaction(direct));
  EXPECT_EQ(viaEnd, direct);
  EXPECT_EQ(m_db.EndTransaction(FALSE, viaEnd), m_db.RollbackTransaction(direct));
  EXPECT_EQ(viaEnd, "No transaction started");

  CString error;
  ASSERT_TRUE(m_db.BeginTransaction(error));
  ASSERT_TRUE(m_db.ExecuteSQL("INSERT INTO t VALUES (1)", error));
  ASSERT_TRUE(m_db.EndTransaction(FALSE, error));
  ASSERT_TRUE(m_db.BeginTransaction(error));
  ASSERT_TRUE(m_db.ExecuteSQL("INSERT INTO t VALUES (2)", error));
  ASSERT_TRUE(m_db.EndTransaction(TRUE, error));
  CAbstractRecordset* rs = Query("SELECT group_concat(n) FROM t");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetString(0), "2");
  Release(rs);
}

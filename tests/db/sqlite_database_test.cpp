/*
 * Runs CSQLiteDatabase on real files in temporary folders: connecting, transactions, plain and
 * prepared SQL, blobs, table information and a lock held by another connection. Expected error
 * texts are compared word for word, so a changed message fails here. The connection tests make
 * their own database, while the SQLiteTest cases build tables with Open, read through Query and
 * hand each recordset back with Release. The SQLite library is called directly where a file or a
 * lock must exist independently of the class under test. Prepared statements follow a fixed cycle:
 * reset, bind, run, fetch to the end.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <limits.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "db/sqlite_database.h"
#include "db/sqlite_recordset.h"
#include "tests/db/sqlite_test_support.h"

namespace {
// Tests below rely on these three ids and on the name of the third row. The 55 is read back as
// 55.0, because a declared type containing DOUB makes SQLite store the column as floating point.
const char kGoods[] =
    "CREATE TABLE goods (id INTEGER PRIMARY KEY, name VARCHAR(30) NOT NULL, price Double Precision);"
    "INSERT INTO goods VALUES (1, 'Молоко', 89.5);"
    "INSERT INTO goods VALUES (2, 'Хлеб', 55);"
    "INSERT INTO goods VALUES (3, 'Сыр', 690.25);";

const char kAlreadyConnected[] = "Already connected to the database: disconnect before connecting again";

// A database file of one table, made with the library directly.
void MakeDatabase(const std::string& path, const char* table) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  std::string sql = std::string("CREATE TABLE ") + table + " (id INTEGER)";
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
}

// How many of this process's open file descriptors lead to the file.
int DescriptorsOpenOn(const std::string& path) {
  char resolved[PATH_MAX];
  // The links in /proc show resolved paths, so the given path is resolved too; a symbolic link in
  // the temporary folder's path would otherwise prevent a match.
  if (!realpath(path.c_str(), resolved)) return -1;
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  while (dirent* entry = readdir(fds)) {
    char target[PATH_MAX];
    std::string link = std::string("/proc/self/fd/") + entry->d_name;
    ssize_t length = readlink(link.c_str(), target, sizeof target);
    // readlink writes no terminating zero, so the text is built from the returned length. Entries
    // that are not links, such as "." and "..", give -1 and are passed over.
    if (length > 0 && std::string(target, static_cast<size_t>(length)) == resolved) ++count;
  }
  closedir(fds);
  return count;
}
}  // namespace

TEST(SQLiteConnect, MissingPathFailsWithThePathAndCreatesNothing) {
  TempFolder folder;
  // The parent folder is missing as well, which lets the test check that neither the file nor the
  // folder is created by a failed connect.
  std::string path = folder.Path("Магазин/kesto.db");
  CSQLiteDatabase db;
  CString error = "untouched";
  EXPECT_FALSE(db.Connect(path.c_str(), "", "", error));
  EXPECT_EQ(error, ("Database file \"" + path + "\" does not exist").c_str());
  EXPECT_FALSE(db.IsConnected());
  EXPECT_FALSE(folder.Exists("Магазин/kesto.db"));
  EXPECT_FALSE(folder.Exists("Магазин"));
}

TEST(SQLiteConnect, AFolderCannotBeOpened) {
  TempFolder folder;
  CSQLiteDatabase db;
  CString error;
  EXPECT_FALSE(db.Connect(folder.path().c_str(), "", "", error));
  EXPECT_EQ(error, "Failed to open database");
  EXPECT_FALSE(db.IsConnected());
}

// SQLite does not read the header when it opens a file, so Connect succeeds and the wrong format
// shows up when the first statement needs the schema.
TEST(SQLiteConnect, AFileThatIsNoDatabaseOpensAndFailsAtItsFirstStatement) {
  TempFolder folder;
  folder.Write("kesto.db", "just some text, not a database at all");
  CSQLiteDatabase db;
  CString error;
  ASSERT_TRUE(db.Connect(folder.Path("kesto.db").c_str(), "", "", error));
  EXPECT_FALSE(db.ExecuteSQL("SELECT 1 FROM goods", error));
  EXPECT_EQ(error, "file is not a database");
  EXPECT_TRUE(db.Disconnect());
  EXPECT_TRUE(db.Disconnect());  // a second time does nothing
  EXPECT_FALSE(db.IsConnected());
  // The failed statement must leave a file that is not a database as it was.
  EXPECT_EQ(folder.Read("kesto.db"), "just some text, not a database at all");
}

// The library on this platform takes a name that begins with "file:" as a
// URI; a relative path of that form must still open the file it names, not
// create another one.
TEST(SQLiteConnect, ARelativePathThatLooksLikeAUriOpensThatFile) {
  TempFolder folder;
  // An empty file is a valid empty database to SQLite, so the table can be created in it.
  folder.Write("file:kesto.db", "");
  sqlite3* raw = nullptr;
  // The full path does not begin with "file:", so it is not read as a URI. Without the create
  // flag, a wrong name would fail here instead of making a new file.
  ASSERT_EQ(sqlite3_open_v2(folder.Path("file:kesto.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE goods (id INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);

  // The current folder belongs to the whole process. The results are kept in variables and checked
  // after the old folder is restored, so a failed connect cannot leave later tests running in the
  // temporary folder.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  CSQLiteDatabase db;
  CString error;
  BOOL connected = db.Connect("file:kesto.db", "", "", error);
  BOOL read = connected && db.ExecuteSQL("SELECT id FROM goods", error);
  db.Disconnect();
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_TRUE(connected) << error.GetString();
  EXPECT_TRUE(read) << error.GetString();
  // Read as a URI, the name would mean "kesto.db", so a file of that name would show that the
  // wrong one had been opened.
  EXPECT_FALSE(folder.Exists("kesto.db"));
}

// A second Connect opened the other file and lost the first handle, which
// stayed open until the process ended.
TEST(SQLiteConnect, ASecondConnectIsRefusedAndTheFirstConnectionStays) {
  TempFolder folder;
  const std::string first = folder.Path("first.db"), second = folder.Path("second.db");
  MakeDatabase(first, "first_table");
  MakeDatabase(second, "second_table");
  CSQLiteDatabase db;
  CString error;
  ASSERT_TRUE(db.Connect(first.c_str(), "", "", error)) << error.GetString();
  // The baseline for the checks that follow: a count of 0 after Disconnect means something because
  // the same count was 1 while connected.
  ASSERT_EQ(DescriptorsOpenOn(first), 1) << "the library keeps the file open while connected";

  EXPECT_FALSE(db.Connect(second.c_str(), "", "", error));
  EXPECT_EQ(error, kAlreadyConnected);
  EXPECT_TRUE(db.IsConnected());
  // The refusal must come without leaving the second file open.
  EXPECT_EQ(DescriptorsOpenOn(second), 0);
  EXPECT_TRUE(db.ExecuteSQL("SELECT id FROM first_table", error)) << error.GetString();

  EXPECT_TRUE(db.Disconnect());
  EXPECT_EQ(DescriptorsOpenOn(first), 0);
  // Disconnected, it connects to another file.
  ASSERT_TRUE(db.Connect(second.c_str(), "", "", error)) << error.GetString();
  EXPECT_TRUE(db.ExecuteSQL("SELECT id FROM second_table", error)) << error.GetString();
  EXPECT_TRUE(db.Disconnect());
  EXPECT_EQ(DescriptorsOpenOn(first) + DescriptorsOpenOn(second), 0);
}

// File names here are the bytes the file system holds. A shop folder named in
// Windows-1251 (copied from a Windows machine) is not valid UTF-8; the file
// found there must be the file opened.
TEST(SQLiteConnect, AFolderNamedInALegacyCodePageOpens) {
  TempFolder folder;
  std::string shop = folder.Path("\xCC\xE0\xE3\xE0\xE7\xE8\xED");  // "Магазин" in Windows-1251
  ASSERT_EQ(mkdir(shop.c_str(), 0755), 0);
  std::string path = shop + "/kesto.db";
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE goods (id INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);

  CSQLiteDatabase db;
  CString error;
  ASSERT_TRUE(db.Connect(path.c_str(), "", "", error)) << error.GetString();
  EXPECT_TRUE(db.ExecuteSQL("SELECT id FROM goods", error)) << error.GetString();
  db.Disconnect();
}

TEST_F(SQLiteTest, TransactionMessagesAndFlag) {
  // Never connected. Beginning and ending a transaction report this in words, while
  // BeginWriteTransaction fails with an empty text.
  CSQLiteDatabase idle;
  CString error;
  EXPECT_FALSE(idle.BeginTransaction(error));
  EXPECT_EQ(error, "Not connected to the database");
  for (BOOL commit : {TRUE, FALSE}) {
    error.Empty();
    EXPECT_FALSE(idle.EndTransaction(commit, error));
    EXPECT_EQ(error, "Not connected to the database");
  }
  // Emptied first, because the message from the loop would otherwise still be in the variable.
  error.Empty();
  EXPECT_FALSE(idle.BeginWriteTransaction(nullptr, error));  // the library refuses, without a text
  EXPECT_EQ(error, "");

  Open(kGoods);
  EXPECT_FALSE(m_db.CommitTransaction(error));
  EXPECT_EQ(error, "No transaction started");
  EXPECT_FALSE(m_db.RollbackTransaction(error));
  EXPECT_EQ(error, "No transaction started");

  ASSERT_TRUE(m_db.BeginTransaction(error));
  EXPECT_TRUE(m_db.IsInTransaction());
  // A nested begin fails, but the first transaction is still open, so the flag has to stay set.
  EXPECT_FALSE(m_db.BeginTransaction(error));
  EXPECT_EQ(error, "cannot start a transaction within a transaction");
  EXPECT_TRUE(m_db.IsInTransaction());
  EXPECT_TRUE(m_db.ExecuteSQL("DELETE FROM goods", error));
  EXPECT_TRUE(m_db.RollbackTransaction(error));
  EXPECT_FALSE(m_db.IsInTransaction());

  // BeginWriteTransaction runs one begin however often it is called.
  EXPECT_TRUE(m_db.BeginWriteTransaction("ignored", error));
  // Unlike BeginTransaction, a repeated call inside the open transaction succeeds. The calls are
  // not counted: a single EndTransaction closes it.
  EXPECT_TRUE(m_db.BeginWriteTransaction(nullptr, error));
  EXPECT_TRUE(m_db.ExecuteSQL("DELETE FROM goods WHERE id=3", error));
  EXPECT_TRUE(m_db.EndTransaction(TRUE, error));
  EXPECT_FALSE(m_db.IsInTransaction());

  CAbstractRecordset* rs = Query("SELECT count(*) FROM goods");
  ASSERT_TRUE(rs->Fetch());
  // Two rows prove both endings: the rollback brought back all three goods, and the commit kept
  // the deletion of id 3.
  EXPECT_EQ(rs->GetInt(0), 2);
  Release(rs);

  // Disconnecting in the middle of a transaction must clear the flag too, or the object would
  // claim a transaction it no longer has.
  ASSERT_TRUE(m_db.BeginTransaction(error));
  m_db.Disconnect();
  EXPECT_FALSE(m_db.IsInTransaction());
}

TEST_F(SQLiteTest, ExecuteSQLRunsEveryStatementAndStopsAtTheFirstFailure) {
  Open(kGoods);
  CString error;
  // The statements are not wrapped in a transaction, so the deletion before the failing one stays
  // in effect.
  EXPECT_FALSE(m_db.ExecuteSQL("DELETE FROM goods WHERE id=1; DELETE FROM missing_table; DELETE FROM goods", error));
  EXPECT_EQ(error, "no such table: missing_table");
  CAbstractRecordset* rs = Query("SELECT count(*) FROM goods");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 2);  // the first ran, the third did not
  Release(rs);
  EXPECT_TRUE(m_db.ExecuteSQL("", error));
}

namespace {
// Context for Collect: the rows seen so far and the number at which to stop. The default of -1
// never equals a row count, so all rows are taken.
struct Collected {
  std::vector<std::string> rows;
  int stopAfter = -1;
};

// Has the signature of SQLite's exec callback, where a null value pointer stands for SQL NULL and
// a nonzero return aborts the query.
int Collect(void* context, int columns, char** values, char** names) {
  auto* c = static_cast<Collected*>(context);
  std::string row;
  for (int i = 0; i < columns; ++i) row += std::string(names[i]) + "=" + (values[i] ? values[i] : "NULL") + ";";
  c->rows.push_back(row);
  // The row is stored before the comparison, so the row that triggers the stop is kept. With
  // stopAfter 2, the first row returns 0 and the second returns 1, leaving two rows.
  return static_cast<int>(c->rows.size()) == c->stopAfter;
}
}  // namespace

TEST_F(SQLiteTest, ExecuteWithCallbackGivesRowTextsAndStopsWhenAsked) {
  Open("CREATE TABLE t (id INTEGER, name TEXT); INSERT INTO t VALUES (1, 'a'), (2, NULL), (3, 'c');");
  Collected all;
  CString error;
  ASSERT_TRUE(m_db.ExecuteWithCallback("SELECT id, name FROM t ORDER BY id", error, Collect, &all));
  EXPECT_EQ(all.rows, (std::vector<std::string>{"id=1;name=a;", "id=2;name=NULL;", "id=3;name=c;"}));

  Collected two;
  two.stopAfter = 2;
  // Stopping on request counts as a failure, with the library's own abort text, so a caller that
  // stops early has to expect FALSE.
  EXPECT_FALSE(m_db.ExecuteWithCallback("SELECT id, name FROM t ORDER BY id", error, Collect, &two));
  EXPECT_EQ(error, "callback requested query abort");
  EXPECT_EQ(two.rows.size(), 2u);

  EXPECT_FALSE(m_db.ExecuteWithCallback("SELECT missing_column FROM t", error, Collect, &two));
  EXPECT_EQ(error, "no such column: missing_column");
}

TEST_F(SQLiteTest, PrepareFailureHandsBackNoRecordset) {
  Open(kGoods);
  // An invalid non-null pointer, never dereferenced, which makes it visible that a failed Prepare
  // writes null.
  CAbstractRecordset* rs = reinterpret_cast<CAbstractRecordset*>(0x1);
  CString error;
  EXPECT_FALSE(m_db.Prepare("SELEC id FROM goods", error, &rs));
  EXPECT_EQ(rs, nullptr);
  EXPECT_EQ(error, "near \"SELEC\": syntax error");
  EXPECT_FALSE(m_db.OpenRecordset("SELECT id FROM missing_table", error, &rs));
  EXPECT_EQ(rs, nullptr);
  EXPECT_EQ(error, "no such table: missing_table");
}

TEST_F(SQLiteTest, OnlyTheFirstStatementOfATextIsCompiled) {
  Open(kGoods);
  // The text after the first semicolon is ignored without an error. The count of 3 further down
  // confirms that the DELETE never ran.
  CAbstractRecordset* rs = Query("SELECT id FROM goods WHERE id=2; DELETE FROM goods");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 2);
  EXPECT_FALSE(rs->Fetch());
  Release(rs);
  rs = Query("SELECT count(*) FROM goods");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), 3);
  Release(rs);
}

TEST_F(SQLiteTest, ParameterNamesCountAndIndex) {
  Open(kGoods);
  CAbstractRecordset* rs = nullptr;
  CString error;
  // SQLite numbers parameters from 1, giving :id 1, $y 2, ?3 3, @x 4 and the plain ? 5. Positions
  // in this class start at 0, so ?3 is found at position 2.
  ASSERT_TRUE(m_db.Prepare("SELECT :id, $y, ?3, @x, ?", error, &rs));
  int count = 0;
  ASSERT_TRUE(m_db.GetParamCount(rs, &count, error));
  EXPECT_EQ(count, 5);

  // Names come back without their prefix character. Both the unnamed parameter at 4 and position
  // 7, past the end, succeed with an empty name, so an empty name does not prove that the
  // parameter exists.
  struct NameCase {
    int position;
    const char* name;
  } names[] = {{0, "id"}, {1, "y"}, {2, "3"}, {3, "x"}, {4, ""}, {7, ""}};
  for (const NameCase& c : names) {
    CString name = "old";
    error = "old";
    EXPECT_TRUE(m_db.GetParamName(rs, c.position, name, error)) << c.position;
    EXPECT_EQ(name, c.name) << c.position;
    EXPECT_EQ(error, "") << c.position;
  }

  // Searching by name does need the prefix: ":id" is found, "id" is not. A missing name gives
  // FALSE and position -1 but leaves the error text alone, so callers cannot rely on a message.
  struct IndexCase {
    const char* name;
    int position;
    BOOL found;
  } indexes[] = {{":id", 0, TRUE}, {"$y", 1, TRUE}, {"?3", 2, TRUE}, {"@x", 3, TRUE}, {"id", -1, FALSE}, {"x", -1, FALSE}, {"?", -1, FALSE}};
  for (const IndexCase& c : indexes) {
    int position = 99;
    error = "kept";
    EXPECT_EQ(m_db.GetParamIndex(rs, c.name, &position, error), c.found) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
    EXPECT_EQ(error, "kept") << c.name;
  }
  int position = 0;
  // An empty name is refused with a message of its own, unlike a name that is merely not found.
  EXPECT_FALSE(m_db.GetParamIndex(rs, "", &position, error));
  EXPECT_EQ(error, "Cannot find the index of the unnamed parameter when searching by name");
  Release(rs);
}

TEST_F(SQLiteTest, ParameterOperationMessages) {
  Open(kGoods);
  CAbstractRecordset* rs = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("SELECT name FROM goods WHERE id=?", error, &rs));

  // Gives the operations one signature, so that a single loop can hold all of them to the same
  // messages.
  typedef std::function<BOOL(CAbstractRecordset*, int, CString&)> Op;
  std::vector<std::pair<const char*, Op>> ops = {
      {"BindInt", [&](CAbstractRecordset* r, int p, CString& e) { return m_db.BindInt(r, p, 1, e); }},
      {"BindInt64", [&](CAbstractRecordset* r, int p, CString& e) { return m_db.BindInt64(r, p, 1, e); }},
      {"BindDouble", [&](CAbstractRecordset* r, int p, CString& e) { return m_db.BindDouble(r, p, 1.0, e); }},
      {"BindString", [&](CAbstractRecordset* r, int p, CString& e) { return m_db.BindString(r, p, "1", e); }},
      {"GetParamName",
       [&](CAbstractRecordset* r, int p, CString& e) {
         CString n;
         return m_db.GetParamName(r, p, n, e);
       }},
  };
  // Never opened. The operations in the loop must treat it and a null recordset alike.
  CSQLiteRecordset closed;
  for (auto& [what, op] : ops) {
    EXPECT_FALSE(op(rs, -1, error)) << what;
    EXPECT_EQ(error, "Wrong parameter index: (-1)") << what;
    EXPECT_FALSE(op(&closed, 0, error)) << what;
    EXPECT_EQ(error, "The recordset is closed") << what;
    EXPECT_FALSE(op(nullptr, 0, error)) << what;
    EXPECT_EQ(error, "The recordset is closed") << what;
    // The position check comes first.
    EXPECT_FALSE(op(&closed, -1, error)) << what;
    EXPECT_EQ(error, "Wrong parameter index: (-1)") << what;
  }
  // Position 1 would be a second parameter, and the statement has one. The class rejects negative
  // positions itself; this text is the library's.
  EXPECT_FALSE(m_db.BindInt(rs, 1, 5, error));
  EXPECT_EQ(error, "column index out of range");

  int count = 0;
  // The same closed recordset gets a different message from each of the next three operations, so
  // the texts are not interchangeable.
  EXPECT_FALSE(m_db.GetParamCount(&closed, &count, error));
  EXPECT_EQ(error, "The recordset is not prepared");
  int position = 0;
  EXPECT_FALSE(m_db.GetParamIndex(&closed, ":id", &position, error));
  EXPECT_EQ(error, "The recordset is closed");
  EXPECT_FALSE(m_db.ResetRecordset(&closed, error));
  EXPECT_EQ(error, "The recordset is not open");

  // A running statement refuses new values until it is reset.
  ASSERT_TRUE(m_db.BindInt(rs, 0, 1, error));
  ASSERT_TRUE(rs->Fetch());
  EXPECT_FALSE(m_db.BindInt(rs, 0, 2, error));
  EXPECT_EQ(error, "bad parameter or other API misuse");
  Release(rs);
}

TEST_F(SQLiteTest, ResetBindRunGivesTheSameRowsAsTheLiteralQuery) {
  Open(kGoods);
  CAbstractRecordset* prepared = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("SELECT id, name, price FROM goods WHERE id>=? AND name<>? ORDER BY id", error,
                           &prepared));
  ASSERT_TRUE(m_db.ResetRecordset(prepared, error));  // before the first run: nothing to do
  // Reads to the end and joins the columns of each row as text, so a prepared and a literal query
  // can be compared in one step.
  auto rows = [](CAbstractRecordset* rs) {
    std::vector<std::string> out;
    while (rs->Fetch())
      out.push_back(std::string(rs->GetString(0)) + "|" + rs->GetString(1).GetString() + "|" +
                    rs->GetString(2).GetString());
    return out;
  };
  // Starting at 1 gives ids 1 and 2, as the name condition removes id 3; starting at 3 or 4 gives
  // nothing. The final 2 shows that the statement yields rows again after empty runs.
  for (int from : {1, 2, 3, 4, 2}) {
    // The reset must come before the binds, because SQLite refuses new values for a statement that
    // has been run and not reset.
    ASSERT_TRUE(m_db.ResetRecordset(prepared, error));
    ASSERT_TRUE(m_db.BindInt(prepared, 0, from, error));
    ASSERT_TRUE(m_db.BindString(prepared, 1, "Сыр", error));
    // The first row must still be there for Fetch after this call, or the comparison with the
    // literal query would come out one row short.
    ASSERT_TRUE(m_db.ExecutePrepared(prepared, error));
    std::vector<std::string> got = rows(prepared);

    CString literal;
    literal.Format("SELECT id, name, price FROM goods WHERE id>=%d AND name<>'Сыр' ORDER BY id", from);
    CAbstractRecordset* direct = Query(literal);
    EXPECT_EQ(got, rows(direct)) << from;
    Release(direct);
  }
  // Values stay bound across a reset.
  ASSERT_TRUE(m_db.ResetRecordset(prepared, error));
  // No bind was made after the reset, so the last values still apply: id from 2 and not "Сыр",
  // which leaves one row.
  EXPECT_EQ(rows(prepared), (std::vector<std::string>{"2|Хлеб|55.0"}));
  // A null text binds SQL NULL, which matches nothing here.
  ASSERT_TRUE(m_db.ResetRecordset(prepared, error));
  ASSERT_TRUE(m_db.BindString(prepared, 1, nullptr, error));
  EXPECT_TRUE(rows(prepared).empty());
  Release(prepared);
}

TEST_F(SQLiteTest, BindsOfEveryType) {
  Open("CREATE TABLE v (i INTEGER, big INTEGER, d REAL, s TEXT);");
  CAbstractRecordset* insert = nullptr;
  CString error;
  ASSERT_TRUE(m_db.Prepare("INSERT INTO v VALUES (?, ?, ?, ?)", error, &insert));
  ASSERT_TRUE(m_db.BindInt(insert, 0, -7, error));
  // Too large for 32 bits, so a value cut down to int on its way in or out would not match.
  ASSERT_TRUE(m_db.BindInt64(insert, 1, 32535215999LL, error));
  ASSERT_TRUE(m_db.BindDouble(insert, 2, 2.5, error));
  ASSERT_TRUE(m_db.BindString(insert, 3, "it's \"quoted\"", error));
  EXPECT_FALSE(insert->Fetch());  // runs the insert; no rows
  // Fetch returns FALSE both at the normal end and on failure. GetFetchError tells the two apart,
  // so it has to be asked after the last Fetch.
  EXPECT_FALSE(insert->GetFetchError(error));
  Release(insert);
  CAbstractRecordset* rs = Query("SELECT i, big, d, s FROM v");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetInt(0), -7);
  EXPECT_EQ(rs->GetInt64(1), 32535215999LL);
  EXPECT_EQ(rs->GetDouble(2), 2.5);
  EXPECT_EQ(rs->GetString(3), "it's \"quoted\"");
  Release(rs);
}

TEST_F(SQLiteTest, ExecuteWithBlobStoresTheBytes) {
  Open("CREATE TABLE b (data BLOB);");
  CString error;
  // The length is given because the text begins with a zero byte: 3 bytes, "zero", another zero
  // and "end" make 11. Without it the string would be empty.
  std::string bytes("\0\1\2zero\0end", 11);
  ASSERT_TRUE(m_db.ExecuteWithBlob("INSERT INTO b VALUES (?)", bytes.data(), static_cast<int>(bytes.size()), error));
  // An empty buffer and a null pointer are stored differently: the first as a blob of no bytes,
  // the second as SQL NULL. The typeof column read below shows the difference.
  ASSERT_TRUE(m_db.ExecuteWithBlob("INSERT INTO b VALUES (?)", "", 0, error));
  ASSERT_TRUE(m_db.ExecuteWithBlob("INSERT INTO b VALUES (?)", nullptr, 0, error));
  EXPECT_FALSE(m_db.ExecuteWithBlob("INSERT INTO missing_table VALUES (?)", "x", 1, error));
  EXPECT_EQ(error, "no such table: missing_table");
  EXPECT_FALSE(m_db.ExecuteWithBlob("INSERT INTO b VALUES (1, ?)", "x", 1, error));
  EXPECT_EQ(error, "table b has 1 columns but 2 values were supplied");

  CAbstractRecordset* rs = Query("SELECT data, typeof(data) FROM b ORDER BY rowid");
  ASSERT_TRUE(rs->Fetch());
  char* data = nullptr;
  int size = 0;
  ASSERT_TRUE(rs->GetBlob(0, &data, &size));
  EXPECT_EQ(std::string(data, static_cast<size_t>(size)), bytes);
  // GetBlob hands over a buffer that the caller must release with free, not delete.
  free(data);
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetString(1), "blob");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetString(1), "null");
  Release(rs);
}

TEST_F(SQLiteTest, TableNamesAppendAndLeaveViewsOut) {
  Open("CREATE TABLE payments (id INTEGER); CREATE TABLE waybills (id INTEGER); "
       "CREATE VIEW paid AS SELECT id FROM payments;");
  CStringArray names;
  names.Add("already");
  CString error;
  ASSERT_TRUE(m_db.GetTableNames(names, error));
  ASSERT_TRUE(m_db.GetTableNames(names, error));
  // Names are added to what the array already holds: one entry from before and two tables from
  // each of two calls make 5. The view is not among them.
  ASSERT_EQ(names.GetSize(), 5);
  EXPECT_EQ(names[0], "already");
  EXPECT_EQ(names[1], "payments");
  EXPECT_EQ(names[2], "waybills");
  EXPECT_EQ(names[3], "payments");
}

TEST_F(SQLiteTest, TableFieldsMapDeclaredTypes) {
  // The declared type text decides the result, not SQLite's own affinity: INTEGER gives 1 but INT
  // gives 0, and FLOAT gives 2 but REAL gives 0. The declared length of CHAR(10) is not reported;
  // m_nLength is 0 for all of these columns.
  Open("CREATE TABLE t (id INTEGER PRIMARY KEY, d Double Precision NOT NULL, f FLOAT, c CHAR(10), "
       "b BLOB, i INT, v VARCHAR(30), x TEXT, r REAL, n, cv character varying(5));"
       "CREATE TABLE \"it's\" (a INTEGER, b TEXT);");
  CFieldInfoArray fields;
  CString error;
  ASSERT_TRUE(m_db.GetTableFields("t", fields, error));
  struct Expected {
    const char* name;
    int type;
    int pk;
    int notNull;
  } expected[] = {
      {"id", 1, 1, 0}, {"d", 2, 0, 1}, {"f", 2, 0, 0}, {"c", 3, 0, 0}, {"b", 4, 0, 0}, {"i", 0, 0, 0},
      {"v", 0, 0, 0},  {"x", 0, 0, 0}, {"r", 0, 0, 0}, {"n", 0, 0, 0}, {"cv", 3, 0, 0},
  };
  // An ASSERT, since the loop below indexes expected by the size of fields and would run past its
  // end if there were more.
  ASSERT_EQ(fields.GetSize(), static_cast<INT_PTR>(sizeof expected / sizeof *expected));
  for (INT_PTR i = 0; i < fields.GetSize(); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(fields[i].m_strName, e.name);
    EXPECT_EQ(fields[i].m_nType, e.type) << e.name;
    EXPECT_EQ(fields[i].m_bPrimaryKey, e.pk) << e.name;
    EXPECT_EQ(fields[i].m_bNotNull, e.notNull) << e.name;
    EXPECT_EQ(fields[i].m_nLength, 0) << e.name;
  }

  // A name with an apostrophe is looked up as that name.
  ASSERT_TRUE(m_db.GetTableFields("it's", fields, error));
  // The array is refilled, not extended as in GetTableNames: after the eleven fields of the first
  // table it holds just two.
  EXPECT_EQ(fields.GetSize(), 2);

  // The whole text counts as a table name, whatever quotes or SQL it contains. A failed lookup
  // also empties the array, which still held two fields before the first round.
  for (const char* bad : {"nothing", "x') ; DROP TABLE t; --", "o'brien"}) {
    error.Empty();
    EXPECT_FALSE(m_db.GetTableFields(bad, fields, error)) << bad;
    EXPECT_EQ(fields.GetSize(), 0) << bad;
    CString message;
    message.Format("Table '%s' does not have fields. Bad table name?", bad);
    EXPECT_EQ(error, message) << bad;
  }
  ASSERT_TRUE(m_db.GetTableFields("t", fields, error));  // nothing was dropped
}

TEST_F(SQLiteTest, IsNetworkDatabaseIsFalse) {
  Open("");
  EXPECT_FALSE(m_db.IsNetworkDatabase());
  EXPECT_TRUE(m_db.IsConnected());
}

TEST_F(SQLiteTest, ALockHeldByAnotherConnectionEndsTheRowsWithItsError) {
  Open(kGoods);
  CAbstractRecordset* warm = Query("SELECT id FROM goods");  // reads the schema before the lock
  Release(warm);

  sqlite3* shop = nullptr;  // the shop program, writing
  ASSERT_EQ(sqlite3_open(m_path.c_str(), &shop), SQLITE_OK);
  // The exclusive transaction is left open on purpose, so reads through the other connection fail
  // until the rollback below.
  ASSERT_EQ(sqlite3_exec(shop, "BEGIN EXCLUSIVE; UPDATE goods SET price=1;", nullptr, nullptr, nullptr), SQLITE_OK);

  // Preparing succeeds despite the lock because the schema is already known; the lock is met at
  // the first Fetch. Callers therefore cannot take an opened recordset as proof that its rows can
  // be read.
  CAbstractRecordset* rs = Query("SELECT id, name FROM goods");
  ASSERT_NE(rs, nullptr);
  CString error = "untouched";
  // Before the first Fetch there is no error to report.
  EXPECT_FALSE(rs->GetFetchError(error));
  EXPECT_FALSE(rs->Fetch());
  ASSERT_TRUE(rs->GetFetchError(error));
  EXPECT_EQ(error, "database is locked");
  EXPECT_FALSE(rs->Fetch());  // stays at the end; the error stays visible
  EXPECT_TRUE(rs->GetFetchError(error));

  CString exportError;
  // The export must report the read error too, and must not leave an empty file that looks like a
  // result.
  EXPECT_FALSE(m_db.ExportQueryToFile("SELECT id FROM goods", exportError, m_folder.Path("out.txt").c_str(), ";"));
  EXPECT_EQ(exportError, "database is locked");
  EXPECT_FALSE(m_folder.Exists("out.txt"));

  CStringArray names;
  names.Add("kept");
  CString namesError;
  EXPECT_FALSE(m_db.GetTableNames(names, namesError));
  EXPECT_EQ(namesError, "database is locked");
  // A failed call adds nothing and keeps the entries that were already there.
  EXPECT_EQ(names.GetSize(), 1);

  sqlite3_exec(shop, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(shop);

  // Once the lock is gone, a reset runs the statement again and clears the
  // error. The reset itself reports the error of the failed step, as the
  // library's reset does.
  CString resetError;
  // FALSE here describes the earlier step, not the reset, which has still taken effect: the Fetch
  // that follows succeeds.
  EXPECT_FALSE(m_db.ResetRecordset(rs, resetError));
  EXPECT_EQ(resetError, "database is locked");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_FALSE(rs->GetFetchError(error));
  // Starts at 1 for the row fetched above; the loop adds the other two.
  int rows = 1;
  while (rs->Fetch()) ++rows;
  EXPECT_EQ(rows, 3);
  // This time the rows ended normally, so the locked error from the first run must not come back.
  EXPECT_FALSE(rs->GetFetchError(error));
  Release(rs);
}

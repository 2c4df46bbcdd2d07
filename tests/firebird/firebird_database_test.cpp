// CFireBirdDatabase against the private Firebird server: connection and its
// parameter buffer, transactions, statements, BLOB writing, metadata.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/firebird/firebird_test_support.h"
#include "tests/common/temp_folder.h"

namespace {
// Writes each byte as a decimal number, so a failed comparison shows control and zero bytes that
// would be invisible as text: "\x01\x1c" becomes "1 28 ". The loop variable is unsigned because a
// byte such as 0xD0 could otherwise come out negative.
std::string Bytes(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) shown += std::to_string(c) + " ";
  return shown;
}
}  // namespace

// ---- the database parameter buffer ----

// Behind the login: the connection's character set, UTF8 (isc_dpb_lc_ctype,
// 48), and the connect timeout of 30 seconds (isc_dpb_connect_timeout, 57,
// a 4-byte integer, least significant byte first).
const std::string kAfterLogin = std::string("\x30\x04", 2) + "UTF8" + std::string("\x39\x04\x1e\x00\x00\x00", 6);

// The eleven bytes are the version byte, a tag and a length before the six letters of the name,
// then a tag and a length of 0 for the password: 1 + 2 + 6 + 2. An empty password is still written
// as an item. The twelve bytes after it are kAfterLogin.
TEST(FireBirdParameterBuffer, SysdbaWithEmptyPasswordIsElevenBytesOfLogin) {
  std::string buffer;
  CString error;
  ASSERT_TRUE(CFireBirdDatabase::BuildParameterBuffer("sysdba", "", buffer, error));
  // The lengths are given explicitly because a string built from a plain literal would stop at the
  // zero byte that is the password's length.
  const std::string expected = std::string("\x01\x1c\x06", 3) + "sysdba" + std::string("\x1d\x00", 2) + kAfterLogin;
  EXPECT_EQ(buffer.size(), 11u + 12u);
  EXPECT_EQ(Bytes(buffer), Bytes(expected));
}

TEST(FireBirdParameterBuffer, CyrillicUserNameCountsUtf8Bytes) {
  std::string buffer;
  CString error;
  // Four Cyrillic letters: two bytes each.
  ASSERT_TRUE(CFireBirdDatabase::BuildParameterBuffer("Пётр", "pw", buffer, error));
  // The length byte is 8, not 4: a count of letters would make the client take the second half of
  // the name for the next item.
  const std::string expected = std::string("\x01\x1c\x08", 3) + "Пётр" + "\x1d\x02" + "pw" + kAfterLogin;
  EXPECT_EQ(Bytes(buffer), Bytes(expected));
}

// The login part takes 5 bytes besides the two texts and may fill 256 bytes in all: 5 + 200 + 51
// is 256 and fits, while 5 + 200 + 52 is 257 and is refused. The items in kAfterLogin are not
// counted against that limit.
TEST(FireBirdParameterBuffer, LoginTooLongForTheBufferIsRefusedWithoutShowingThePassword) {
  struct Case {
    std::string user, password;
    bool fits;
  } cases[] = {
      {std::string(251, 'u'), "", true},
      {std::string(200, 'u'), std::string(51, 'p'), true},
      {std::string(200, 'u'), std::string(52, 'p'), false},
      {std::string(256, 'u'), "", false},
      {"u", std::string(256, 'p'), false},
  };
  for (const Case& c : cases) {
    std::string buffer;
    CString error;
    EXPECT_EQ(CFireBirdDatabase::BuildParameterBuffer(c.user.c_str(), c.password.c_str(), buffer, error), c.fits)
        << c.user.size() << " + " << c.password.size();
    if (c.fits) {
      EXPECT_EQ(buffer.size(), 5 + c.user.size() + c.password.size() + kAfterLogin.size());
    } else {
      EXPECT_FALSE(error.IsEmpty());
      // The search is skipped for an empty password: an empty text is found at position 0 of any
      // string, so the check would fail without anything having been shown.
      if (!c.password.empty()) {
        EXPECT_EQ(std::string(error).find(c.password), std::string::npos);
      }
    }
  }
}

// ---- connection ----

TEST_F(FirebirdTest, ConnectAttachesAndDisconnectDetaches) {
  // The fixture hands over m_db already connected, so the test starts from the attached state.
  EXPECT_TRUE(m_db.IsConnected());
  EXPECT_TRUE(m_db.IsNetworkDatabase());
  EXPECT_TRUE(m_db.Disconnect());
  EXPECT_FALSE(m_db.IsConnected());
  // Nothing left to detach.
  EXPECT_FALSE(m_db.Disconnect());
}

TEST_F(FirebirdTest, FailedConnectsGiveTheClientsTextWithoutThePassword) {
  struct Case {
    std::string address;
    std::string password;
    std::string expected;
  } cases[] = {
      {Address(), "Wrong" + m_server.password,
       "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
       "login."},
      // Port 1 on the loopback: nothing listens there.
      {m_server.host + "/1:" + m_path, m_server.password,
       "Unable to complete network request to host \"" + m_server.host + "\".; Failed to establish a connection."},
      {Address() + ".missing", m_server.password, "I/O error during \"open\" operation for file"},
  };
  // A new object for each case, so that what one failed attempt leaves behind cannot influence the
  // next.
  for (const Case& c : cases) {
    CFireBirdDatabase db;
    CString error;
    EXPECT_FALSE(db.Connect(c.address.c_str(), "SYSDBA", c.password.c_str(), error)) << c.address;
    // rfind with position 0 finds the text only at the very start, so this is a prefix test:
    // whatever the client adds after the expected words does not matter.
    EXPECT_EQ(std::string(error).rfind(c.expected, 0), 0u) << error.GetString();
    // Looks for the real password in every case. The wrong one of the first case is the real one
    // with a word in front, so showing it would be caught here too.
    EXPECT_EQ(std::string(error).find(m_server.password), std::string::npos) << "password in: " << error.GetString();
    EXPECT_FALSE(db.IsConnected());
  }
}

// A second Connect attached again and lost the first attachment, which
// stayed on the server until the process ended.
TEST_F(FirebirdTest, ASecondConnectIsRefusedAndTheFirstAttachmentStays) {
  // Counts the attachments that are not the server's own. The query runs over m_db, so its own
  // attachment is among them and the count is at least 1.
  const char attachments[] = "select count(*) from mon$attachments where mon$system_flag = 0";
  const int before = Scalar(attachments);
  ASSERT_GE(before, 1);
  CString error;
  EXPECT_FALSE(m_db.Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), error));
  EXPECT_EQ(error, "Already connected to the database: disconnect before connecting again");
  EXPECT_TRUE(m_db.IsConnected());
  // An attachment made by the refused call would show here as before + 1.
  EXPECT_EQ(Scalar(attachments), before);

  // Once disconnected nothing of it stays on the server, and it connects again.
  EXPECT_TRUE(m_db.Disconnect());
  ASSERT_TRUE(m_db.Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), error)) << error.GetString();
  // The same number again shows that the disconnect removed the first attachment: had it stayed,
  // the new one would make the count one higher.
  EXPECT_EQ(Scalar(attachments), before);
}

// Needs the UTF-8 LC_CTYPE that utf8_ctype.cpp sets for the whole binary.
TEST_F(FirebirdTest, TheDatabaseNameReachesTheClientInUtf8) {
  // The process number in the name keeps test processes that run at the same time from using each
  // other's file.
  const std::string stem = m_server.folder + "/databases/магазин-" + std::to_string(getpid());
  std::string why;
  ASSERT_TRUE(CreateDialect1Database(m_server.Address(stem + ".fdb"), "SYSDBA", m_server.password, &why)) << why;
  // The same path in Windows-1251, as a shop's settings written on Windows
  // hold it: converted, it names the same file.
  const std::string legacy = m_server.folder + "/databases/\xEC\xE0\xE3\xE0\xE7\xE8\xED-" +
                             std::to_string(getpid()) + ".fdb";
  CFireBirdDatabase db;
  CString error;
  // This succeeds only if the bytes were converted, for example \xEC to \xD0\xBC, because the
  // database was created under the UTF-8 name. It is an EXPECT, so a failure still goes on to drop
  // the database below.
  EXPECT_TRUE(db.Connect(m_server.Address(legacy).c_str(), "SYSDBA", m_server.password.c_str(), error))
      << error.GetString();
  // Must come before the drop: the server does not drop a database that another attachment is
  // using.
  EXPECT_TRUE(db.Disconnect());
  EXPECT_TRUE(DropDatabase(m_server.Address(stem + ".fdb"), "SYSDBA", m_server.password));
}

// Without an attachment every operation fails with the client's text, the
// BLOB writer's behind its own prefix, and nothing is left open.
TEST(FireBirdUnconnected, OperationsFailWithTheClientsText) {
  // Nothing here needs a server: the object has never been connected, and the client library
  // itself rejects the empty handle.
  const std::string noConnection = "invalid database handle (no active connection)";
  CFireBirdDatabase db;
  struct Case {
    const char* what;
    std::function<BOOL(CString&)> run;
    std::string expected;
  } cases[] = {
      {"ExecuteWithBlob", [&](CString& e) { return db.ExecuteWithBlob("insert into t values (?)", "x", 1, e); },
       "Не удалось создать SQL statement: " + noConnection},
      {"ExecuteSQL", [&](CString& e) { return db.ExecuteSQL("insert into t values (1)", e); }, noConnection},
      {"BeginTransaction", [&](CString& e) { return db.BeginTransaction(e); }, noConnection},
      {"BeginWriteTransaction", [&](CString& e) { return db.BeginWriteTransaction(nullptr, e); }, noConnection},
      {"Prepare",
       [&](CString& e) {
         // Starts as null and must still be null after the failure, so the caller has no recordset
         // to release.
         CAbstractRecordset* rs = nullptr;
         BOOL ok = db.Prepare("select 1 from rdb$database", e, &rs);
         EXPECT_EQ(rs, nullptr);
         return ok;
       },
       noConnection},
  };
  for (const Case& c : cases) {
    // A new error text for each case: several cases expect the same words, and a leftover would
    // hide a call that reported nothing.
    CString error;
    EXPECT_FALSE(c.run(error)) << c.what;
    EXPECT_EQ(std::string(error), c.expected) << c.what;
    EXPECT_FALSE(db.IsInTransaction()) << c.what;
  }
  EXPECT_FALSE(db.Disconnect());
}

// ---- transactions ----

TEST_F(FirebirdTest, BeginTransactionTwiceIsRefused) {
  CString error;
  ASSERT_TRUE(m_db.BeginTransaction(error));
  EXPECT_TRUE(m_db.IsInTransaction());
  EXPECT_FALSE(m_db.BeginTransaction(error));
  EXPECT_EQ(error, "Transaction already started");
  // Emptied so that the next message is known to come from the next call. Both ways of starting
  // refuse a second transaction, each with its own words, and the first one stays open and can
  // still be committed below.
  error.Empty();
  EXPECT_FALSE(m_db.BeginWriteTransaction(nullptr, error));
  EXPECT_EQ(error, "We already have an active database transaction");
  EXPECT_TRUE(m_db.CommitTransaction(error));
  EXPECT_FALSE(m_db.IsInTransaction());
}

TEST_F(FirebirdTest, EndingATransactionThatIsNotOpenGivesTheClientsText) {
  const char expected[] = "invalid transaction handle (expecting explicit transaction start)";
  CString error;
  EXPECT_FALSE(m_db.CommitTransaction(error));
  EXPECT_EQ(error, expected);
  // All four calls are expected to give the same text, so the error is emptied before each one;
  // otherwise a call that wrote nothing would pass on the text of the call before it.
  error.Empty();
  EXPECT_FALSE(m_db.RollbackTransaction(error));
  EXPECT_EQ(error, expected);
  // EndTransaction is exactly the two, messages included.
  error.Empty();
  EXPECT_FALSE(m_db.EndTransaction(TRUE, error));
  EXPECT_EQ(error, expected);
  error.Empty();
  EXPECT_FALSE(m_db.EndTransaction(FALSE, error));
  EXPECT_EQ(error, expected);
}

// The table is created before the transaction begins, so the rollback takes back only the row. The
// inserts run inside the open transaction and leave it open, which is why EndTransaction decides
// their fate: FALSE leaves 0 rows, TRUE leaves 1.
TEST_F(FirebirdTest, EndTransactionCommitsOrRollsBack) {
  Exec("create table t (a integer)");
  CString error;
  ASSERT_TRUE(m_db.BeginTransaction(error));
  Exec("insert into t values (1)");
  ASSERT_TRUE(m_db.EndTransaction(FALSE, error)) << error.GetString();
  EXPECT_EQ(Scalar("select count(*) from t"), 0);
  ASSERT_TRUE(m_db.BeginTransaction(error));
  Exec("insert into t values (1)");
  ASSERT_TRUE(m_db.EndTransaction(TRUE, error)) << error.GetString();
  EXPECT_FALSE(m_db.IsInTransaction());
  EXPECT_EQ(Scalar("select count(*) from t"), 1);
}

TEST_F(FirebirdTest, BeginWriteTransactionRunsItsTextAndRollsBackWhenItFails) {
  Exec("create table t (a integer)");
  CString error;
  // Without a text it only opens the transaction, and the caller has to end it.
  ASSERT_TRUE(m_db.BeginWriteTransaction(nullptr, error));
  EXPECT_TRUE(m_db.IsInTransaction());
  ASSERT_TRUE(m_db.RollbackTransaction(error));

  // On success the statements have run but are not committed: the transaction is handed to the
  // caller open.
  ASSERT_TRUE(m_db.BeginWriteTransaction("insert into t values (1); insert into t values (2)", error))
      << error.GetString();
  EXPECT_TRUE(m_db.IsInTransaction());
  ASSERT_TRUE(m_db.CommitTransaction(error));
  EXPECT_EQ(Scalar("select count(*) from t"), 2);

  error.Empty();
  // The first insert works and the second fails, so the whole transaction is taken back and
  // closed. The count stays at 2 and the caller has nothing to roll back.
  EXPECT_FALSE(m_db.BeginWriteTransaction("insert into t values (3); insert into nowhere values (4)", error));
  EXPECT_EQ(std::string(error).rfind("Dynamic SQL Error; SQL error code = -204; Table unknown; NOWHERE", 0), 0u)
      << error.GetString();
  EXPECT_FALSE(m_db.IsInTransaction());
  EXPECT_EQ(Scalar("select count(*) from t"), 2);
}

// Opening a recordset outside a transaction starts one that lasts until the recordset is released.
// Disconnect returns FALSE in the meantime and leaves the connection usable; after Release it
// succeeds.
TEST_F(FirebirdTest, DisconnectIsRefusedWhileARecordsetHoldsItsTransaction) {
  Exec("create table t (a integer)");
  Exec("insert into t values (1)");
  CAbstractRecordset* rs = Query("select a from t");
  ASSERT_NE(rs, nullptr);
  EXPECT_TRUE(m_db.IsInTransaction());
  EXPECT_FALSE(m_db.Disconnect());
  EXPECT_TRUE(m_db.IsConnected());
  Release(rs);
  EXPECT_FALSE(m_db.IsInTransaction());
  EXPECT_TRUE(m_db.Disconnect());
}

TEST_F(FirebirdTest, AWriteTransactionMeetingALockFailsAtOnce) {
  Exec("create table t (a integer)");
  Exec("insert into t values (1)");
  // A second connection, because a conflict needs two transactions and one database object refuses
  // to open a second.
  CFireBirdDatabase other;
  CString error;
  ASSERT_TRUE(other.Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), error)) << error.GetString();
  ASSERT_TRUE(other.BeginTransaction(error));
  // Runs inside the transaction opened above and does not commit it, so the row stays locked by
  // this connection.
  ASSERT_TRUE(other.ExecuteSQL("update t set a = 2", error)) << error.GetString();

  // No wait: the conflict is reported at once instead of waited out (this
  // thread holds the other transaction, so waiting would never end).
  EXPECT_FALSE(m_db.BeginWriteTransaction("update t set a = 3", error));
  EXPECT_EQ(std::string(error).rfind("deadlock; update conflicts with concurrent update", 0), 0u) << error.GetString();
  EXPECT_FALSE(m_db.IsInTransaction());

  // Ended before the disconnect, since an attachment with an open transaction cannot be detached.
  ASSERT_TRUE(other.RollbackTransaction(error));
  EXPECT_TRUE(other.Disconnect());
}

TEST_F(FirebirdTest, TheDestructorDetachesAConnectionWithoutATransaction) {
  const char attachments[] = "select count(*) from mon$attachments where mon$system_flag = 0";
  const int before = Scalar(attachments);
  // Created with new so that the destructor can be run in the middle of the test, between two
  // counts, and not at the end of the scope.
  auto* other = new CFireBirdDatabase();
  CString error;
  ASSERT_TRUE(other->Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), error)) << error.GetString();
  EXPECT_EQ(Scalar(attachments), before + 1);
  delete other;
  EXPECT_EQ(Scalar(attachments), before);
}

// ---- ExecuteSQL ----

TEST_F(FirebirdTest, ExecuteSQLSplitsOutsideQuotesAndCommitsOnce) {
  Exec("create table t (a integer, b varchar(20))");
  // The semicolon inside the quotes is data. Splitting there would send an unfinished literal to
  // the server instead of two whole statements.
  Exec("insert into t values (1, 'semi;colon'); insert into t values (2, 'x')");
  EXPECT_FALSE(m_db.IsInTransaction());
  EXPECT_EQ(Scalar("select count(*) from t"), 2);
  CAbstractRecordset* rs = Query("select b from t where a = 1");
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(rs->GetString(0), "semi;colon");
  Release(rs);
}

TEST_F(FirebirdTest, ExecuteSQLOfNothingRunsNothing) {
  // Empty text, blanks and separators with nothing between them count as success, not as an error,
  // and leave no transaction open.
  for (const char* sql : {"", "   ", " ; ;; ", "\n;\r\n\t;\n"}) {
    CString error;
    EXPECT_TRUE(m_db.ExecuteSQL(sql, error)) << '"' << sql << "\": " << error.GetString();
    EXPECT_FALSE(m_db.IsInTransaction());
  }
}

TEST_F(FirebirdTest, ExecuteSQLOfALineByLineScriptSkipsTheLineBreaks) {
  Exec("create table t (a integer);\n");
  // Two places matter: the line break and blanks before the second insert, and the line breaks
  // after the last semicolon, which must not be sent to the server as a third, empty statement.
  Exec("insert into t values (1);\r\n  insert into t values (2);\n\n");
  EXPECT_EQ(Scalar("select count(*) from t"), 2);
}

// With no transaction open, ExecuteSQL uses one of its own for the whole text. The failure of the
// second statement therefore also takes back the first insert, and the count is 0.
TEST_F(FirebirdTest, ExecuteSQLFailureRollsBackItsOwnTransaction) {
  Exec("create table t (a integer)");
  CString error;
  EXPECT_FALSE(m_db.ExecuteSQL("insert into t values (1); insert into nowhere values (2)", error));
  EXPECT_EQ(std::string(error).rfind("Dynamic SQL Error; SQL error code = -204; Table unknown; NOWHERE", 0), 0u)
      << error.GetString();
  EXPECT_FALSE(m_db.IsInTransaction());
  EXPECT_EQ(Scalar("select count(*) from t"), 0);
}

// The counterpart of the test above: in a transaction that the caller opened, a failure takes
// nothing back. The first insert stays, and the caller decides whether to commit it.
TEST_F(FirebirdTest, ExecuteSQLFailureInTheCallersTransactionKeepsItAndItsWork) {
  Exec("create table t (a integer)");
  CString error;
  ASSERT_TRUE(m_db.BeginTransaction(error));
  EXPECT_FALSE(m_db.ExecuteSQL("insert into t values (1); insert into nowhere values (2)", error));
  EXPECT_TRUE(m_db.IsInTransaction());
  EXPECT_EQ(Scalar("select count(*) from t"), 1);
  // Asked again because the count in between opened and closed a query: that must not end the
  // caller's transaction either.
  EXPECT_TRUE(m_db.IsInTransaction());
  ASSERT_TRUE(m_db.CommitTransaction(error));
  EXPECT_EQ(Scalar("select count(*) from t"), 1);
}

TEST_F(FirebirdTest, StatusTextJoinsTheClientsMessagesWithSemicolons) {
  CString error;
  EXPECT_FALSE(m_db.ExecuteSQL("selec 1", error));
  // Compared whole: the separator stands between the messages only, with none after the last.
  EXPECT_EQ(error, "Dynamic SQL Error; SQL error code = -104; Token unknown - line 1, column 1; selec");
}

// A 256-byte message buffer would cut it (or be overrun by the legacy call).
TEST_F(FirebirdTest, StatusTextKeepsAMessageLongerThan256Bytes) {
  const std::string text(600, 'm');
  Exec(("create exception boom '" + text + "'").c_str());
  CAbstractRecordset* rs = nullptr;
  CString error;
  // The block raises the exception while it is being executed, so opening already fails and no row
  // is fetched.
  EXPECT_FALSE(m_db.OpenRecordset("execute block as begin exception boom; end", error, &rs));
  EXPECT_EQ(std::string(error).rfind("exception 1; BOOM; " + text, 0), 0u) << error.GetString();
}

// ---- ExecuteWithBlob ----

class FirebirdBlobTest : public FirebirdTest {
 protected:
  void SetUp() override {
    FirebirdTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("create table t (id integer, b blob)");
  }

  // Returns what GetBlob delivers, including the zero byte it adds and counts in the size. The two
  // texts in angle brackets keep a missing row and a null value apart from any content the tests
  // write.
  std::string ReadBlob(int id) {
    CString sql;
    sql.Format("select b from t where id = %d", id);
    CAbstractRecordset* rs = Query(sql);
    std::string bytes = "<no row>";
    if (rs && rs->Fetch()) {
      char* data = nullptr;
      int size = 0;
      // The bytes are taken by size, so zero bytes inside the data survive. The fallback to an
      // empty literal is there because a std::string must not be built from a null pointer.
      bytes = rs->GetBlob(0, &data, &size) ? std::string(data ? data : "", static_cast<size_t>(size)) : "<null>";
      // The buffer belongs to the caller once GetBlob returns and is released with free, after the
      // bytes have been copied out.
      std::free(data);
    }
    Release(rs);
    return bytes;
  }
};

TEST_F(FirebirdBlobTest, NoBytesStoreNull) {
  // A negative size or no data at all is no value either (they were read
  // from a null pointer or written as an empty BLOB).
  struct Case {
    int id;
    const char* data;
    int size;
  } cases[] = {{1, "", 0}, {2, "abc", -5}, {3, nullptr, 5}};
  for (const Case& c : cases) {
    CString error;
    CString sql;
    sql.Format("insert into t values (%d, ?)", c.id);
    ASSERT_TRUE(m_db.ExecuteWithBlob(sql, c.data, c.size, error)) << c.id << ": " << error.GetString();
    CString check;
    // Asks the server for null, because an empty BLOB would read back much the same but is not
    // null and would give a count of 0.
    check.Format("select count(*) from t where id = %d and b is null", c.id);
    EXPECT_EQ(Scalar(check), 1) << c.id;
    EXPECT_FALSE(m_db.IsInTransaction()) << c.id;
  }
}

TEST_F(FirebirdBlobTest, BytesAreWrittenInSegmentsOf1024) {
  std::string data;
  for (int i = 0; i < 2500; ++i) data += static_cast<char>('a' + i % 26);
  CString error;
  ASSERT_TRUE(m_db.ExecuteWithBlob("insert into t values (2, ?)", data.data(), 2500, error)) << error.GetString();
  // The write has to be committed by now: the segment reader below is given the address and login,
  // not m_db, and could not see an uncommitted row.
  EXPECT_FALSE(m_db.IsInTransaction());

  std::vector<int> segments;
  std::string why;
  ASSERT_TRUE(ReadBlobSegments(Address(), "SYSDBA", m_server.password, "select b from t where id = 2", &segments,
                               &why))
      << why;
  // 2500 bytes are two full segments and the remaining 452: 1024 + 1024 + 452.
  EXPECT_EQ(segments, (std::vector<int>{1024, 1024, 452}));
  // Read back: the bytes and a terminating zero byte, counted in the size.
  EXPECT_EQ(ReadBlob(2), data + std::string(1, '\0'));
}

TEST_F(FirebirdBlobTest, BinaryBytesComeBackUnchanged) {
  std::string data;
  // 7 has no common factor with 256, so every run of 256 bytes contains each byte value once, zero
  // included. 3000 bytes also cross two segment borders.
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 7 % 256);
  CString error;
  ASSERT_TRUE(m_db.ExecuteWithBlob("insert into t values (3, ?)", data.data(), 3000, error)) << error.GetString();
  EXPECT_EQ(ReadBlob(3), data + std::string(1, '\0'));
}

TEST_F(FirebirdBlobTest, StatementMustHaveExactlyOneParameter) {
  const char expected[] =
      "Внутренняя ошибка программы (FireBird): количество формальных параметров SQL-запроса больше количества "
      "фактических";
  // One parameter too many and none at all are refused alike, with the same message. The second
  // statement is valid SQL, so it has to be stopped before it is executed; the count below would
  // otherwise be 1.
  for (const char* sql : {"insert into t values (?, ?)", "insert into t values (4, 'x')"}) {
    CString error;
    EXPECT_FALSE(m_db.ExecuteWithBlob(sql, "xyz", 3, error)) << sql;
    EXPECT_EQ(error, expected) << sql;
    EXPECT_FALSE(m_db.IsInTransaction()) << sql;
  }
  EXPECT_EQ(Scalar("select count(*) from t"), 0);
}

// Here the connection is fine and the statement is not, so the text is the server's without the
// prefix that the unconnected case gets.
TEST_F(FirebirdBlobTest, ABadStatementGivesTheStatusTextAndEndsItsTransaction) {
  CString error;
  EXPECT_FALSE(m_db.ExecuteWithBlob("insert into nowhere values (?)", "xyz", 3, error));
  EXPECT_EQ(std::string(error).rfind("Dynamic SQL Error; SQL error code = -204; Table unknown; NOWHERE", 0), 0u)
      << error.GetString();
  EXPECT_FALSE(m_db.IsInTransaction());
}

// The BLOB writer ends only a transaction it started itself. Here the rollback is the caller's and
// takes the row back.
TEST_F(FirebirdBlobTest, InTheCallersTransactionItLeavesItOpen) {
  CString error;
  ASSERT_TRUE(m_db.BeginTransaction(error));
  ASSERT_TRUE(m_db.ExecuteWithBlob("insert into t values (5, ?)", "hello", 5, error)) << error.GetString();
  EXPECT_TRUE(m_db.IsInTransaction());
  ASSERT_TRUE(m_db.RollbackTransaction(error));
  EXPECT_EQ(Scalar("select count(*) from t"), 0);
}

// ---- metadata ----

TEST_F(FirebirdTest, GetTableNamesListsUserTablesOnlyAndAppends) {
  Exec("create table goods (id integer); create table suppliers (id integer); "
       "create view goods_view as select id from goods");
  CStringArray names;
  CString error;
  ASSERT_TRUE(m_db.GetTableNames(names, error)) << error.GetString();
  ASSERT_EQ(names.GetSize(), 2);
  // The server's order; the fixed-length names come back without padding.
  std::vector<std::string> found = {names[0].str(), names[1].str()};
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"GOODS", "SUPPLIERS"}));
  // The list is not cleared first: the second call adds the same two names again, 2 + 2.
  // GetTableFields differs and empties its list.
  ASSERT_TRUE(m_db.GetTableNames(names, error));
  EXPECT_EQ(names.GetSize(), 4);
}

TEST_F(FirebirdTest, GetTableFieldsReportsTheTypeTable) {
  Exec("create table shop_items (id integer not null primary key, qty smallint, price double precision, "
       "weight float, code char(5), name varchar(40), note blob, made date, amount numeric(9,2), "
       "total numeric(15,2))");
  // What is expected of each column, in the order of their declaration. A length is given only for
  // char and varchar; the other types, the BLOB included, report 0.
  struct Expected {
    const char* name;
    int type, length, notNull, primaryKey;
  } expected[] = {
      {"ID", FIELD_TYPE_INTEGER, 0, 1, 1},     {"QTY", FIELD_TYPE_INTEGER, 0, 0, 0},
      {"PRICE", FIELD_TYPE_FLOAT, 0, 0, 0},    {"WEIGHT", FIELD_TYPE_FLOAT, 0, 0, 0},
      {"CODE", FIELD_TYPE_CHARACTER, 5, 0, 0}, {"NAME", FIELD_TYPE_CHARACTER, 40, 0, 0},
      {"NOTE", FIELD_TYPE_CHARACTER, 0, 0, 0}, {"MADE", FIELD_TYPE_OTHER, 0, 0, 0},  // a TIMESTAMP in dialect 1
      {"AMOUNT", FIELD_TYPE_INTEGER, 0, 0, 0},  // stored as INTEGER
      {"TOTAL", FIELD_TYPE_FLOAT, 0, 0, 0},     // stored as DOUBLE PRECISION
  };
  CFieldInfoArray fields;
  CString error;
  // The name is matched ignoring case.
  ASSERT_TRUE(m_db.GetTableFields("Shop_Items", fields, error)) << error.GetString();
  // Fatal on purpose: the loop below indexes ten entries and must not run on a shorter list.
  ASSERT_EQ(fields.GetSize(), 10);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(fields[i].m_strName, expected[i].name);
    EXPECT_EQ(fields[i].m_nType, expected[i].type);
    EXPECT_EQ(fields[i].m_nLength, expected[i].length);
    EXPECT_EQ(fields[i].m_bNotNull, expected[i].notNull);
    EXPECT_EQ(fields[i].m_bPrimaryKey, expected[i].primaryKey);
  }
}

TEST_F(FirebirdTest, GetTableFieldsOfANameThatIsNoTableFailsAndLeavesTheListEmpty) {
  Exec("create table t (a integer)");
  CFieldInfoArray fields;
  // One entry is put in beforehand, so that the empty list below shows the call clearing it and
  // not merely adding nothing.
  fields.Add(CFieldInfo());
  // Quotes in a name have to reach the server as part of the name. Pasted in as they are, the last
  // one would make the condition true for columns of other tables, and the call would return
  // fields instead of this message.
  for (const char* name : {"missing", "it's", "t') or (1=1", "x' or '1'='1"}) {
    CString error;
    EXPECT_FALSE(m_db.GetTableFields(name, fields, error)) << name;
    EXPECT_EQ(error, CString("Table '") + name + "' does not have fields. Bad table name?");
    EXPECT_TRUE(fields.IsEmpty()) << name;
  }
}

// The metadata queries cannot be made to fail on the server; this one runs
// a query of the same shape instead, whose second row fails to compute.
class CFetchFailingDatabase : public CFireBirdDatabase {
 public:
  // Works because GetTableNames and GetTableFields open their queries through this virtual method.
  // The text they pass is ignored, and the base class is called by its qualified name so that the
  // override does not call itself.
  BOOL OpenRecordset(const char* sql, CString& error, CAbstractRecordset** recordset) override {
    (void)sql;
    return CFireBirdDatabase::OpenRecordset(
        "select 'T' || a, 7, 0, 0, cast(6/(a-1) as integer) from t order by a desc", error, recordset);
  }
};

// Rows cut short by a failed fetch were reported as the whole list.
TEST_F(FirebirdTest, MetadataFailsWhenAFetchFails) {
  Exec("create table t (a integer)");
  // With a descending, the row for 3 comes first and computes 6/(3-1) = 3; the row for 1 then
  // divides by zero. The failure thus comes after one good row has been read.
  Exec("insert into t values (3); insert into t values (1)");
  CFetchFailingDatabase db;
  CString error;
  ASSERT_TRUE(db.Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), error)) << error.GetString();
  const char expected[] = "arithmetic exception, numeric overflow, or string truncation";

  CStringArray names;
  EXPECT_FALSE(db.GetTableNames(names, error));
  EXPECT_EQ(std::string(error).rfind(expected, 0), 0u) << error.GetString();
  EXPECT_FALSE(db.IsInTransaction());

  error.Empty();
  CFieldInfoArray fields;
  EXPECT_FALSE(db.GetTableFields("t", fields, error));
  EXPECT_EQ(std::string(error).rfind(expected, 0), 0u) << error.GetString();
  // The good row read before the failure must not be left in the list, where it would pass for a
  // table with a single field.
  EXPECT_TRUE(fields.IsEmpty());
  EXPECT_FALSE(db.IsInTransaction());
  EXPECT_TRUE(db.Disconnect());
}

// ---- ExecuteWithCallback and ExportQueryToFile ----

namespace {
// The context handed to Collect. A stopAfter of -1 equals no row count, so by default all rows are
// taken.
struct Collected {
  std::vector<std::string> rows;
  int stopAfter = -1;
};

// Turns a row into one text such as "A=1;BEE=x;" and returns nonzero to stop. The row is stored
// before the count is compared, so the row that triggers the stop is kept: stopAfter 1 ends with
// one row.
int Collect(void* context, int columns, char** values, char** names) {
  auto* collected = static_cast<Collected*>(context);
  std::string row;
  for (int i = 0; i < columns; ++i) row += std::string(names[i]) + "=" + values[i] + ";";
  collected->rows.push_back(row);
  return static_cast<int>(collected->rows.size()) == collected->stopAfter ? 1 : 0;
}
}  // namespace

TEST_F(FirebirdTest, ExecuteWithCallbackCallsBackPerRowAndStopsOnRequest) {
  Exec("create table t (a integer, b varchar(5))");
  Exec("insert into t values (1, 'x'); insert into t values (2, 'y')");
  Collected all;
  CString error;
  ASSERT_TRUE(m_db.ExecuteWithCallback("select a, b as bee from t order by a", error, Collect, &all))
      << error.GetString();
  EXPECT_EQ(all.rows, (std::vector<std::string>{"A=1;BEE=x;", "A=2;BEE=y;"}));
  EXPECT_FALSE(m_db.IsInTransaction());

  Collected first;
  first.stopAfter = 1;
  error = "untouched";
  // A stop requested by the callback returns FALSE but leaves the error text alone, which is how a
  // caller can tell it from a failure. The transaction is closed in both cases.
  EXPECT_FALSE(m_db.ExecuteWithCallback("select a, b from t order by a", error, Collect, &first));
  EXPECT_EQ(first.rows.size(), 1u);
  EXPECT_EQ(error, "untouched");
  EXPECT_FALSE(m_db.IsInTransaction());
}

TEST_F(FirebirdTest, ExecuteWithCallbackReportsAFailedFetch) {
  Exec("create table t (a integer)");
  Exec("insert into t values (2); insert into t values (1)");
  Collected all;
  CString error;
  // The row for 2 gives 1/(2-1) and is delivered; the row for 1 divides by zero. A FALSE result
  // can therefore come after the callback has already received rows.
  EXPECT_FALSE(m_db.ExecuteWithCallback("select 1/(a-1) from t order by a desc", error, Collect, &all));
  EXPECT_EQ(all.rows.size(), 1u);
  EXPECT_EQ(std::string(error).rfind("arithmetic exception, numeric overflow, or string truncation", 0), 0u)
      << error.GetString();
}

// It committed the insert and then reported "Cursor is not open".
TEST_F(FirebirdTest, ExecuteWithCallbackOfAStatementWithoutRowsSucceeds) {
  Exec("create table t (a integer)");
  Collected none;
  CString error = "untouched";
  EXPECT_TRUE(m_db.ExecuteWithCallback("insert into t values (1)", error, Collect, &none));
  EXPECT_EQ(error, "untouched");
  EXPECT_TRUE(none.rows.empty());
  EXPECT_FALSE(m_db.IsInTransaction());
  // Exactly one row: the statement was executed once and its transaction committed, even though
  // there was nothing to fetch.
  EXPECT_EQ(Scalar("select count(*) from t"), 1);
}

TEST_F(FirebirdTest, ExportQueryToFileWritesQuotedLines) {
  Exec("create table t (a integer, b varchar(10))");
  Exec("insert into t values (1, 'a\"b'); insert into t values (2, '')");
  TempFolder folder;
  CString error;
  ASSERT_TRUE(m_db.ExportQueryToFile("select a, b from t order by a", error, folder.Path("out.txt").c_str(), ";"))
      << error.GetString();
  // Numbers are quoted like texts, a quote inside a value is doubled, and an empty text becomes a
  // pair of quotes. The line break stands between rows, not after the last one.
  EXPECT_EQ(folder.Read("out.txt"), "\"1\";\"a\"\"b\"\r\n\"2\";\"\"");
  EXPECT_FALSE(m_db.IsInTransaction());
}

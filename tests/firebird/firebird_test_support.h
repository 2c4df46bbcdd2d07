// The private Firebird server that scripts/test starts (scripts/
// firebird-test-server), found through the environment, and a fixture that
// gives each test a fresh dialect 1 database on it with a connected
// CFireBirdDatabase.
//
//   BREVAN_FB_HOST, BREVAN_FB_PORT  where the server listens
//   BREVAN_FB_PASSWORD              its SYSDBA password (made up per run)
//   BREVAN_FB_DIR                   its folder; databases go to databases/
//
// Without them a test fails when BREVAN_REQUIRE_ALL=1 and skips otherwise.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "db/firebird_database.h"
#include "tests/common/components.h"
#include "tests/firebird/firebird_probe.h"

struct FirebirdServer {
  std::string host;
  std::string port;
  std::string password;
  std::string folder;

  // "host/port:path", as Connect takes it.
  std::string Address(const std::string& path) const { return host + "/" + port + ":" + path; }

  // false with the reason when the environment names no server.
  static bool FromEnvironment(FirebirdServer* server, std::string* why) {
    const char* names[] = {"BREVAN_FB_HOST", "BREVAN_FB_PORT", "BREVAN_FB_PASSWORD", "BREVAN_FB_DIR"};
    std::string* fields[] = {&server->host, &server->port, &server->password, &server->folder};
    for (int i = 0; i < 4; ++i) {
      const char* value = std::getenv(names[i]);
      if (!value || !*value) {
        *why = std::string(names[i]) + " is not set: no private Firebird server (scripts/test starts one)";
        return false;
      }
      *fields[i] = value;
    }
    return true;
  }
};

// Finds the server or ends the test: FAIL under BREVAN_REQUIRE_ALL=1, else
// skip. Use at the top of a test body or SetUp.
#define BREVAN_NEED_FIREBIRD(server)                                              \
  do {                                                                            \
    std::string why_;                                                             \
    if (!FirebirdServer::FromEnvironment(&(server), &why_)) BREVAN_MISSING_COMPONENT(why_); \
  } while (0)

class FirebirdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BREVAN_NEED_FIREBIRD(m_server);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    static int counter = 0;
    // Parameterised tests have "/" in their names.
    std::string file = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : file)
      if (c == '/') c = '_';
    m_path = m_server.folder + "/databases/" + file + "-" + std::to_string(getpid()) + "-" +
             std::to_string(++counter) + ".fdb";
    std::string error;
    ASSERT_TRUE(CreateDialect1Database(Address(), "SYSDBA", m_server.password, &error)) << error;
    m_created = true;
    CString message;
    ASSERT_TRUE(m_db.Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), message))
        << message.GetString();
  }

  void TearDown() override {
    if (m_db.IsInTransaction()) {
      CString ignored;
      m_db.RollbackTransaction(ignored);
    }
    if (m_db.IsConnected()) m_db.Disconnect();
    if (m_created) DropDatabase(Address(), "SYSDBA", m_server.password);
  }

  std::string Address() const { return m_server.Address(m_path); }

  // Runs statements through the class under test; fails the test on error.
  void Exec(const char* sql) {
    CString error;
    ASSERT_TRUE(m_db.ExecuteSQL(sql, error)) << error.GetString() << " [" << sql << "]";
  }

  // A view nums (n) of the numbers from 0 to 10^digits - 1, made from the
  // digits of a ten-row table d: as many rows as a test wants, from a few
  // statements.
  void MakeNumbers(int digits) {
    Exec("create table d (i integer)");
    std::string rows;
    for (int i = 0; i < 10; ++i) rows += "insert into d values (" + std::to_string(i) + ");";
    Exec(rows.c_str());
    std::string sum = "d0.i", tables = "d d0", weight = "1";
    for (int k = 1; k < digits; ++k) {
      weight += "0";
      sum += " + " + weight + " * d" + std::to_string(k) + ".i";
      tables += " cross join d d" + std::to_string(k);
    }
    Exec(("create view nums (n) as select " + sum + " from " + tables).c_str());
  }

  // Opens a recordset that the test owns; fails the test when it cannot.
  CAbstractRecordset* Query(const char* sql) {
    CAbstractRecordset* rs = nullptr;
    CString error;
    EXPECT_TRUE(m_db.OpenRecordset(sql, error, &rs)) << error.GetString() << " [" << sql << "]";
    return rs;
  }

  // The first column of the first row as an integer (-1 when none).
  int Scalar(const char* sql) {
    CAbstractRecordset* rs = Query(sql);
    if (!rs) return -1;
    int value = rs->Fetch() ? rs->GetInt(0) : -1;
    Release(rs);
    return value;
  }

  static void Release(CAbstractRecordset* rs) {
    if (!rs) return;
    rs->Close();
    delete rs;
  }

  FirebirdServer m_server;
  std::string m_path;
  bool m_created = false;
  CFireBirdDatabase m_db;
};

// A small SQLite database in a temporary folder, built from a few
// statements, and a CSQLiteDatabase connected to it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "db/sqlite_database.h"
#include "tests/common/temp_folder.h"

class SQLiteTest : public ::testing::Test {
 protected:
  // Creates kesto.db from the statements and connects to it.
  void Open(const char* setupSql) {
    m_path = m_folder.Path("kesto.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &raw), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(raw, setupSql, nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK) << text;
    CString error;
    ASSERT_TRUE(m_db.Connect(m_path.c_str(), "SYSDBA", "", error)) << error.GetString();
  }

  void TearDown() override { m_db.Disconnect(); }

  // Opens a recordset that the test owns; fails the test when it cannot.
  CAbstractRecordset* Query(const char* sql) {
    CAbstractRecordset* rs = nullptr;
    CString error;
    EXPECT_TRUE(m_db.OpenRecordset(sql, error, &rs)) << error.GetString();
    return rs;
  }

  static void Release(CAbstractRecordset* rs) {
    if (!rs) return;
    rs->Close();
    delete rs;
  }

  TempFolder m_folder;
  std::string m_path;
  CSQLiteDatabase m_db;
};

// A prepared statement of the local SQLite database, stepped forward one row
// at a time. Made, bound and reset by CSQLiteDatabase.
#pragma once

#include "db/abstract_recordset.h"

struct sqlite3_stmt;

class CSQLiteRecordset : public CAbstractRecordset {
 public:
  CSQLiteRecordset() = default;
  CSQLiteRecordset(const CSQLiteRecordset&) = delete;
  CSQLiteRecordset& operator=(const CSQLiteRecordset&) = delete;

  BOOL GetBlob(int column, char** data, int* size) override;
  BOOL GetBlob(const char* columnName, char** data, int* size) override;
  BOOL IsNull(int column) override;
  CString GetString(int column) override;
  CString GetString(const char* columnName) override;
  int GetInt(int column) override;
  int GetInt(const char* columnName) override;
  int64_t GetInt64(int column) override;
  int64_t GetInt64(const char* columnName) override;
  double GetDouble(int column) override;
  double GetDouble(const char* columnName) override;
  BOOL IsInteger(int column) override;
  BOOL IsFloat(int column) override;
  BOOL IsText(int column) override;
  int GetColumnCount() override;
  CString GetColumnName(int column) override;
  int GetColumnIndex(const char* columnName) override;
  BOOL Fetch() override;
  void Close() override;
  BOOL IsOpen() override;
  BOOL GetFetchError(CString& error) override;
  ~CSQLiteRecordset() override;

 private:
  friend class CSQLiteDatabase;

  // Where the cursor stands. After the end of the rows (or an error) it stays
  // there until the database resets the statement: a further Fetch does not
  // silently run the statement again.
  enum class Cursor { BeforeFirst, OnRow, AfterLast };

  // Takes a freshly prepared statement (database side).
  void Attach(sqlite3_stmt* statement);
  // The statement was reset: back before the first row, error cleared.
  void Rewind();
  bool HasValue(int column);

  sqlite3_stmt* m_pStatement = nullptr;
  Cursor m_cursor = Cursor::BeforeFirst;
  BOOL m_bFetchFailed = FALSE;
  CString m_strFetchError;
};

// One dynamic SQL statement on a Firebird server with its two descriptor
// areas (result columns, input parameters), the value buffers behind them
// and the state of its cursor. Made, bound, run and reset by
// CFireBirdDatabase, which it must not outlive.
//
// Values are read by the column's stored type code (after Prepare's
// changes, nullable bit included, firebird_values.h); a NUMERIC kept as an
// integer reads with its scale, the server's date and time types read as
// empty text and 0. The connection asks for UTF-8, so text comes as UTF-8
// but for columns of character set NONE, which come as their stored bytes. A VARCHAR column is fetched as fixed-length text; its
// padding is removed on reading.
//
// From the second row on, the rows are fetched ahead on a thread of their
// own (firebird_read_ahead.h); a statement read for one row starts none.
//
// Transaction: the recordset that found none open started one and commits
// it on Close, which ends it for every other recordset of the connection
// too (their cursors close; one reading ahead keeps the rows it holds and
// then fails its fetch); a recordset that found one open runs in it and
// leaves it alone.
#pragma once

#include <memory>

#include "db/abstract_recordset.h"
#include "db/firebird_handle.h"
#include "db/firebird_read_ahead.h"
#include "db/firebird_sqlda.h"

class CFireBirdDatabase;

class CFireBirdRecordset : public CAbstractRecordset {
 public:
  CFireBirdRecordset(const CFireBirdRecordset&) = delete;
  CFireBirdRecordset& operator=(const CFireBirdRecordset&) = delete;

  // FALSE with size 0 outside a row or for a NULL value; TRUE with size 0
  // (data untouched) for an empty BLOB; otherwise TRUE with the bytes and a
  // terminating zero byte, which the size counts.
  BOOL GetBlob(int column, char** data, int* size) override;
  BOOL GetBlob(const char* columnName, char** data, int* size) override;
  // TRUE outside a row, for a column of the NULL type (SQL_NULL), and for a
  // NULL value of any other column (its indicator tells it).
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
  // The column's alias name as the server describes it.
  CString GetColumnName(int column) override;
  // Searches the alias names only; the getters by name match a column by
  // its field name or its alias name, whichever comes first.
  int GetColumnIndex(const char* columnName) override;
  BOOL Fetch() override;
  void Close() override;
  // A statement is held and has been run.
  BOOL IsOpen() override;
  BOOL GetFetchError(CString& error) override;

  // The column's stored type code (nullable bit included); 0 for a position
  // outside the columns or a recordset that is not open.
  virtual short GetColumnSqlType(int column);

  ~CFireBirdRecordset() override;

 private:
  friend class CFireBirdDatabase;

  explicit CFireBirdRecordset(CFireBirdDatabase* database);

  // The database-side operations on this statement (see CFireBirdDatabase).
  BOOL PrepareStatement(const char* sql, CString& error);
  BOOL Execute(CString& error);
  BOOL Reset(CString& error);
  // Checks a parameter position; FALSE with the bind operations' message.
  BOOL CheckParam(int position, CString& error);
  int ParamCount();
  BOOL ParamName(int position, CString& name, CString& error);
  BOOL ParamIndex(const char* name, int* position, CString& error);
  BOOL BindInt(int position, int value, CString& error);
  BOOL BindInt64(int position, int64_t value, CString& error);
  BOOL BindDouble(int position, double value, CString& error);
  BOOL BindString(int position, const char* text, CString& error);

  // The descriptor (an XSQLVAR) of a result column when the recordset is
  // open, else null.
  void* ColumnAt(int column);
  void* ColumnNamed(const char* columnName);
  // The descriptor when a row is current and its value is not NULL.
  void* ValueAt(int column);
  BOOL ReadBlob(void* descriptor, char** data, int* size);
  // Ends the read-ahead, if one runs; before the statement is reset, run
  // again or freed.
  void StopReadingAhead();
  // GetInt of a value descriptor; a value beyond 32 bits ends the rows with
  // a read error (GetFetchError) and reads as 0.
  int ReadInt(void* descriptor);

  BOOL m_bOwnsTransaction = TRUE;
  FirebirdHandle m_hStatement = 0;
  CFireBirdSqlda m_resultArea;
  CFireBirdSqlda m_paramArea;  // none without parameters
  CFireBirdDatabase* m_pDatabase = nullptr;
  BOOL m_bExecuted = FALSE;
  BOOL m_bRowCurrent = FALSE;
  // After the end of the rows or a failed fetch the cursor is not fetched
  // again until the statement is run anew.
  BOOL m_bAfterLast = FALSE;
  BOOL m_bFetchFailed = FALSE;
  CString m_strFetchError;
  // Rows fetched since the statement was run, up to 2 (the read-ahead
  // starts at the second), and the read-ahead once started; it is not
  // tried again for the run when it could not start.
  int m_nFetched = 0;
  std::unique_ptr<CFireBirdReadAhead> m_readAhead;
  BOOL m_bReadAheadTried = FALSE;
};

// One connection to the shop database: statements, transactions, prepared
// statements and their parameters, a few metadata and utility operations.
//
// Operations that can fail return BOOL and take the error text by reference:
// TRUE leaves it as it was, FALSE fills it. Nothing throws across this
// interface. Parameter and column positions are zero-based. Texts crossing
// the interface are 8-bit text in the ANSI code page.
//
// Recordsets come from the database that made them, belong to the caller
// and must be closed and deleted before the database is disconnected.
//
// The program itself only reads a shop's database, which belongs to the
// shop program: the operations that write to a database (ExecuteWithBlob,
// ExecuteSQL, BeginWriteTransaction) are part of the interface, and tested,
// but nothing of the program calls them.
#pragma once

#include <cstdint>

#include "db/abstract_recordset.h"
#include "db/field_info.h"
#include "platform/win32/collections.h"
#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// Row callback of ExecuteWithCallback: the texts are valid only during the
// call; a nonzero result stops the run.
typedef int (*RowCallback)(void* context, int columnCount, char** values, char** names);

class CAbstractDatabase {
 public:
  virtual ~CAbstractDatabase() = default;

  virtual BOOL IsInTransaction() = 0;
  // Appends the names of the tables (not views); the list is not cleared.
  virtual BOOL GetTableNames(CStringArray& names, CString& error) = 0;
  virtual BOOL GetTableFields(const char* table, CFieldInfoArray& fields, CString& error) = 0;
  virtual BOOL GetParamCount(CAbstractRecordset* recordset, int* count, CString& error) = 0;
  virtual BOOL GetParamName(CAbstractRecordset* recordset, int position, CString& name, CString& error) = 0;
  virtual BOOL GetParamIndex(CAbstractRecordset* recordset, const char* name, int* position, CString& error) = 0;
  virtual BOOL BindDouble(CAbstractRecordset* recordset, int position, double value, CString& error) = 0;
  virtual BOOL BindString(CAbstractRecordset* recordset, int position, const char* text, CString& error) = 0;
  virtual BOOL BindInt64(CAbstractRecordset* recordset, int position, int64_t value, CString& error) = 0;
  virtual BOOL BindInt(CAbstractRecordset* recordset, int position, int value, CString& error) = 0;
  // Compiles sql into a new recordset that has not run yet.
  virtual BOOL Prepare(const char* sql, CString& error, CAbstractRecordset** recordset) = 0;
  virtual BOOL ExecutePrepared(CAbstractRecordset* recordset, CString& error) = 0;
  // Ends a run so the same statement can be bound and run again; bound
  // values stay bound.
  virtual BOOL ResetRecordset(CAbstractRecordset* recordset, CString& error) = 0;
  // Writes the bytes as a new BLOB and runs sql with it as its only
  // parameter. A write: the program never calls it on a shop's database.
  virtual BOOL ExecuteWithBlob(const char* sql, const void* data, int size, CString& error) = 0;
  virtual BOOL ExecuteWithCallback(const char* sql, CString& error, RowCallback callback, void* context) = 0;
  // Prepare followed by ExecutePrepared.
  virtual BOOL OpenRecordset(const char* sql, CString& error, CAbstractRecordset** recordset) = 0;
  // Runs the statements of sql, split at semicolons outside quotes, in one
  // transaction. Used for writes: the program never calls it on a shop's
  // database.
  virtual BOOL ExecuteSQL(const char* sql, CString& error) = 0;
  virtual BOOL Disconnect() = 0;
  virtual BOOL IsConnected() = 0;
  virtual BOOL Connect(const char* database, const char* user, const char* password, CString& error) = 0;
  virtual BOOL BeginTransaction(CString& error) = 0;
  virtual BOOL CommitTransaction(CString& error) = 0;
  virtual BOOL RollbackTransaction(CString& error) = 0;
  // Starts a transaction that writes and runs sql in it. The program never
  // calls it on a shop's database.
  virtual BOOL BeginWriteTransaction(const char* sql, CString& error) = 0;
  // Commits when `commit` is nonzero, else rolls back.
  virtual BOOL EndTransaction(BOOL commit, CString& error);
  virtual BOOL IsNetworkDatabase() = 0;
  // TRUE when everything read since Connect came from one state of the
  // database; FALSE with a text when the database may have changed under
  // a read that nothing held it still for. A connection whose reads the
  // database keeps to one state itself has nothing to check.
  virtual BOOL ConfirmOneState(CString& /*error*/) { return TRUE; }
  // Writes the rows of a query to a text file, one line of quoted values
  // joined by `separator` per row, lines separated by CR LF. A query without
  // rows leaves no file at all. A failed write, or rows that end on a read
  // error (FALSE with the library's message), leave no file either.
  virtual BOOL ExportQueryToFile(const char* sql, CString& error, const char* fileName, const char* separator);

 protected:
  // GetTableNames of both kinds: appends the text of the first column of
  // every row of `sql` to `list`. A failure to compile or run the query, or
  // rows that end on a read error, give FALSE with the library's message.
  BOOL AppendFirstColumn(const char* sql, CStringArray& list, CString& error);
};

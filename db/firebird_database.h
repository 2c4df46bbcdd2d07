// The shop database on a Firebird server, through the legacy client API of
// fbclient (the isc_* calls with XSQLDA descriptor areas), SQL dialect 1.
//
// One connection and one transaction handle, shared by every operation and
// every recordset this object makes. Whoever starts the transaction ends it:
// BeginTransaction/BeginWriteTransaction leave it to the caller; ExecuteSQL,
// ExecuteWithBlob and Prepare start one of their own only when none is open
// (ExecuteSQL and ExecuteWithBlob end it before they return, a recordset
// commits it when it is closed), and otherwise run inside the open one.
//
// Every client failure becomes FALSE with the client's messages (see
// GetStatusText). The client's types stay in the .cpp files: handles are the
// client's 32-bit handle values, status vectors arrays of intptr_t.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "db/abstract_database.h"
#include "db/firebird_handle.h"

class CFireBirdRecordset;

class CFireBirdDatabase : public CAbstractDatabase {
 public:
  CFireBirdDatabase() = default;
  CFireBirdDatabase(const CFireBirdDatabase&) = delete;
  CFireBirdDatabase& operator=(const CFireBirdDatabase&) = delete;

  BOOL IsInTransaction() override;
  // The persistent user tables (no system tables, no views), in the
  // server's order.
  BOOL GetTableNames(CStringArray& names, CString& error) override;
  BOOL GetTableFields(const char* table, CFieldInfoArray& fields, CString& error) override;
  BOOL GetParamCount(CAbstractRecordset* recordset, int* count, CString& error) override;
  BOOL GetParamName(CAbstractRecordset* recordset, int position, CString& name, CString& error) override;
  BOOL GetParamIndex(CAbstractRecordset* recordset, const char* name, int* position, CString& error) override;
  BOOL BindDouble(CAbstractRecordset* recordset, int position, double value, CString& error) override;
  // The text goes to the server in UTF-8, without a terminating zero; a
  // null text binds NULL.
  BOOL BindString(CAbstractRecordset* recordset, int position, const char* text, CString& error) override;
  BOOL BindInt64(CAbstractRecordset* recordset, int position, int64_t value, CString& error) override;
  BOOL BindInt(CAbstractRecordset* recordset, int position, int value, CString& error) override;
  BOOL Prepare(const char* sql, CString& error, CAbstractRecordset** recordset) override;
  BOOL ExecutePrepared(CAbstractRecordset* recordset, CString& error) override;
  BOOL ResetRecordset(CAbstractRecordset* recordset, CString& error) override;
  // Writes the bytes as a new BLOB and runs sql, which must have exactly one
  // parameter, with it. No bytes store NULL (every "?" becomes NULL).
  BOOL ExecuteWithBlob(const char* sql, const void* data, int size, CString& error) override;
  // A stop by the callback is FALSE with `error` untouched.
  BOOL ExecuteWithCallback(const char* sql, CString& error, RowCallback callback, void* context) override;
  BOOL OpenRecordset(const char* sql, CString& error, CAbstractRecordset** recordset) override;
  // Splits the text at every ";" outside single quotes (also inside a
  // procedure body) and runs the parts in one transaction: its own, which
  // it commits or rolls back, or the caller's, which it leaves open.
  BOOL ExecuteSQL(const char* sql, CString& error) override;
  // FALSE while a transaction is open, without an attachment, or when the
  // server refuses the detach.
  BOOL Disconnect() override;
  BOOL IsConnected() override;
  // `database` is "server:path" or "server/port:path"; the three texts go
  // to the client in UTF-8. Messages never hold the password. Refused while
  // attached: Disconnect first.
  BOOL Connect(const char* database, const char* user, const char* password, CString& error) override;
  BOOL BeginTransaction(CString& error) override;
  BOOL CommitTransaction(CString& error) override;
  BOOL RollbackTransaction(CString& error) override;
  // A read-committed, no-wait write transaction, with sql (may be null) run
  // in it; on a failure of sql it is rolled back.
  BOOL BeginWriteTransaction(const char* sql, CString& error) override;
  BOOL IsNetworkDatabase() override;

  // The client's messages for a status vector (ISC_STATUS values), joined
  // by "; ".
  virtual CString GetStatusText(const intptr_t* status);

  // Detaches when attached and no transaction is open; an open transaction
  // is left to the server. Call Disconnect first.
  ~CFireBirdDatabase() override;

  // The database parameter buffer that Connect sends: version, user name
  // and password, each text as given (UTF-8) behind its length byte; then
  // the connection's character set, UTF8, so that the server converts every
  // declared character set to it, and the seconds the client waits for a
  // server that does not answer (kConnectTimeoutSeconds). FALSE with a
  // message (which never holds the password) when the login does not fit
  // its 256 bytes (5 + both lengths) or one is longer than 255 bytes.
  static const int kConnectTimeoutSeconds = 30;
  static BOOL BuildParameterBuffer(const char* user, const char* password, std::string& buffer,
                                   CString& error);

 private:
  friend class CFireBirdRecordset;

  // Every statement is run in SQL dialect 1.
  static const int kDialect = 1;

  // Our recordset behind the interface pointer, or null (and the message
  // that the statement was not prepared) for anything else.
  static CFireBirdRecordset* RecordsetOf(CAbstractRecordset* recordset, CString& error);
  // Starts a transaction on the shared handle with the given option buffer
  // (none: the server's defaults).
  BOOL StartTransaction(const char* options, int length, CString& error);
  // Rolls back and clears the handle, dropping any message.
  void RollbackQuietly();
  enum class TransactionEnd { Commit, Rollback };
  // Commits or rolls back the shared transaction; the handle is cleared
  // only when the server ends it.
  BOOL EndOpenTransaction(TransactionEnd end, CString& error);

  FirebirdHandle m_hAttachment = 0;
  FirebirdHandle m_hTransaction = 0;
  // Held around every call into the client for this connection: the rows
  // a recordset fetches ahead (firebird_read_ahead.h) are fetched on
  // threads of their own, while the caller goes on using the connection.
  // Recursive because one call of ours makes others under it (preparing a
  // statement starts the transaction; closing the recordset that started
  // it commits it), each taking the lock itself. The read-ahead threads
  // take it for one fetch at a time; the caller's thread for each of its
  // calls. A read-ahead is never destroyed while the lock is held (its
  // destructor waits for a fetch that waits for the lock).
  std::recursive_mutex m_clientCalls;
};

// The shop's local SQLite database file. A thin layer over the SQLite
// library: result codes become BOOL results with an English message. No
// pragma, busy handler or time-out is set, so a statement that meets a lock
// held by the shop program fails at once with "database is locked".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/abstract_database.h"

struct sqlite3;
struct sqlite3_stmt;

// How Connect opens the file. The shop's database is only ever read: it
// belongs to the shop program, and so does its folder, where nothing may
// be created, changed or removed (no journal rolled back, no write-ahead
// log checkpointed, no shared-memory file left that the shop's own user
// cannot write). A file that first needs such a repair is refused with a
// message saying that the shop program must open it first.
enum class SQLiteAccess { ReadWrite, ReadOnly };

// The folder for the library's temporary files, for every connection from
// now on: a sort or grouping too large for its share of memory goes on in
// files there, removed as soon as they are opened. One setting for the
// whole process: change it only while no connection is in use. Unset (or
// empty), the library takes $TMPDIR or /tmp.
void SetSQLiteTemporaryFolder(const std::string& folder);

class CSQLiteDatabase : public CAbstractDatabase {
 public:
  explicit CSQLiteDatabase(SQLiteAccess access = SQLiteAccess::ReadWrite) : m_access(access) {}
  CSQLiteDatabase(const CSQLiteDatabase&) = delete;
  CSQLiteDatabase& operator=(const CSQLiteDatabase&) = delete;

  BOOL IsInTransaction() override;
  BOOL GetTableNames(CStringArray& names, CString& error) override;
  BOOL GetTableFields(const char* table, CFieldInfoArray& fields, CString& error) override;
  BOOL GetParamCount(CAbstractRecordset* recordset, int* count, CString& error) override;
  BOOL GetParamName(CAbstractRecordset* recordset, int position, CString& name, CString& error) override;
  BOOL GetParamIndex(CAbstractRecordset* recordset, const char* name, int* position, CString& error) override;
  BOOL BindDouble(CAbstractRecordset* recordset, int position, double value, CString& error) override;
  BOOL BindString(CAbstractRecordset* recordset, int position, const char* text, CString& error) override;
  BOOL BindInt64(CAbstractRecordset* recordset, int position, int64_t value, CString& error) override;
  BOOL BindInt(CAbstractRecordset* recordset, int position, int value, CString& error) override;
  // The same as OpenRecordset: the statement runs at its first Fetch.
  BOOL Prepare(const char* sql, CString& error, CAbstractRecordset** recordset) override;
  // Nothing to do here; always TRUE.
  BOOL ExecutePrepared(CAbstractRecordset* recordset, CString& error) override;
  BOOL ResetRecordset(CAbstractRecordset* recordset, CString& error) override;
  BOOL ExecuteWithBlob(const char* sql, const void* data, int size, CString& error) override;
  BOOL ExecuteWithCallback(const char* sql, CString& error, RowCallback callback, void* context) override;
  // Compiles the first statement of sql; the rest of the text is ignored.
  BOOL OpenRecordset(const char* sql, CString& error, CAbstractRecordset** recordset) override;
  BOOL ExecuteSQL(const char* sql, CString& error) override;
  // Closes the connection; always TRUE.
  BOOL Disconnect() override;
  BOOL IsConnected() override;
  // Opens the file at `database`; user and password are ignored. A path
  // that does not exist is refused before the library could create it.
  // Refused while connected: Disconnect first.
  BOOL Connect(const char* database, const char* user, const char* password, CString& error) override;
  BOOL BeginTransaction(CString& error) override;
  BOOL CommitTransaction(CString& error) override;
  BOOL RollbackTransaction(CString& error) override;
  // TRUE at once when a transaction is already open. The SQL text is not run.
  BOOL BeginWriteTransaction(const char* sql, CString& error) override;
  BOOL IsNetworkDatabase() override;
  // A file opened to be read as it is (a log-keeping file without its log
  // files, which the library then reads without any lock) is unchanged
  // since Connect: the same file, size, times and header.
  BOOL ConfirmOneState(CString& error) override;
  // Does not close a connection that is still open: call Disconnect first.
  ~CSQLiteDatabase() override = default;

 private:
  // The statement of a recordset of ours, or null when it holds none.
  static sqlite3_stmt* StatementOf(CAbstractRecordset* recordset);
  // The checks shared by the operations that take a parameter position.
  BOOL CheckParam(CAbstractRecordset* recordset, int position, CString& error);
  BOOL BindResult(int rc, CString& error);
  BOOL EndExplicitTransaction(const char* sql, CString& error);

  BOOL m_bInTransaction = FALSE;
  sqlite3* m_pDatabase = nullptr;
  SQLiteAccess m_access;
  // What a file is and holds at one moment, as far as a change to it
  // shows: which file (volume and number), its size, the times of its
  // last write and last change, and the library's header.
  struct FileState {
    uint64_t volume = 0, index = 0;
    int64_t size = 0, written = 0, changed = 0;
    unsigned char header[100] = {};
    bool operator==(const FileState& other) const;
  };
  static bool ReadFileState(const std::string& path, FileState* state);
  // The file's state when it was opened to be read as it is.
  bool m_bReadAsItIs = false;
  std::optional<FileState> m_openedState;
  std::string m_strPath;
};

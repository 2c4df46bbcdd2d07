#include "db/sqlite_database.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db/sqlite_recordset.h"
#include "platform/win32/file_io.h"
#include "platform/win32/files.h"
#include "platform/win32/path_text.h"
#include "support/file_helpers.h"
#include "support/utf8.h"

namespace {
const char kNotConnected[] = "Not connected to the database";
const char kAlreadyConnected[] = "Already connected to the database: disconnect before connecting again";
const char kNoTransaction[] = "No transaction started";
const char kRecordsetClosed[] = "The recordset is closed";
const char kCallbackAbort[] = "callback requested query abort";

// Carries the caller's callback through sqlite3_exec and remembers whether
// it asked to stop, so that a stop is told apart from other aborts.
struct CallbackRun {
  RowCallback callback;
  void* context;
  bool stopped;
};

int CallbackTrampoline(void* run, int columns, char** values, char** names) {
  auto* r = static_cast<CallbackRun*>(run);
  if (r->callback(r->context, columns, values, names) == 0) return 0;
  r->stopped = true;
  return 1;
}

// TRUE when a database file ends inside one of its pages, with its size and
// page size. The library reads the missing end of that page as zeros: the
// rows stored there come back empty or not at all, without an error, so a
// report would be short. (A file cut at a page boundary is one the library
// itself finds damaged.) Only a file with the library's header is judged,
// through the library's own handle: a second descriptor of the file, once
// closed, would drop the process's locks on it.
BOOL EndsInsidePage(sqlite3* db, sqlite3_int64* size, int* pageSize) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return FALSE;
  unsigned char header[100];
  if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK ||
      std::memcmp(header, "SQLite format 3", 16) != 0)
    return FALSE;
  int page = (header[16] << 8) | header[17];
  if (page == 1) page = 65536;
  if (page < 512 || (page & (page - 1)) != 0 || file->pMethods->xFileSize(file, size) != SQLITE_OK) return FALSE;
  *pageSize = page;
  return *size % page != 0;
}
bool Exists(const std::string& path) { return SomethingExistsAt(path.c_str()) != FALSE; }

// The file's header says that it keeps a write-ahead log.
bool InWalMode(const std::string& path) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char header[20];
  DWORD got = 0, total = 0;
  while (total < sizeof header && ::ReadFile(file, header + total, sizeof header - total, &got, nullptr) && got > 0)
    total += got;
  ::CloseHandle(file);
  return total == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0 && (header[18] == 2 || header[19] == 2);
}

// A log-keeping file without any log beside it: whole by itself.
bool WholeWithoutLog(const std::string& path) {
  return InWalMode(path) && !Exists(path + "-wal") && !Exists(path + "-shm");
}

// The name the library opens the shop's file by, read only: a URI, with
// the characters that mean something there written as escapes. The
// shared-memory file of a write-ahead log is opened read only too (the
// library then reads the log into memory of its own). A log-keeping file
// without any log beside it (`immutable`) is read as it is: the library
// would otherwise create the log files to read it.
std::string ReadOnlyUri(const std::string& path, bool immutable) {
  std::string uri = "file:";
  for (unsigned char c : FileUriPath(path)) {
    if (c == '%' || c == '?' || c == '#') {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      uri += escape;
    } else {
      uri += static_cast<char>(c);
    }
  }
  uri += "?mode=ro&readonly_shm=1";
  if (immutable) uri += "&immutable=1";
  return uri;
}

// The library refuses to read before a repair it may not make on a file
// opened read only: a journal to roll back, a log without its index.
bool NeedsRepair(int extendedCode) {
  switch (extendedCode) {
    case SQLITE_READONLY_ROLLBACK:
    case SQLITE_READONLY_RECOVERY:
    case SQLITE_READONLY_CANTINIT:
    case SQLITE_READONLY_CANTLOCK:
    case SQLITE_CANTOPEN:
      return true;
    default:
      return false;
  }
}
}  // namespace

bool CSQLiteDatabase::FileState::operator==(const FileState& other) const {
  return volume == other.volume && index == other.index && size == other.size && written == other.written &&
         changed == other.changed && std::memcmp(header, other.header, sizeof header) == 0;
}

bool CSQLiteDatabase::ReadFileState(const std::string& path, FileState* state) {
  FileIdentity identity;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileIdentity(path.c_str(), &identity) ||
      !::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return false;
  state->volume = identity.volume;
  state->index = identity.index;
  state->size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  state->written = FileTimeValue(data.ftLastWriteTime);
  state->changed = FileTimeValue(data.ftCreationTime);
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0, total = 0;
  while (total < sizeof state->header &&
         ::ReadFile(file, state->header + total, sizeof state->header - total, &got, nullptr) && got > 0)
    total += got;
  ::CloseHandle(file);
  return true;
}

void SetSQLiteTemporaryFolder(const std::string& folder) {
  if (sqlite3_temp_directory && folder == sqlite3_temp_directory) return;
  sqlite3_free(sqlite3_temp_directory);
  sqlite3_temp_directory = folder.empty() ? nullptr : sqlite3_mprintf("%s", folder.c_str());
}

sqlite3_stmt* CSQLiteDatabase::StatementOf(CAbstractRecordset* recordset) {
  auto* own = dynamic_cast<CSQLiteRecordset*>(recordset);
  return own ? own->m_pStatement : nullptr;
}

BOOL CSQLiteDatabase::IsInTransaction() { return m_bInTransaction; }

BOOL CSQLiteDatabase::IsConnected() { return m_pDatabase != nullptr; }

BOOL CSQLiteDatabase::IsNetworkDatabase() { return FALSE; }

BOOL CSQLiteDatabase::Connect(const char* database, const char* /*user*/, const char* /*password*/,
                              CString& error) {
  // The open connection, its transaction and its statements stay as they
  // are: closing them here could fail half-way, and opening over them would
  // lose the handle.
  if (m_pDatabase) {
    error = kAlreadyConnected;
    return FALSE;
  }
  if (!FileExists(database)) {
    error.Format("Database file \"%s\" does not exist", database ? database : "");
    return FALSE;
  }
  // File names here are the bytes the file system holds, and FileExists has
  // just found the file under these very bytes: the library gets them
  // unchanged. (Converting them would keep UTF-8 as it is and turn a folder
  // name in a legacy code page into a name that does not exist.)
  // The library may be built to take a name beginning with "file:" as a URI
  // (with its own path, mode and options); "./" keeps a relative path a plain
  // file name. An absolute path never has that form.
  std::string path(database);
  if (!IsFullPath(path)) path.insert(0, "./");
  // A file read as it is takes no lock against the shop program, which may
  // start, write its log and copy it into the file while the rows are
  // read: what the file was before any of it is noted first, so that the
  // end of the read can tell whether all it read was of that one file.
  m_openedState.reset();
  const bool immutable = m_access == SQLiteAccess::ReadOnly && WholeWithoutLog(path);
  m_bReadAsItIs = immutable;
  if (immutable) {
    FileState state;
    m_strPath = path;
    if (ReadFileState(path, &state)) m_openedState = state;
  }
  int rc = m_access == SQLiteAccess::ReadOnly
               ? sqlite3_open_v2(ReadOnlyUri(path, immutable).c_str(), &m_pDatabase,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
               : sqlite3_open(path.c_str(), &m_pDatabase);
  if (rc != SQLITE_OK) {
    sqlite3_close(m_pDatabase);
    m_pDatabase = nullptr;
    error = "Failed to open database";
    return FALSE;
  }
  sqlite3_int64 size = 0;
  int pageSize = 0;
  if (EndsInsidePage(m_pDatabase, &size, &pageSize)) {
    sqlite3_close(m_pDatabase);
    m_pDatabase = nullptr;
    error.Format("Database file \"%s\" is damaged: it ends inside a page (%lld bytes, pages of %d bytes)", database,
                 static_cast<long long>(size), pageSize);
    return FALSE;
  }
  // A sort keeps up to 16 MB in memory (the page cache's size) before it
  // goes on in files in the temporary folder (SetSQLiteTemporaryFolder): a
  // report of a few hundred thousand rows sorts without a file.
  if (m_access == SQLiteAccess::ReadOnly) sqlite3_exec(m_pDatabase, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
  if (m_access == SQLiteAccess::ReadOnly &&
      sqlite3_exec(m_pDatabase, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK &&
      NeedsRepair(sqlite3_extended_errcode(m_pDatabase))) {
    CString reason = sqlite3_errmsg(m_pDatabase);
    sqlite3_close(m_pDatabase);
    m_pDatabase = nullptr;
    error.Format("Database file \"%s\" was left unfinished by the shop program (%s): open the shop program first, "
                 "so that it completes the file",
                 database, reason.GetString());
    return FALSE;
  }
  return TRUE;
}

BOOL CSQLiteDatabase::ConfirmOneState(CString& error) {
  if (!m_pDatabase || !m_bReadAsItIs) return TRUE;
  FileState now;
  if (m_openedState && ReadFileState(m_strPath, &now) && now == *m_openedState) return TRUE;
  error.Format("Database file \"%s\" was changed by the shop program while it was read, so what was read may mix "
               "its states before and after the change; run the export again",
               m_strPath.rfind("./", 0) == 0 ? m_strPath.c_str() + 2 : m_strPath.c_str());
  return FALSE;
}

BOOL CSQLiteDatabase::Disconnect() {
  if (m_pDatabase) {
    sqlite3_close(m_pDatabase);
    m_pDatabase = nullptr;
    m_bInTransaction = FALSE;
  }
  m_openedState.reset();
  m_bReadAsItIs = false;
  return TRUE;
}

BOOL CSQLiteDatabase::ExecuteSQL(const char* sql, CString& error) {
  char* message = nullptr;
  int rc = sqlite3_exec(m_pDatabase, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    error = message ? message : "";
    sqlite3_free(message);
    return FALSE;
  }
  return TRUE;
}

BOOL CSQLiteDatabase::ExecuteWithCallback(const char* sql, CString& error, RowCallback callback, void* context) {
  CallbackRun run{callback, context, false};
  char* message = nullptr;
  int rc = sqlite3_exec(m_pDatabase, sql, callback ? CallbackTrampoline : nullptr, &run, &message);
  if (rc != SQLITE_OK) {
    error = run.stopped ? kCallbackAbort : (message ? message : "");
    sqlite3_free(message);
    return FALSE;
  }
  return TRUE;
}

BOOL CSQLiteDatabase::BeginTransaction(CString& error) {
  if (!m_pDatabase) {
    error = kNotConnected;
    return FALSE;
  }
  if (!ExecuteSQL("begin transaction;", error)) return FALSE;
  m_bInTransaction = TRUE;
  return TRUE;
}

BOOL CSQLiteDatabase::EndExplicitTransaction(const char* sql, CString& error) {
  if (!m_pDatabase) {
    error = kNotConnected;
    return FALSE;
  }
  if (!m_bInTransaction) {
    error = kNoTransaction;
    return FALSE;
  }
  if (!ExecuteSQL(sql, error)) return FALSE;
  m_bInTransaction = FALSE;
  return TRUE;
}

BOOL CSQLiteDatabase::CommitTransaction(CString& error) { return EndExplicitTransaction("commit;", error); }

BOOL CSQLiteDatabase::RollbackTransaction(CString& error) { return EndExplicitTransaction("rollback;", error); }

BOOL CSQLiteDatabase::BeginWriteTransaction(const char* /*sql*/, CString& error) {
  if (m_bInTransaction) return TRUE;
  if (!ExecuteSQL("begin transaction;", error)) return FALSE;
  m_bInTransaction = TRUE;
  return TRUE;
}

BOOL CSQLiteDatabase::OpenRecordset(const char* sql, CString& error, CAbstractRecordset** recordset) {
  auto* created = new CSQLiteRecordset();
  *recordset = created;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_pDatabase, sql, -1, &statement, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(m_pDatabase);
    sqlite3_finalize(statement);
    created->Close();
    delete created;
    *recordset = nullptr;
    return FALSE;
  }
  created->Attach(statement);
  return TRUE;
}

BOOL CSQLiteDatabase::Prepare(const char* sql, CString& error, CAbstractRecordset** recordset) {
  return OpenRecordset(sql, error, recordset);
}

BOOL CSQLiteDatabase::ExecutePrepared(CAbstractRecordset* /*recordset*/, CString& /*error*/) { return TRUE; }

BOOL CSQLiteDatabase::ResetRecordset(CAbstractRecordset* recordset, CString& error) {
  sqlite3_stmt* statement = StatementOf(recordset);
  if (!statement) {
    error = "The recordset is not open";
    return FALSE;
  }
  static_cast<CSQLiteRecordset*>(recordset)->Rewind();
  if (sqlite3_reset(statement) != SQLITE_OK) {
    error = sqlite3_errmsg(m_pDatabase);
    return FALSE;
  }
  return TRUE;
}

BOOL CSQLiteDatabase::CheckParam(CAbstractRecordset* recordset, int position, CString& error) {
  if (position == -1) {
    error = "Wrong parameter index: (-1)";
    return FALSE;
  }
  if (!StatementOf(recordset)) {
    error = kRecordsetClosed;
    return FALSE;
  }
  return TRUE;
}

BOOL CSQLiteDatabase::BindResult(int rc, CString& error) {
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(m_pDatabase);
    return FALSE;
  }
  return TRUE;
}

BOOL CSQLiteDatabase::BindInt(CAbstractRecordset* recordset, int position, int value, CString& error) {
  if (!CheckParam(recordset, position, error)) return FALSE;
  return BindResult(sqlite3_bind_int(StatementOf(recordset), position + 1, value), error);
}

BOOL CSQLiteDatabase::BindInt64(CAbstractRecordset* recordset, int position, int64_t value, CString& error) {
  if (!CheckParam(recordset, position, error)) return FALSE;
  return BindResult(sqlite3_bind_int64(StatementOf(recordset), position + 1, value), error);
}

BOOL CSQLiteDatabase::BindDouble(CAbstractRecordset* recordset, int position, double value, CString& error) {
  if (!CheckParam(recordset, position, error)) return FALSE;
  return BindResult(sqlite3_bind_double(StatementOf(recordset), position + 1, value), error);
}

BOOL CSQLiteDatabase::BindString(CAbstractRecordset* recordset, int position, const char* text, CString& error) {
  if (!CheckParam(recordset, position, error)) return FALSE;
  sqlite3_stmt* statement = StatementOf(recordset);
  int rc = text ? sqlite3_bind_text(statement, position + 1, text, -1, SQLITE_TRANSIENT)
                : sqlite3_bind_null(statement, position + 1);
  return BindResult(rc, error);
}

BOOL CSQLiteDatabase::GetParamCount(CAbstractRecordset* recordset, int* count, CString& error) {
  sqlite3_stmt* statement = StatementOf(recordset);
  if (!statement) {
    error = "The recordset is not prepared";
    return FALSE;
  }
  *count = sqlite3_bind_parameter_count(statement);
  return TRUE;
}

BOOL CSQLiteDatabase::GetParamName(CAbstractRecordset* recordset, int position, CString& name, CString& error) {
  name.Empty();
  error.Empty();
  if (!CheckParam(recordset, position, error)) return FALSE;
  const char* found = sqlite3_bind_parameter_name(StatementOf(recordset), position + 1);
  name = found ? found : "";
  if (name.GetLength() >= 2 && CString("?:@$").Find(name[0]) >= 0) name = name.Mid(1);
  return TRUE;
}

BOOL CSQLiteDatabase::GetParamIndex(CAbstractRecordset* recordset, const char* name, int* position,
                                    CString& error) {
  sqlite3_stmt* statement = StatementOf(recordset);
  if (!statement) {
    error = kRecordsetClosed;
    return FALSE;
  }
  if (!name || !*name) {
    error = "Cannot find the index of the unnamed parameter when searching by name";
    return FALSE;
  }
  char* utf8 = AnsiToUtf8(name);
  *position = sqlite3_bind_parameter_index(statement, utf8) - 1;
  delete[] utf8;
  return *position >= 0;
}

BOOL CSQLiteDatabase::ExecuteWithBlob(const char* sql, const void* data, int size, CString& error) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_pDatabase, sql, -1, &statement, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(m_pDatabase);
    sqlite3_finalize(statement);
    return FALSE;
  }
  int rc = data ? sqlite3_bind_blob(statement, 1, data, size, SQLITE_STATIC) : sqlite3_bind_null(statement, 1);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  BOOL ok = rc == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(m_pDatabase);
  sqlite3_finalize(statement);
  return ok;
}

BOOL CSQLiteDatabase::GetTableNames(CStringArray& names, CString& error) {
  return AppendFirstColumn("SELECT name FROM sqlite_master WHERE type='table'", names, error);
}

BOOL CSQLiteDatabase::GetTableFields(const char* table, CFieldInfoArray& fields, CString& error) {
  fields.RemoveAll();
  CString name(table);
  CString quoted(name);
  quoted.Replace("'", "''");
  CString sql;
  sql.Format("PRAGMA TABLE_INFO ('%s')", quoted.GetString());

  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_pDatabase, sql, -1, &statement, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(m_pDatabase);
    sqlite3_finalize(statement);
    return FALSE;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    CFieldInfo field;
    field.m_strName = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    CString type(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
    type.MakeLower();
    field.m_bNotNull = sqlite3_column_int(statement, 3);
    field.m_bPrimaryKey = sqlite3_column_int(statement, 5);
    if (type == "integer") field.m_nType = FIELD_TYPE_INTEGER;
    else if (type == "double precision" || type == "float") field.m_nType = FIELD_TYPE_FLOAT;
    else if (type.Left(4) == "char") field.m_nType = FIELD_TYPE_CHARACTER;
    else if (type == "blob") field.m_nType = FIELD_TYPE_BINARY;
    else field.m_nType = FIELD_TYPE_OTHER;
    field.m_nLength = 0;
    fields.Add(field);
  }
  sqlite3_finalize(statement);
  if (fields.IsEmpty()) {
    error.Format("Table '%s' does not have fields. Bad table name?", name.GetString());
    return FALSE;
  }
  return TRUE;
}

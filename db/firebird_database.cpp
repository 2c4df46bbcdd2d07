#include "db/firebird_database.h"

#include <ibase.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "db/database_activity.h"
#include "db/firebird_recordset.h"
#include "db/firebird_sqlda.h"
#include "support/split_text.h"
#include "support/utf8.h"

static_assert(std::is_same<isc_db_handle, unsigned int>::value, "the header keeps client handles as unsigned int");
static_assert(std::is_same<ISC_STATUS, intptr_t>::value, "the header keeps status values as intptr_t");

namespace {
const int kDialect = 1;
const int kSegmentSize = 1024;
const int kParameterBufferSize = 256;

// A call failed when it returned nonzero or left an error in its vector.
bool Failed(ISC_STATUS result, const ISC_STATUS* status) {
  return result != 0 || (status[0] == 1 && status[1] != 0);
}

const char kInternalParamError[] =
    "Внутренняя ошибка программы (FireBird): количество формальных параметров SQL-запроса больше количества "
    "фактических";

// The client library answers SIGINT and SIGTERM (from its first attachment
// on) by shutting every connection down from a thread of its own: the call
// the program is in fails as if the server had gone, and that shutdown
// races with the one at exit, which can crash the process. The program
// decides itself what a signal means (the command line ends its run at the
// next progress notice), so the client's shutdown on a signal is refused;
// the program's own handler is still called.
int RefuseShutdownOnSignal(const int reason, const int /*mask*/, void* /*arg*/) {
  const int kRefused = 1;  // anything but 0 refuses
  return reason == fb_shutrsn_signal ? kRefused : 0;
}

void RefuseClientShutdownOnSignals() {
  static const bool registered = [] {
    ISC_STATUS_ARRAY status;
    return fb_shutdown_callback(status, RefuseShutdownOnSignal, fb_shut_confirmation, nullptr) == 0;
  }();
  (void)registered;
}
}  // namespace

CFireBirdDatabase::~CFireBirdDatabase() {
  if (m_hAttachment != 0 && m_hTransaction == 0) {
    ISC_STATUS_ARRAY status;
    if (isc_detach_database(status, &m_hAttachment) == 0) m_hAttachment = 0;
  }
}

CFireBirdRecordset* CFireBirdDatabase::RecordsetOf(CAbstractRecordset* recordset, CString& error) {
  auto* own = dynamic_cast<CFireBirdRecordset*>(recordset);
  if (!own) error = "The query was not prepared or does not require any parameters";
  return own;
}

BOOL CFireBirdDatabase::IsInTransaction() { return m_hTransaction != 0; }

BOOL CFireBirdDatabase::IsConnected() { return m_hAttachment != 0; }

BOOL CFireBirdDatabase::IsNetworkDatabase() { return TRUE; }

CString CFireBirdDatabase::GetStatusText(const intptr_t* status) {
  CString text;
  // fb_interpret is the bounded form of isc_interprete, which assumes a
  // 1024-byte buffer whatever the caller gives it.
  char message[1024];
  const ISC_STATUS* cursor = status;
  while (fb_interpret(message, sizeof message, &cursor) > 0) {
    text += message;
    text += "; ";
  }
  if (text.GetLength() > 2) text = text.Left(text.GetLength() - 2);
  return text;
}

BOOL CFireBirdDatabase::BuildParameterBuffer(const char* user, const char* password, std::string& buffer,
                                             CString& error) {
  const size_t userLength = user ? std::strlen(user) : 0;
  const size_t passwordLength = password ? std::strlen(password) : 0;
  if (userLength > 255 || passwordLength > 255 || 5 + userLength + passwordLength > kParameterBufferSize) {
    error = "The user name and password are too long for a Firebird login (at most 251 bytes in UTF-8 together)";
    return FALSE;
  }
  buffer.clear();
  buffer += static_cast<char>(isc_dpb_version1);
  buffer += static_cast<char>(isc_dpb_user_name);
  buffer += static_cast<char>(userLength);
  buffer.append(user ? user : "", userLength);
  buffer += static_cast<char>(isc_dpb_password);
  buffer += static_cast<char>(passwordLength);
  buffer.append(password ? password : "", passwordLength);
  const char kCharacterSet[] = "UTF8";
  buffer += static_cast<char>(isc_dpb_lc_ctype);
  buffer += static_cast<char>(sizeof kCharacterSet - 1);
  buffer += kCharacterSet;
  // A 4-byte integer, least significant byte first.
  buffer += static_cast<char>(isc_dpb_connect_timeout);
  buffer += static_cast<char>(4);
  for (int shift = 0; shift < 32; shift += 8) buffer += static_cast<char>((kConnectTimeoutSeconds >> shift) & 0xFF);
  return TRUE;
}

BOOL CFireBirdDatabase::Connect(const char* database, const char* user, const char* password, CString& error) {
  // The attachment, its transaction and its statements stay as they are:
  // the client refuses to attach into a handle in use, and clearing it would
  // leave the attachment on the server with no one to detach it.
  if (m_hAttachment != 0) {
    error = "Already connected to the database: disconnect before connecting again";
    return FALSE;
  }
  RefuseClientShutdownOnSignals();
  char* name = AnsiToUtf8(database ? database : "");
  char* userUtf8 = AnsiToUtf8(user ? user : "");
  char* passwordUtf8 = AnsiToUtf8(password ? password : "");
  std::string buffer;
  BOOL ok = BuildParameterBuffer(userUtf8, passwordUtf8, buffer, error);
  if (ok) {
    ISC_STATUS_ARRAY status;
    const auto start = std::chrono::steady_clock::now();
    const ISC_STATUS attached =
        isc_attach_database(status, 0, name, &m_hAttachment, static_cast<short>(buffer.size()), buffer.data());
    NoteDatabaseAnswer();
    if (attached) {
      error = GetStatusText(status);
      // A server that never answers is given up after the connect timeout;
      // the client then says that the server rejected the connection, the
      // opposite of what happened.
      if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kConnectTimeoutSeconds * 1000 - 500)) {
        CString reason = error;
        error.Format("the server did not answer within %d seconds (%s)", kConnectTimeoutSeconds, reason.GetString());
      }
      m_hAttachment = 0;
      ok = FALSE;
    }
  }
  delete[] name;
  delete[] userUtf8;
  delete[] passwordUtf8;
  return ok;
}

BOOL CFireBirdDatabase::Disconnect() {
  if (m_hTransaction != 0) return FALSE;
  ISC_STATUS_ARRAY status;
  if (isc_detach_database(status, &m_hAttachment)) return FALSE;
  m_hAttachment = 0;
  return TRUE;
}

BOOL CFireBirdDatabase::StartTransaction(const char* options, int length, CString& error) {
  ISC_STATUS_ARRAY status;
  if (isc_start_transaction(status, &m_hTransaction, 1, &m_hAttachment, length, options)) {
    error = GetStatusText(status);
    m_hTransaction = 0;
    return FALSE;
  }
  return TRUE;
}

void CFireBirdDatabase::RollbackQuietly() {
  ISC_STATUS_ARRAY status;
  isc_rollback_transaction(status, &m_hTransaction);
  m_hTransaction = 0;
}

BOOL CFireBirdDatabase::BeginTransaction(CString& error) {
  if (m_hTransaction != 0) {
    error = "Transaction already started";
    return FALSE;
  }
  return StartTransaction(nullptr, 0, error);
}

BOOL CFireBirdDatabase::EndOpenTransaction(TransactionEnd end, CString& error) {
  ISC_STATUS_ARRAY status;
  ISC_STATUS result = end == TransactionEnd::Commit ? isc_commit_transaction(status, &m_hTransaction)
                                                    : isc_rollback_transaction(status, &m_hTransaction);
  // A refused end keeps the handle: the transaction is still open.
  if (result) {
    error = GetStatusText(status);
    return FALSE;
  }
  m_hTransaction = 0;
  return TRUE;
}

BOOL CFireBirdDatabase::CommitTransaction(CString& error) { return EndOpenTransaction(TransactionEnd::Commit, error); }

BOOL CFireBirdDatabase::RollbackTransaction(CString& error) {
  return EndOpenTransaction(TransactionEnd::Rollback, error);
}

BOOL CFireBirdDatabase::BeginWriteTransaction(const char* sql, CString& error) {
  if (m_hTransaction != 0) {
    error = "We already have an active database transaction";
    return FALSE;
  }
  static const char options[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
  if (!StartTransaction(options, sizeof options, error)) return FALSE;
  if (sql && !ExecuteSQL(sql, error)) {
    RollbackQuietly();
    return FALSE;
  }
  return TRUE;
}

BOOL CFireBirdDatabase::ExecuteSQL(const char* sql, CString& error) {
  CStringArray parts;
  SplitText(sql, parts, ';', '\'');

  const BOOL owned = m_hTransaction == 0;
  if (owned && !StartTransaction(nullptr, 0, error)) return FALSE;

  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    CString part = parts[i];
    part.Trim();  // blanks, tabs and line breaks
    if (part.IsEmpty()) continue;
    ISC_STATUS_ARRAY status;
    if (isc_dsql_execute_immediate(status, &m_hAttachment, &m_hTransaction, 0, part, kDialect, nullptr)) {
      error = GetStatusText(status);
      if (owned) RollbackQuietly();
      return FALSE;
    }
  }
  if (owned && !EndOpenTransaction(TransactionEnd::Commit, error)) {
    RollbackQuietly();
    return FALSE;
  }
  return TRUE;
}

BOOL CFireBirdDatabase::ExecuteWithBlob(const char* sql, const void* data, int size, CString& error) {
  if (size <= 0 || !data) {
    CString copy(sql);
    copy.Replace("?", "NULL");
    return ExecuteSQL(copy, error);
  }

  ISC_STATUS_ARRAY status;
  isc_stmt_handle statement = 0;
  if (isc_dsql_allocate_statement(status, &m_hAttachment, &statement)) {
    error = CString("Не удалось создать SQL statement: ") + GetStatusText(status);
    return FALSE;
  }
  auto releaseStatement = [&statement]() {
    ISC_STATUS_ARRAY dropStatus;
    isc_dsql_free_statement(dropStatus, &statement, DSQL_drop);
    statement = 0;
  };

  const BOOL owned = m_hTransaction == 0;
  if (owned) {
    CString text;
    if (!StartTransaction(nullptr, 0, text)) {
      error = CString("Не удалось начать транзакцию: ") + text;
      releaseStatement();
      return FALSE;
    }
  }
  auto rollbackOwned = [this, owned]() {
    if (owned) RollbackQuietly();
  };

  isc_blob_handle blob = 0;
  ISC_QUAD blobId{};
  if (isc_create_blob2(status, &m_hAttachment, &m_hTransaction, &blob, &blobId, 0, nullptr)) {
    error = CString("Не удалось создать BLOB в базе данных: ") + GetStatusText(status);
    rollbackOwned();
    releaseStatement();
    return FALSE;
  }
  const char* bytes = static_cast<const char*>(data);
  for (int written = 0; written < size; written += kSegmentSize) {
    const int length = size - written < kSegmentSize ? size - written : kSegmentSize;
    ISC_STATUS result = isc_put_segment(status, &blob, static_cast<unsigned short>(length), bytes + written);
    if (Failed(result, status)) {
      error = CString("Не удалось записать блок данных при записи BLOB в базу данных: ") + GetStatusText(status);
      ISC_STATUS_ARRAY closeStatus;
      isc_close_blob(closeStatus, &blob);
      rollbackOwned();
      releaseStatement();
      return FALSE;
    }
  }
  if (isc_close_blob(status, &blob)) {
    error = CString("Не удалось закрыть BLOB в базе данных: ") + GetStatusText(status);
    rollbackOwned();
    releaseStatement();
    return FALSE;
  }

  CFireBirdSqlda params;
  if (!params.Allocate(1)) {
    error = "Not enough memory to describe the query's parameters";
    rollbackOwned();
    releaseStatement();
    return FALSE;
  }
  XSQLDA* area = static_cast<XSQLDA*>(params.Get());
  if (isc_dsql_prepare(status, &m_hTransaction, &statement, 0, sql, kDialect, area) ||
      isc_dsql_describe_bind(status, &statement, SQLDA_VERSION1, area)) {
    error = GetStatusText(status);
    rollbackOwned();
    releaseStatement();
    return FALSE;
  }
  if (params.Count() != 1) {
    error = kInternalParamError;
    releaseStatement();
    rollbackOwned();
    return FALSE;
  }
  short notNull = 0;
  params.LendBlobId(&blobId, &notNull);
  if (isc_dsql_execute_immediate(status, &m_hAttachment, &m_hTransaction, 0, sql, kDialect, area)) {
    error = GetStatusText(status);
    releaseStatement();
    rollbackOwned();
    return FALSE;
  }
  if (owned && !EndOpenTransaction(TransactionEnd::Commit, error)) {
    releaseStatement();
    RollbackQuietly();
    return FALSE;
  }
  releaseStatement();
  return TRUE;
}

BOOL CFireBirdDatabase::Prepare(const char* sql, CString& error, CAbstractRecordset** recordset) {
  auto* created = new CFireBirdRecordset(this);
  if (!created->PrepareStatement(sql, error)) {
    created->Close();
    delete created;
    return FALSE;
  }
  *recordset = created;
  return TRUE;
}

BOOL CFireBirdDatabase::ExecutePrepared(CAbstractRecordset* recordset, CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  return own && own->Execute(error);
}

BOOL CFireBirdDatabase::ResetRecordset(CAbstractRecordset* recordset, CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  return own && own->Reset(error);
}

BOOL CFireBirdDatabase::OpenRecordset(const char* sql, CString& error, CAbstractRecordset** recordset) {
  CAbstractRecordset* created = nullptr;
  if (!Prepare(sql, error, &created)) return FALSE;
  if (!ExecutePrepared(created, error)) {
    created->Close();
    delete created;
    *recordset = nullptr;
    return FALSE;
  }
  *recordset = created;
  return TRUE;
}

BOOL CFireBirdDatabase::GetParamCount(CAbstractRecordset* recordset, int* count, CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  if (!own) return FALSE;
  *count = own->ParamCount();
  return TRUE;
}

BOOL CFireBirdDatabase::GetParamName(CAbstractRecordset* recordset, int position, CString& name, CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  return own && own->ParamName(position, name, error);
}

BOOL CFireBirdDatabase::GetParamIndex(CAbstractRecordset* recordset, const char* name, int* position,
                                      CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  return own && own->ParamIndex(name, position, error);
}

BOOL CFireBirdDatabase::BindInt(CAbstractRecordset* recordset, int position, int value, CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  return own && own->BindInt(position, value, error);
}

BOOL CFireBirdDatabase::BindInt64(CAbstractRecordset* recordset, int position, int64_t value, CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  return own && own->BindInt64(position, value, error);
}

BOOL CFireBirdDatabase::BindDouble(CAbstractRecordset* recordset, int position, double value, CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  return own && own->BindDouble(position, value, error);
}

BOOL CFireBirdDatabase::BindString(CAbstractRecordset* recordset, int position, const char* text,
                                   CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  return own && own->BindString(position, text, error);
}

BOOL CFireBirdDatabase::ExecuteWithCallback(const char* sql, CString& error, RowCallback callback,
                                            void* context) {
  CAbstractRecordset* recordset = nullptr;
  if (!OpenRecordset(sql, error, &recordset)) return FALSE;

  int columns = 0;
  char** names = nullptr;
  BOOL stopped = FALSE;
  while (!stopped && recordset->Fetch()) {
    if (!names) {
      columns = recordset->GetColumnCount();
      names = new char*[columns > 0 ? columns : 1];
      for (int i = 0; i < columns; ++i) names[i] = strdup(recordset->GetColumnName(i));
    }
    char** values = new char*[columns > 0 ? columns : 1];
    for (int i = 0; i < columns; ++i) values[i] = strdup(recordset->GetString(i));
    if (callback && callback(context, columns, values, names) != 0) stopped = TRUE;
    for (int i = 0; i < columns; ++i) std::free(values[i]);
    delete[] values;
  }
  // Rows cut short by a failed fetch are not the whole result.
  BOOL ok = !stopped && !recordset->GetFetchError(error);

  if (names) {
    for (int i = 0; i < columns; ++i) std::free(names[i]);
    delete[] names;
  }
  recordset->Close();
  delete recordset;
  return ok;
}

BOOL CFireBirdDatabase::GetTableNames(CStringArray& names, CString& error) {
  return AppendFirstColumn(
      "select RDB$RELATION_NAME from RDB$RELATIONS where (RDB$SYSTEM_FLAG = 0) AND (RDB$RELATION_TYPE = 0)", names,
      error);
}

BOOL CFireBirdDatabase::GetTableFields(const char* table, CFieldInfoArray& fields, CString& error) {
  fields.RemoveAll();
  CString name(table);
  // Written into the text as a quoted string: every quote doubled, so the
  // name can never change the statement.
  CString quoted(name);
  quoted.Replace("'", "''");
  CString sql;
  sql.Format(
      "select rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, "
      "case when rf.RDB$NULL_FLAG is not null and rf.RDB$NULL_FLAG <> 0 then 1 else 0 end, "
      "(select count(*) from RDB$RELATION_CONSTRAINTS rc join RDB$INDEX_SEGMENTS s "
      "on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
      "where rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and lower(rc.RDB$RELATION_NAME) = lower('%s') "
      "and s.RDB$FIELD_NAME = rf.RDB$FIELD_NAME), "
      "f.RDB$FIELD_LENGTH "
      "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
      "where lower(rf.RDB$RELATION_NAME) = lower('%s') "
      "and (rf.RDB$SYSTEM_FLAG is null or rf.RDB$SYSTEM_FLAG = 0) "
      "order by rf.RDB$FIELD_POSITION",
      quoted.GetString(), quoted.GetString());

  CAbstractRecordset* recordset = nullptr;
  if (!OpenRecordset(sql, error, &recordset)) return FALSE;
  while (recordset->Fetch()) {
    CFieldInfo field;
    field.m_strName = recordset->GetString(0);
    field.m_bPrimaryKey = recordset->GetInt(3) > 0 ? 1 : 0;
    field.m_bNotNull = recordset->GetInt(2);
    switch (recordset->GetInt(1)) {
      case 7: case 8: case 9: case 16:  // SMALLINT, INTEGER, QUAD, BIGINT
        field.m_nType = FIELD_TYPE_INTEGER;
        break;
      case 10: case 27:  // FLOAT, DOUBLE PRECISION
        field.m_nType = FIELD_TYPE_FLOAT;
        break;
      case 14: case 37: case 40:  // CHAR, VARCHAR, CSTRING
        field.m_nType = FIELD_TYPE_CHARACTER;
        field.m_nLength = recordset->GetInt(4);
        break;
      case 45: case 261:  // BLOB id, BLOB
        field.m_nType = FIELD_TYPE_CHARACTER;
        break;
      default:  // DATE, TIME, TIMESTAMP, ...
        field.m_nType = FIELD_TYPE_OTHER;
        break;
    }
    fields.Add(field);
  }
  BOOL failed = recordset->GetFetchError(error);
  recordset->Close();
  delete recordset;
  if (failed) {
    fields.RemoveAll();
    return FALSE;
  }
  if (fields.IsEmpty()) {
    error.Format("Table '%s' does not have fields. Bad table name?", name.GetString());
    return FALSE;
  }
  return TRUE;
}

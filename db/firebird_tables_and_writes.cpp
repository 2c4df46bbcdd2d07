// The tables and their fields, and the write tools: scripts of several
// statements and a statement with a BLOB parameter.
#include "db/firebird_database.h"

#include <ibase.h>

#include "db/firebird_client.h"
#include "db/firebird_recordset.h"
#include "db/firebird_sqlda.h"
#include "support/split_text.h"

namespace {
// The length of one segment is passed to the client as an unsigned short, so this value must stay
// at or below 65535.
const int kSegmentSize = 1024;

// A call failed when it returned nonzero or left an error in its vector.
bool Failed(ISC_STATUS result, const ISC_STATUS* status) {
  // In a status vector a leading 1 announces an error code in the next element, and 1 followed by
  // 0 means success, so both elements are tested.
  return result != 0 || (status[0] == 1 && status[1] != 0);
}

const char kInternalParamError[] =
    "Внутренняя ошибка программы (FireBird): количество формальных параметров SQL-запроса больше количества "
    "фактических";
}  // namespace

// Runs the pieces in order within one transaction. If the caller already has one open, the pieces
// join it and neither commit nor rollback happens here: after a failure the earlier pieces stay
// pending for the caller to decide on. Otherwise the script is all or nothing.
BOOL CFireBirdDatabase::ExecuteSQL(const char* sql, CString& error) {
  std::lock_guard<std::recursive_mutex> calls(m_clientCalls);
  CStringArray parts;
  SplitText(sql, parts, ';', '\'');

  // Must be read before StartTransaction, because afterwards an open handle no longer tells whose
  // transaction it is.
  const BOOL owned = m_hTransaction == 0;
  if (owned && !StartTransaction(nullptr, 0, error)) return FALSE;

  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    CString part = parts[i];
    part.Trim();  // blanks, tabs and line breaks
    // Skips blank pieces, such as one holding only a line break between two semicolons, which the
    // server would reject as an empty statement.
    if (part.IsEmpty()) continue;
    ISC_STATUS_ARRAY status;
    if (FirebirdCalls().isc_dsql_execute_immediate(status, &m_hAttachment, &m_hTransaction, 0, part, kDialect, nullptr)) {
      error = GetStatusText(status);
      if (owned) RollbackQuietly();
      return FALSE;
    }
  }
  // The commit can fail as well; the transaction is then rolled back so that it does not stay open
  // and get taken for the caller's by the next call.
  if (owned && !EndOpenTransaction(TransactionEnd::Commit, error)) {
    RollbackQuietly();
    return FALSE;
  }
  return TRUE;
}

// The BLOB is written first, and then the statement stores its id. Both must happen in the same
// transaction, so one is opened here when the caller has none. Each exit after that point has to
// release the statement handle and, if the transaction is owned, end it.
BOOL CFireBirdDatabase::ExecuteWithBlob(const char* sql, const void* data, int size, CString& error) {
  std::lock_guard<std::recursive_mutex> calls(m_clientCalls);
  if (size <= 0 || !data) {
    // Without data no BLOB is created: "insert into t values (?)" runs as "insert into t values
    // (NULL)". ExecuteSQL locks the same mutex again, which works because it is recursive.
    CString copy(sql);
    copy.Replace("?", "NULL");
    return ExecuteSQL(copy, error);
  }

  ISC_STATUS_ARRAY status;
  isc_stmt_handle statement = 0;
  if (FirebirdCalls().isc_dsql_allocate_statement(status, &m_hAttachment, &statement)) {
    error = CString("Не удалось создать SQL statement: ") + GetStatusText(status);
    return FALSE;
  }
  // Uses a status vector of its own, so releasing the handle does not overwrite the one of the
  // call that failed.
  auto releaseStatement = [&statement]() {
    ISC_STATUS_ARRAY dropStatus;
    FirebirdCalls().isc_dsql_free_statement(dropStatus, &statement, DSQL_drop);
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
  // A transaction of the caller's is left open with its earlier work, even when this call fails.
  auto rollbackOwned = [this, owned]() {
    if (owned) RollbackQuietly();
  };

  isc_blob_handle blob = 0;
  ISC_QUAD blobId{};
  if (FirebirdCalls().isc_create_blob2(status, &m_hAttachment, &m_hTransaction, &blob, &blobId, 0, nullptr)) {
    error = CString("Не удалось создать BLOB в базе данных: ") + GetStatusText(status);
    rollbackOwned();
    releaseStatement();
    return FALSE;
  }
  const char* bytes = static_cast<const char*>(data);
  // With 2500 bytes the segments are 1024, 1024 and 452 long; the last one takes whatever remains.
  for (int written = 0; written < size; written += kSegmentSize) {
    const int length = size - written < kSegmentSize ? size - written : kSegmentSize;
    ISC_STATUS result = FirebirdCalls().isc_put_segment(status, &blob, static_cast<unsigned short>(length), bytes + written);
    if (Failed(result, status)) {
      error = CString("Не удалось записать блок данных при записи BLOB в базу данных: ") + GetStatusText(status);
      // The BLOB handle is still open at this point and is closed before the transaction it
      // belongs to is rolled back.
      ISC_STATUS_ARRAY closeStatus;
      FirebirdCalls().isc_close_blob(closeStatus, &blob);
      rollbackOwned();
      releaseStatement();
      return FALSE;
    }
  }
  if (FirebirdCalls().isc_close_blob(status, &blob)) {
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
  // This handle serves only to describe the statement. Prepare fills the area with the result
  // columns, then describe_bind overwrites it with the input parameters, which are what the count
  // below needs.
  if (FirebirdCalls().isc_dsql_prepare(status, &m_hTransaction, &statement, 0, sql, kDialect, area) ||
      FirebirdCalls().isc_dsql_describe_bind(status, &statement, SQLDA_VERSION1, area)) {
    error = GetStatusText(status);
    rollbackOwned();
    releaseStatement();
    return FALSE;
  }
  // The area has room for one variable, but sqld reports the number the statement really has, so
  // two or more placeholders are noticed here as well as none.
  if (params.Count() != 1) {
    error = kInternalParamError;
    releaseStatement();
    rollbackOwned();
    return FALSE;
  }
  // An indicator of 0 marks the value as present; LendBlobId sets a nullable type, so the
  // indicator is consulted. It and blobId are locals declared before the execution and must
  // outlive it, as the area only points at them.
  short notNull = 0;
  params.LendBlobId(&blobId, &notNull);
  // Runs the SQL text anew, with the area as its input parameters, instead of executing the
  // prepared handle.
  if (FirebirdCalls().isc_dsql_execute_immediate(status, &m_hAttachment, &m_hTransaction, 0, sql, kDialect, area)) {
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

// The filters keep out system relations and views.
BOOL CFireBirdDatabase::GetTableNames(CStringArray& names, CString& error) {
  return AppendFirstColumn(
      "select RDB$RELATION_NAME from RDB$RELATIONS where (RDB$SYSTEM_FLAG = 0) AND (RDB$RELATION_TYPE = 0)", names,
      error);
}

// The array is emptied first and again after a failed fetch, so a caller never sees a partial
// field list.
BOOL CFireBirdDatabase::GetTableFields(const char* table, CFieldInfoArray& fields, CString& error) {
  fields.RemoveAll();
  CString name(table);
  // Written into the text as a quoted string: every quote doubled, so the
  // name can never change the statement.
  CString quoted(name);
  // A name like O'Neil becomes O''Neil. The undoubled name is kept for the error message.
  quoted.Replace("'", "''");
  CString sql;
  // Columns are read below by position: 0 name, 1 type code, 2 not-null flag, 3 number of primary
  // key entries, 4 length. Changing their order means changing those reads too. Both name
  // comparisons ignore case.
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
        // Only these types get a length; BLOBs count as character fields but have none set.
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
  // Fetch also ends the loop on an error, so the two endings are told apart here, before the
  // recordset is deleted.
  BOOL failed = recordset->GetFetchError(error);
  recordset->Close();
  delete recordset;
  if (failed) {
    fields.RemoveAll();
    return FALSE;
  }
  // A query on an unknown table succeeds with no rows, so an empty list is reported as an error.
  if (fields.IsEmpty()) {
    error.Format("Table '%s' does not have fields. Bad table name?", name.GetString());
    return FALSE;
  }
  return TRUE;
}

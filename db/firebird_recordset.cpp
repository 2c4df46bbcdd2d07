#include "db/firebird_recordset.h"

#include <ibase.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/database_activity.h"
#include "db/firebird_blob.h"
#include "db/firebird_client.h"
#include "db/firebird_database.h"
#include "db/firebird_sqlda.h"
#include "db/firebird_values.h"
#include "platform/win32/codepage.h"
#include "support/utf8.h"

namespace {
const char kNoMemoryForColumns[] = "Not enough memory to describe the query's result columns";
const char kNoMemoryForParams[] = "Not enough memory to describe the query's parameters";

XSQLDA* Area(CFireBirdSqlda& area) { return static_cast<XSQLDA*>(area.Get()); }

XSQLVAR& VarOf(CFireBirdSqlda& area, int index) { return *static_cast<XSQLVAR*>(area.Var(index)); }

// The bind operations' message when a parameter gets no buffer.
BOOL NoMemoryForParam(int position, CString& error) {
  error.Format("Not enough memory for parameter %d of the query", position);
  return FALSE;
}

CString NameOf(const ISC_SCHAR* name, ISC_SHORT length) {
  int bytes = length < 0 ? 0 : (length > 32 ? 32 : length);
  return CString(name, static_cast<int>(strnlen(name, static_cast<size_t>(bytes))));
}

// Folds the case of Latin and Cyrillic letters, the alphabets of the names
// a shop database holds.
char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  return c;
}

std::u16string FoldedWide(const char* text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return std::u16string();
  std::vector<WCHAR> wide(static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  std::u16string folded;
  for (int i = 0; i + 1 < length; ++i) folded += FoldCase(wide[static_cast<size_t>(i)]);
  return folded;
}

// Comparison ignoring case letter by letter, also for multi-byte letters.
bool SameNameIgnoringCase(const char* a, const char* b) { return FoldedWide(a) == FoldedWide(b); }

}  // namespace

CFireBirdRecordset::CFireBirdRecordset(CFireBirdDatabase* database) : m_pDatabase(database) {}

CFireBirdRecordset::~CFireBirdRecordset() { Close(); }

// ---- statement life cycle (called by the database) ----

BOOL CFireBirdRecordset::PrepareStatement(const char* sql, CString& error) {
  std::lock_guard<std::recursive_mutex> calls(m_pDatabase->m_clientCalls);
  ISC_STATUS_ARRAY status;
  if (FirebirdCalls().isc_dsql_allocate_statement(status, &m_pDatabase->m_hAttachment, &m_hStatement)) {
    error = m_pDatabase->GetStatusText(status);
    m_hStatement = 0;
    return FALSE;
  }
  if (m_pDatabase->m_hTransaction == 0) {
    if (!m_pDatabase->StartTransaction(nullptr, 0, error)) return FALSE;
  } else {
    m_bOwnsTransaction = FALSE;
  }

  if (!m_resultArea.Allocate(1)) {
    error = kNoMemoryForColumns;
    return FALSE;
  }
  const ISC_STATUS prepared =
      FirebirdCalls().isc_dsql_prepare(status, &m_pDatabase->m_hTransaction, &m_hStatement, 0, sql, CFireBirdDatabase::kDialect, Area(m_resultArea));
  NoteDatabaseAnswer();
  if (prepared) {
    error = m_pDatabase->GetStatusText(status);
    return FALSE;
  }
  if (m_resultArea.Count() > m_resultArea.Room()) {
    if (!m_resultArea.Allocate(m_resultArea.Count())) {
      error = kNoMemoryForColumns;
      return FALSE;
    }
    if (FirebirdCalls().isc_dsql_describe(status, &m_hStatement, SQLDA_VERSION1, Area(m_resultArea))) {
      error = m_pDatabase->GetStatusText(status);
      return FALSE;
    }
  }
  for (int i = 0; i < m_resultArea.Count(); ++i) {
    if (!m_resultArea.FurnishColumn(i)) {
      error.Format("Not enough memory for result column %d of the query", i);
      return FALSE;
    }
  }

  if (!m_paramArea.Allocate(1)) {
    error = kNoMemoryForParams;
    return FALSE;
  }
  if (FirebirdCalls().isc_dsql_describe_bind(status, &m_hStatement, SQLDA_VERSION1, Area(m_paramArea))) {
    error = m_pDatabase->GetStatusText(status);
    return FALSE;
  }
  const int params = m_paramArea.Count();
  if (params != 1) {
    m_paramArea.Free();
    if (params > 1) {
      if (!m_paramArea.Allocate(params)) {
        error = kNoMemoryForParams;
        return FALSE;
      }
      if (FirebirdCalls().isc_dsql_describe_bind(status, &m_hStatement, SQLDA_VERSION1, Area(m_paramArea))) {
        error = m_pDatabase->GetStatusText(status);
        return FALSE;
      }
    }
  }
  for (int i = 0; i < ParamCount(); ++i) {
    if (!m_paramArea.FurnishParam(i)) return NoMemoryForParam(i, error);
  }
  return TRUE;
}

BOOL CFireBirdRecordset::Execute(CString& error) {
  StopReadingAhead();
  std::lock_guard<std::recursive_mutex> calls(m_pDatabase->m_clientCalls);
  for (int i = 0; i < ParamCount(); ++i) {
    if (!VarOf(m_paramArea, i).sqldata) {
      error.Format("No value has been bound to parameter %d", i);
      return FALSE;
    }
  }
  ISC_STATUS_ARRAY status;
  const ISC_STATUS executed =
      FirebirdCalls().isc_dsql_execute(status, &m_pDatabase->m_hTransaction, &m_hStatement, SQLDA_VERSION1, Area(m_paramArea));
  NoteDatabaseAnswer();
  if (executed) {
    error = m_pDatabase->GetStatusText(status);
    return FALSE;
  }
  m_bExecuted = TRUE;
  m_bRowCurrent = FALSE;
  m_bAfterLast = FALSE;
  m_bFetchFailed = FALSE;
  m_strFetchError.Empty();
  m_nFetched = 0;
  m_bReadAheadTried = FALSE;
  return TRUE;
}

BOOL CFireBirdRecordset::Reset(CString& error) {
  StopReadingAhead();
  if (!m_bExecuted) return TRUE;
  std::lock_guard<std::recursive_mutex> calls(m_pDatabase->m_clientCalls);
  // Only a statement with result columns has a cursor to close: closing
  // none (a prepared INSERT run again) is refused by the server.
  ISC_STATUS_ARRAY status;
  if (m_resultArea.Count() > 0 && FirebirdCalls().isc_dsql_free_statement(status, &m_hStatement, DSQL_close)) {
    error = m_pDatabase->GetStatusText(status);
    return FALSE;
  }
  m_bExecuted = FALSE;
  m_bRowCurrent = FALSE;
  return TRUE;
}

BOOL CFireBirdRecordset::Fetch() {
  m_bRowCurrent = FALSE;
  if (!IsOpen() || m_bAfterLast) return FALSE;
  // A statement without result columns (an INSERT, DDL) opens no cursor: it
  // has no rows, and asking the server for one would be called an error.
  if (m_resultArea.Count() == 0) {
    m_bAfterLast = TRUE;
    return FALSE;
  }
  if (m_nFetched == 1 && !m_bReadAheadTried) {
    m_bReadAheadTried = TRUE;
    CFireBirdDatabase* database = m_pDatabase;
    m_readAhead = CFireBirdReadAhead::Start(m_hStatement, m_resultArea, &database->m_clientCalls,
                                            [database](const intptr_t* status) {
                                              return database->GetStatusText(status);
                                            });
  }
  if (m_readAhead) {
    CString error;
    switch (m_readAhead->Take(m_resultArea, error)) {
      case CFireBirdReadAhead::Next::Row:
        m_bRowCurrent = TRUE;
        return TRUE;
      case CFireBirdReadAhead::Next::Failed:
        m_bFetchFailed = TRUE;
        m_strFetchError = error;
        break;
      case CFireBirdReadAhead::Next::End:
        break;
    }
    m_bAfterLast = TRUE;
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> calls(m_pDatabase->m_clientCalls);
  ISC_STATUS_ARRAY status;
  ISC_STATUS result = FirebirdCalls().isc_dsql_fetch(status, &m_hStatement, SQLDA_VERSION1, Area(m_resultArea));
  NoteDatabaseAnswer();
  if (result == 0) {
    if (m_nFetched < 2) ++m_nFetched;
    m_bRowCurrent = TRUE;
    return TRUE;
  }
  m_bAfterLast = TRUE;
  if (result != 100) {
    m_bFetchFailed = TRUE;
    m_strFetchError = m_pDatabase->GetStatusText(status);
  }
  return FALSE;
}

void CFireBirdRecordset::StopReadingAhead() { m_readAhead.reset(); }

BOOL CFireBirdRecordset::GetFetchError(CString& error) {
  if (!m_bFetchFailed) return FALSE;
  error = m_strFetchError;
  return TRUE;
}

void CFireBirdRecordset::Close() {
  // Before the lock, never under it: the read-ahead's destructor waits for
  // its fetch, which waits for the lock.
  StopReadingAhead();
  std::lock_guard<std::recursive_mutex> calls(m_pDatabase->m_clientCalls);
  BOOL hadStatement = FALSE;
  if (m_hStatement != 0) {
    ISC_STATUS_ARRAY status;
    FirebirdCalls().isc_dsql_free_statement(status, &m_hStatement, DSQL_drop);
    m_hStatement = 0;
    hadStatement = TRUE;
  }
  m_resultArea.Free();
  m_paramArea.Free();
  // Trap: the recordset that started the connection's transaction commits
  // it here, and the commit closes every cursor of that transaction,
  // another recordset's too. That recordset's next fetch (or its
  // read-ahead thread's, after the rows it already holds) fails with the
  // server's reason, which its Fetch ends on and GetFetchError gives. The
  // export run closes the sales report's linkage statement, which started
  // the transaction, before the main result set: by then that result
  // set's rows are read, or no longer wanted after a failure, and its
  // read-ahead ends on the failed fetch.
  if (m_bOwnsTransaction && hadStatement) {
    CString ignored;
    m_pDatabase->CommitTransaction(ignored);
  }
  m_bOwnsTransaction = TRUE;
  m_bExecuted = FALSE;
  m_bRowCurrent = FALSE;
  m_bAfterLast = FALSE;
}

BOOL CFireBirdRecordset::IsOpen() { return m_hStatement != 0 && m_bExecuted; }

// ---- parameters ----

int CFireBirdRecordset::ParamCount() { return m_paramArea.Count(); }

BOOL CFireBirdRecordset::CheckParam(int position, CString& error) {
  if (!m_paramArea.IsAllocated()) {
    error = "The query was not prepared or does not require any parameters";
    return FALSE;
  }
  if (position < 0 || position >= ParamCount()) {
    error.Format("Parameter index must be between 0 and %d", ParamCount() - 1);
    return FALSE;
  }
  return TRUE;
}

BOOL CFireBirdRecordset::ParamName(int position, CString& name, CString& error) {
  if (position < 0 || position >= ParamCount()) {
    error = "Not found";
    return FALSE;
  }
  const XSQLVAR& var = VarOf(m_paramArea, position);
  name = NameOf(var.sqlname, var.sqlname_length);
  return TRUE;
}

BOOL CFireBirdRecordset::ParamIndex(const char* name, int* position, CString& error) {
  if (!name || !*name) {
    error = "Cannot find the index of the unnamed parameter when searching by name";
    return FALSE;
  }
  for (int i = 0; i < ParamCount(); ++i) {
    const XSQLVAR& var = VarOf(m_paramArea, i);
    if (SameNameIgnoringCase(name, NameOf(var.sqlname, var.sqlname_length))) {
      *position = i;
      return TRUE;
    }
  }
  error = "Not found";
  return FALSE;
}

BOOL CFireBirdRecordset::BindInt(int position, int value, CString& error) {
  if (!CheckParam(position, error)) return FALSE;
  XSQLVAR& var = VarOf(m_paramArea, position);
  // Any other type would be written past its buffer (a SMALLINT), be
  // misread (a double) or be read with the declared scale (2 as 0.02 in a
  // NUMERIC(9,2)): give it an INTEGER of its own.
  if ((BaseType(var) != SQL_LONG || var.sqlscale != 0 || !var.sqldata) &&
      !m_paramArea.ReplaceParamBuffer(position, SQL_LONG, 4))
    return NoMemoryForParam(position, error);
  const int32_t stored = value;
  std::memcpy(var.sqldata, &stored, sizeof stored);
  return TRUE;
}

BOOL CFireBirdRecordset::BindInt64(int position, int64_t value, CString& error) {
  if (!CheckParam(position, error)) return FALSE;
  XSQLVAR& var = VarOf(m_paramArea, position);
  const bool fits32 = value >= INT32_MIN && value <= INT32_MAX;
  // A 4-byte parameter cannot hold it: refused here rather than cut.
  if (!fits32 && var.sqlscale == 0 && (BaseType(var) == SQL_LONG || BaseType(var) == SQL_SHORT)) {
    error.Format("The value %lld does not fit parameter %d of the query, a 32-bit integer",
                 static_cast<long long>(value), position);
    return FALSE;
  }
  if (fits32 && BaseType(var) != SQL_INT64) return BindInt(position, static_cast<int>(value), error);
  // All 64 bits into an 8-byte integer of scale 0; the server converts the
  // value to the parameter's declared type, or refuses it with an overflow.
  if ((BaseType(var) != SQL_INT64 || var.sqlscale != 0 || !var.sqldata) &&
      !m_paramArea.ReplaceParamBuffer(position, SQL_INT64, 8))
    return NoMemoryForParam(position, error);
  std::memcpy(var.sqldata, &value, sizeof value);
  return TRUE;
}

BOOL CFireBirdRecordset::BindDouble(int position, double value, CString& error) {
  if (!CheckParam(position, error)) return FALSE;
  XSQLVAR& var = VarOf(m_paramArea, position);
  if ((BaseType(var) != SQL_DOUBLE || !var.sqldata) && !m_paramArea.ReplaceParamBuffer(position, SQL_DOUBLE, 8))
    return NoMemoryForParam(position, error);
  std::memcpy(var.sqldata, &value, sizeof value);
  return TRUE;
}

BOOL CFireBirdRecordset::BindString(int position, const char* text, CString& error) {
  if (!CheckParam(position, error)) return FALSE;
  int size = 0;
  // No text at all binds NULL (the indicator says so; the byte is unused).
  char* utf8 = AnsiToUtf8(text ? text : "", &size);
  // The terminating zero byte is not sent: it would become part of the value.
  const int length = size - 1;
  if (length > SHRT_MAX) {
    delete[] utf8;
    error.Format("The text for parameter %d is too long (%d bytes, at most %d)", position, length, SHRT_MAX);
    return FALSE;
  }
  const bool replaced = m_paramArea.ReplaceWithText(position, utf8, size, text == nullptr);
  delete[] utf8;
  if (!replaced) return NoMemoryForParam(position, error);
  return TRUE;
}

// ---- columns and values ----

void* CFireBirdRecordset::ColumnAt(int column) {
  if (!IsOpen() || !m_resultArea.IsAllocated()) return nullptr;
  if (column < 0 || column >= m_resultArea.Count()) return nullptr;
  return m_resultArea.Var(column);
}

void* CFireBirdRecordset::ColumnNamed(const char* columnName) {
  if (!columnName || !IsOpen() || !m_resultArea.IsAllocated()) return nullptr;
  for (int i = 0; i < m_resultArea.Count(); ++i) {
    XSQLVAR& var = VarOf(m_resultArea, i);
    if (NameOf(var.sqlname, var.sqlname_length).CompareNoCase(columnName) == 0 ||
        NameOf(var.aliasname, var.aliasname_length).CompareNoCase(columnName) == 0)
      return &var;
  }
  return nullptr;
}

namespace {
// The value of a fetched column, or null for a NULL value: the client leaves
// the buffer of a NULL value as the previous row left it.
const XSQLVAR* Value(void* descriptor, BOOL rowCurrent) {
  const XSQLVAR* var = static_cast<const XSQLVAR*>(descriptor);
  if (!var || !rowCurrent) return nullptr;
  if (var->sqlind && *var->sqlind == -1) return nullptr;
  return var;
}
}  // namespace

void* CFireBirdRecordset::ValueAt(int column) {
  return const_cast<XSQLVAR*>(Value(ColumnAt(column), m_bRowCurrent));
}

BOOL CFireBirdRecordset::ReadBlob(void* descriptor, char** data, int* size) {
  if (size) *size = 0;
  const XSQLVAR* var = Value(descriptor, m_bRowCurrent);
  // Only a BLOB column holds a BLOB id in its 8-byte buffer.
  if (!var || BaseType(*var) != SQL_BLOB || !data) return FALSE;
  ISC_QUAD id;
  std::memcpy(&id, var->sqldata, sizeof id);
  std::lock_guard<std::recursive_mutex> calls(m_pDatabase->m_clientCalls);
  int read = 0;
  BOOL ok = ReadFirebirdBlob(&m_pDatabase->m_hAttachment, &m_pDatabase->m_hTransaction, id, data, &read);
  if (size) *size = read;
  return ok;
}

BOOL CFireBirdRecordset::GetBlob(int column, char** data, int* size) { return ReadBlob(ColumnAt(column), data, size); }

BOOL CFireBirdRecordset::GetBlob(const char* columnName, char** data, int* size) {
  return ReadBlob(ColumnNamed(columnName), data, size);
}

BOOL CFireBirdRecordset::IsNull(int column) {
  const XSQLVAR* var = static_cast<const XSQLVAR*>(ColumnAt(column));
  if (!m_bRowCurrent || !var) return TRUE;
  // A NULL value of a typed column is told by its indicator, as the value
  // getters tell it; a bare NULL in the select list has the NULL type.
  return var->sqltype == SQL_NULL || !Value(const_cast<XSQLVAR*>(var), m_bRowCurrent);
}

CString CFireBirdRecordset::GetString(int column) {
  const XSQLVAR* var = static_cast<const XSQLVAR*>(ValueAt(column));
  if (!var || BaseType(*var) != SQL_BLOB) return FirebirdValueText(var);
  // A BLOB reads as its content up to its first zero byte; one that cannot
  // be read, or is empty, as empty text.
  CString text;
  char* data = nullptr;
  int size = 0;
  if (GetBlob(column, &data, &size) && data) text = CString(data);
  std::free(data);
  return text;
}

CString CFireBirdRecordset::GetString(const char* columnName) {
  XSQLVAR* var = static_cast<XSQLVAR*>(ColumnNamed(columnName));
  if (!var) return CString();
  return GetString(static_cast<int>(var - &VarOf(m_resultArea, 0)));
}

int CFireBirdRecordset::GetInt(int column) { return ReadInt(ValueAt(column)); }

int CFireBirdRecordset::GetInt(const char* columnName) {
  return ReadInt(const_cast<XSQLVAR*>(Value(ColumnNamed(columnName), m_bRowCurrent)));
}

int CFireBirdRecordset::ReadInt(void* descriptor) {
  const XSQLVAR* var = static_cast<const XSQLVAR*>(descriptor);
  int value = 0;
  if (FirebirdValueInt(var, &value)) return value;
  // Cut to 32 bits it would be another number: the rows end here, with the
  // reason, as on a fetch the server refuses.
  if (!m_bFetchFailed) {
    m_bFetchFailed = TRUE;
    m_strFetchError.Format("The value %s of column %s does not fit a 32-bit integer",
                           FirebirdValueText(var).GetString(),
                           NameOf(var->aliasname, var->aliasname_length).GetString());
  }
  m_bAfterLast = TRUE;
  return 0;
}

int64_t CFireBirdRecordset::GetInt64(int column) { return FirebirdValueInt64(static_cast<XSQLVAR*>(ValueAt(column))); }

int64_t CFireBirdRecordset::GetInt64(const char* columnName) {
  return FirebirdValueInt64(Value(ColumnNamed(columnName), m_bRowCurrent));
}

double CFireBirdRecordset::GetDouble(int column) { return FirebirdValueDouble(static_cast<XSQLVAR*>(ValueAt(column))); }

double CFireBirdRecordset::GetDouble(const char* columnName) {
  return FirebirdValueDouble(Value(ColumnNamed(columnName), m_bRowCurrent));
}

short CFireBirdRecordset::GetColumnSqlType(int column) {
  const XSQLVAR* var = static_cast<const XSQLVAR*>(ColumnAt(column));
  return var ? var->sqltype : 0;
}

BOOL CFireBirdRecordset::IsInteger(int column) {
  const short type = GetColumnSqlType(column);
  return type == SQL_SHORT || type == SQL_LONG || type == SQL_LONG + 1;
}

BOOL CFireBirdRecordset::IsFloat(int column) {
  const short type = GetColumnSqlType(column);
  return type == SQL_DOUBLE + 1 || type == SQL_FLOAT + 1 || type == SQL_FLOAT || type == SQL_DOUBLE ||
         type == SQL_D_FLOAT;
}

BOOL CFireBirdRecordset::IsText(int column) {
  const short type = GetColumnSqlType(column);
  return type == SQL_TEXT || type == SQL_BLOB + 1 || type == SQL_TEXT + 1;
}

int CFireBirdRecordset::GetColumnCount() { return IsOpen() ? m_resultArea.Count() : 0; }

CString CFireBirdRecordset::GetColumnName(int column) {
  const XSQLVAR* var = static_cast<const XSQLVAR*>(ColumnAt(column));
  return var ? NameOf(var->aliasname, var->aliasname_length) : CString();
}

int CFireBirdRecordset::GetColumnIndex(const char* columnName) {
  if (!columnName || !IsOpen()) return -1;
  for (int column = 0; column < GetColumnCount(); ++column) {
    if (GetColumnName(column).CompareNoCase(columnName) == 0) return column;
  }
  return -1;
}

/*
 * Walks a query's rows through one owned statement and a three-state cursor. Fetch steps the
 * statement and moves the cursor; the value getters and type tests pass through HasValue, so off a
 * row they give a neutral result. Lookups by name resolve to an index first, and an unknown name
 * becomes -1, which HasValue rejects. Fetch returns FALSE at the end and on an error alike, so
 * GetFetchError must be asked afterwards, before Close clears it.
 */
#include "db/sqlite_recordset.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

// Must run before the connection closes: sqlite3_close refuses while a statement is not finalized.
CSQLiteRecordset::~CSQLiteRecordset() { Close(); }

void CSQLiteRecordset::Attach(sqlite3_stmt* statement) {
  Close();
  m_pStatement = statement;
  Rewind();
}

// Changes this object's state only; ResetRecordset pairs it with sqlite3_reset, which rewinds the
// statement itself.
void CSQLiteRecordset::Rewind() {
  m_cursor = Cursor::BeforeFirst;
  m_bFetchFailed = FALSE;
  m_strFetchError.Empty();
}

bool CSQLiteRecordset::HasValue(int column) {
  // The library leaves a column read undefined without a current row or with an index out of
  // range; of 3 columns, 0 to 2 pass.
  return m_pStatement && m_cursor == Cursor::OnRow && column >= 0 && column < sqlite3_column_count(m_pStatement);
}

BOOL CSQLiteRecordset::Fetch() {
  if (!m_pStatement || m_cursor == Cursor::AfterLast) return FALSE;
  int rc = sqlite3_step(m_pStatement);
  if (rc == SQLITE_ROW) {
    m_cursor = Cursor::OnRow;
    return TRUE;
  }
  m_cursor = Cursor::AfterLast;
  if (rc != SQLITE_DONE) {
    m_bFetchFailed = TRUE;
    // Copied at once, since the next call on the connection may replace the message.
    m_strFetchError = sqlite3_errmsg(sqlite3_db_handle(m_pStatement));
  }
  return FALSE;
}

BOOL CSQLiteRecordset::GetFetchError(CString& error) {
  if (!m_bFetchFailed) return FALSE;
  error = m_strFetchError;
  return TRUE;
}

void CSQLiteRecordset::Close() {
  if (m_pStatement) {
    sqlite3_finalize(m_pStatement);
    m_pStatement = nullptr;
  }
  Rewind();
}

BOOL CSQLiteRecordset::IsOpen() { return m_pStatement != nullptr; }

BOOL CSQLiteRecordset::GetBlob(int column, char** data, int* size) {
  if (size) *size = 0;
  if (!HasValue(column)) return FALSE;
  const void* blob = sqlite3_column_blob(m_pStatement, column);
  int length = sqlite3_column_bytes(m_pStatement, column);
  if (size) *size = length;
  // NULL and a zero-length blob both end here, with *data untouched.
  if (length <= 0 || !blob) return FALSE;
  // The library's bytes last only until the next step or finalize, so the caller gets a malloc
  // copy to free.
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
  if (!copy) return FALSE;
  std::memcpy(copy, blob, static_cast<size_t>(length));
  *data = copy;
  return TRUE;
}

BOOL CSQLiteRecordset::GetBlob(const char* columnName, char** data, int* size) {
  return GetBlob(GetColumnIndex(columnName), data, size);
}

BOOL CSQLiteRecordset::IsNull(int column) {
  return !HasValue(column) || sqlite3_column_type(m_pStatement, column) == SQLITE_NULL;
}

CString CSQLiteRecordset::GetString(int column) {
  if (!HasValue(column)) return CString();
  const unsigned char* text = sqlite3_column_text(m_pStatement, column);
  return CString(reinterpret_cast<const char*>(text));
}

CString CSQLiteRecordset::GetString(const char* columnName) { return GetString(GetColumnIndex(columnName)); }

// Keeps the low 32 bits of a larger value: 4294967297 reads as 1.
int CSQLiteRecordset::GetInt(int column) { return HasValue(column) ? sqlite3_column_int(m_pStatement, column) : 0; }

int CSQLiteRecordset::GetInt(const char* columnName) { return GetInt(GetColumnIndex(columnName)); }

int64_t CSQLiteRecordset::GetInt64(int column) {
  return HasValue(column) ? sqlite3_column_int64(m_pStatement, column) : 0;
}

int64_t CSQLiteRecordset::GetInt64(const char* columnName) { return GetInt64(GetColumnIndex(columnName)); }

double CSQLiteRecordset::GetDouble(int column) {
  return HasValue(column) ? sqlite3_column_double(m_pStatement, column) : 0.0;
}

double CSQLiteRecordset::GetDouble(const char* columnName) { return GetDouble(GetColumnIndex(columnName)); }

BOOL CSQLiteRecordset::IsInteger(int column) {
  return HasValue(column) && sqlite3_column_type(m_pStatement, column) == SQLITE_INTEGER;
}

BOOL CSQLiteRecordset::IsFloat(int column) {
  return HasValue(column) && sqlite3_column_type(m_pStatement, column) == SQLITE_FLOAT;
}

// Blobs count as text here.
BOOL CSQLiteRecordset::IsText(int column) {
  if (!HasValue(column)) return FALSE;
  int type = sqlite3_column_type(m_pStatement, column);
  return type == SQLITE_TEXT || type == SQLITE_BLOB;
}

int CSQLiteRecordset::GetColumnCount() { return m_pStatement ? sqlite3_column_count(m_pStatement) : 0; }

CString CSQLiteRecordset::GetColumnName(int column) {
  if (!m_pStatement || column < 0 || column >= sqlite3_column_count(m_pStatement)) return CString();
  return CString(sqlite3_column_name(m_pStatement, column));
}

// Ignores case, and the first match wins: with columns "id" and "ID", either name gives 0.
int CSQLiteRecordset::GetColumnIndex(const char* columnName) {
  if (!columnName) return -1;
  for (int column = 0; column < GetColumnCount(); ++column) {
    if (GetColumnName(column).CompareNoCase(columnName) == 0) return column;
  }
  return -1;
}

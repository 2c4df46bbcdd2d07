// Statements: preparing, running and binding the recordsets of the
// connection, and running a query row by row.
#include "db/firebird_database.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "db/firebird_recordset.h"

namespace {
// Runs one of our recordset's operations, or answers FALSE when the pointer
// was none of ours (RecordsetOf has said why).
template <typename Operation, typename... Args>
BOOL Forward(CFireBirdRecordset* own, Operation operation, Args&&... args) {
  // The null test comes first, so a foreign recordset never reaches the member call. Arguments
  // travel as references, which lets the operation write its text into the caller's own CString.
  return own && (own->*operation)(std::forward<Args>(args)...);
}
}  // namespace

// A null recordset and one of another class both come out as null, since dynamic_cast gives null
// for each. The error is written only then; a successful lookup leaves its text alone.
CFireBirdRecordset* CFireBirdDatabase::RecordsetOf(CAbstractRecordset* recordset, CString& error) {
  auto* own = dynamic_cast<CFireBirdRecordset*>(recordset);
  if (!own) error = "The query was not prepared or does not require any parameters";
  return own;
}


// On success the caller owns the recordset and must Close and delete it. After a failed prepare
// *recordset keeps its former value, so the result must be tested before the pointer is used.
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
  return Forward(RecordsetOf(recordset, error), &CFireBirdRecordset::Execute, error);
}

BOOL CFireBirdDatabase::ResetRecordset(CAbstractRecordset* recordset, CString& error) {
  return Forward(RecordsetOf(recordset, error), &CFireBirdRecordset::Reset, error);
}

// Leaves no step for binding between preparing and executing; a statement with parameters goes
// through Prepare, the Bind methods and ExecutePrepared instead.
BOOL CFireBirdDatabase::OpenRecordset(const char* sql, CString& error, CAbstractRecordset** recordset) {
  CAbstractRecordset* created = nullptr;
  if (!Prepare(sql, error, &created)) return FALSE;
  if (!ExecutePrepared(created, error)) {
    // Ownership has not passed to the caller yet, so the prepared recordset has to be disposed of
    // here.
    created->Close();
    delete created;
    *recordset = nullptr;
    return FALSE;
  }
  *recordset = created;
  return TRUE;
}

// Does not use Forward because the result is a number: a count of 0 would come out as FALSE there.
// On failure *count is left untouched.
BOOL CFireBirdDatabase::GetParamCount(CAbstractRecordset* recordset, int* count, CString& error) {
  CFireBirdRecordset* own = RecordsetOf(recordset, error);
  if (!own) return FALSE;
  *count = own->ParamCount();
  return TRUE;
}

BOOL CFireBirdDatabase::GetParamName(CAbstractRecordset* recordset, int position, CString& name, CString& error) {
  return Forward(RecordsetOf(recordset, error), &CFireBirdRecordset::ParamName, position, name, error);
}

BOOL CFireBirdDatabase::GetParamIndex(CAbstractRecordset* recordset, const char* name, int* position,
                                      CString& error) {
  return Forward(RecordsetOf(recordset, error), &CFireBirdRecordset::ParamIndex, name, position, error);
}

// As in the other Bind methods, the position is handed on as given, with no range check at this
// level.
BOOL CFireBirdDatabase::BindInt(CAbstractRecordset* recordset, int position, int value, CString& error) {
  return Forward(RecordsetOf(recordset, error), &CFireBirdRecordset::BindInt, position, value, error);
}

BOOL CFireBirdDatabase::BindInt64(CAbstractRecordset* recordset, int position, int64_t value, CString& error) {
  return Forward(RecordsetOf(recordset, error), &CFireBirdRecordset::BindInt64, position, value, error);
}

BOOL CFireBirdDatabase::BindDouble(CAbstractRecordset* recordset, int position, double value, CString& error) {
  return Forward(RecordsetOf(recordset, error), &CFireBirdRecordset::BindDouble, position, value, error);
}

BOOL CFireBirdDatabase::BindString(CAbstractRecordset* recordset, int position, const char* text,
                                   CString& error) {
  return Forward(RecordsetOf(recordset, error), &CFireBirdRecordset::BindString, position, text, error);
}

// The callback may be null, in which case the rows are still fetched to the end.
BOOL CFireBirdDatabase::ExecuteWithCallback(const char* sql, CString& error, RowCallback callback,
                                            void* context) {
  CAbstractRecordset* recordset = nullptr;
  if (!OpenRecordset(sql, error, &recordset)) return FALSE;

  int columns = 0;
  char** names = nullptr;
  BOOL stopped = FALSE;
  while (!stopped && recordset->Fetch()) {
    // The names are copied once, at the first row, and shared by all callback calls. A result
    // without rows never gets here, so the callback is not called and learns no column names.
    if (!names) {
      columns = recordset->GetColumnCount();
      names = new char*[columns > 0 ? columns : 1];
      for (int i = 0; i < columns; ++i) names[i] = strdup(recordset->GetColumnName(i));
    }
    char** values = new char*[columns > 0 ? columns : 1];
    // The copies live only until the callback returns; it must duplicate any value it wants to
    // keep.
    for (int i = 0; i < columns; ++i) values[i] = strdup(recordset->GetString(i));
    // A nonzero answer ends the loop after this row's copies are freed, and makes the whole call
    // return FALSE. GetFetchError is then not asked, so it adds no text to the error.
    if (callback && callback(context, columns, values, names) != 0) stopped = TRUE;
    for (int i = 0; i < columns; ++i) std::free(values[i]);
    delete[] values;
  }
  // Rows cut short by a failed fetch are not the whole result.
  BOOL ok = !stopped && !recordset->GetFetchError(error);

  // The strings come from strdup and need free, while the arrays come from new[] and need
  // delete[].
  if (names) {
    for (int i = 0; i < columns; ++i) std::free(names[i]);
    delete[] names;
  }
  recordset->Close();
  delete recordset;
  return ok;
}

/*
 * Default operations built on the virtual ones, so each kind of database can inherit them. Both
 * row readers loop until Fetch gives false, then ask GetFetchError, since the loop alone cannot
 * tell the end of the rows from a read error. They own the recordset and delete it on success and
 * failure alike.
 */
#include "db/abstract_database.h"

#include "platform/win32/files.h"
#include "support/file_helpers.h"

BOOL CAbstractDatabase::EndTransaction(BOOL commit, CString& error) {
  return commit ? CommitTransaction(error) : RollbackTransaction(error);
}

// Rows read before an error stay in the list, so a caller that gets FALSE may hold a partial
// result.
BOOL CAbstractDatabase::AppendFirstColumn(const char* sql, CStringArray& list, CString& error) {
  CAbstractRecordset* recordset = nullptr;
  if (!OpenRecordset(sql, error, &recordset)) return FALSE;
  while (recordset->Fetch()) list.Add(recordset->GetString(0));
  BOOL ok = !recordset->GetFetchError(error);
  recordset->Close();
  delete recordset;
  return ok;
}

BOOL CAbstractDatabase::ExportQueryToFile(const char* sql, CString& error, const char* fileName,
                                          const char* separator) {
  CAbstractRecordset* recordset = nullptr;
  if (!OpenRecordset(sql, error, &recordset)) return FALSE;

  // Lines are appended below, so an earlier file must go first. A query that fails to open returns
  // before this and leaves that file alone.
  DeleteFileA(fileName);

  BOOL ok = TRUE;
  while (recordset->Fetch()) {
    CString line;
    for (int column = 0; column < recordset->GetColumnCount(); ++column) {
      CString value = recordset->GetString(column);
      // Doubled quotes and spelled-out line breaks keep a row on one line: a"b is written as
      // "a""b".
      value.Replace("\"", "\"\"");
      value.Replace("\r", "\\r");
      value.Replace("\n", "\\n");
      if (column > 0) line += separator;
      line += "\"";
      line += value;
      line += "\"";
    }
    if (!AppendTextToFile(fileName, line)) {
      error = CString("Failed to write test string to the file: \"") + fileName + "\"";
      ok = FALSE;
      break;
    }
  }
  // Rows that ended on a read error are not the whole result either.
  if (ok && recordset->GetFetchError(error)) ok = FALSE;
  // A short file would pass for the whole result: take it away.
  if (!ok) DeleteFileA(fileName);

  recordset->Close();
  delete recordset;
  return ok;
}

// CCurrencyCodes: the shop's currency codes by currency id, read once per
// run, so that a report shows a document's currency code without the
// currencies table joined to each of its rows.
//
// An id is looked up as the join compared it, by its number: an INTEGER
// currency id finds a NUMERIC currency of the same value. A NULL id, a
// text, or an id that no currency has shows an empty code, as the outer
// join gave NULL. Where two currencies share an id (a table without a
// key), the first one read gives the code.
#pragma once

#include <optional>
#include <unordered_map>

#include "db/abstract_database.h"

class CCurrencyCodes {
 public:
  CCurrencyCodes() = default;
  ~CCurrencyCodes() { Release(); }
  CCurrencyCodes(const CCurrencyCodes&) = delete;
  CCurrencyCodes& operator=(const CCurrencyCodes&) = delete;

  // Prepares `sql`, whose columns are the id and the code; FALSE with the
  // database's message.
  BOOL Prepare(CAbstractDatabase& database, const char* sql, CString& error);
  // Runs it and reads every row; FALSE with the database's message when it
  // cannot be run or read whole (then no code is known).
  BOOL Read(CString& error);
  // Closes and frees the statement; the codes read stay.
  void Release();

  // The code of the currency id in the column of the current row.
  CString CodeOf(CAbstractRecordset& row, int column) const;

 private:
  static std::optional<double> IdOf(CAbstractRecordset& row, int column);
  CAbstractDatabase* m_pDatabase = nullptr;
  CAbstractRecordset* m_pStatement = nullptr;
  std::unordered_map<double, CString> m_codes;
};

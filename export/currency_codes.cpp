/*
 * Loads id and code rows into a map once, so that CodeOf answers from memory without a query. Read
 * uses the statement and database that a successful Prepare stored, so it must follow one. Release
 * may come before the lookups.
 */
#include "export/currency_codes.h"

std::optional<double> CCurrencyCodes::IdOf(CAbstractRecordset& row, int column) {
  // Map keys and looked-up ids both pass through here, so 5 and 5.0 meet as one double.
  if (row.IsNull(column) || row.IsText(column)) return std::nullopt;
  return row.GetDouble(column);
}

BOOL CCurrencyCodes::Prepare(CAbstractDatabase& database, const char* sql, CString& error) {
  Release();
  m_codes.clear();
  if (!database.Prepare(sql, error, &m_pStatement)) {
    // Keeps Release from closing and deleting whatever a failed call left here.
    m_pStatement = nullptr;
    return FALSE;
  }
  m_pDatabase = &database;
  return TRUE;
}

BOOL CCurrencyCodes::Read(CString& error) {
  m_codes.clear();
  if (!m_pDatabase->ResetRecordset(m_pStatement, error) || !m_pDatabase->ExecutePrepared(m_pStatement, error))
    return FALSE;
  CAbstractRecordset& currencies = *m_pStatement;
  while (currencies.Fetch()) {
    std::optional<double> id = IdOf(currencies, 0);
    if (id) m_codes.emplace(*id, currencies.GetString(1));
  }
  // The loop also ends on a read error, so a partly filled map is dropped here.
  if (currencies.GetFetchError(error)) {
    m_codes.clear();
    return FALSE;
  }
  return TRUE;
}

void CCurrencyCodes::Release() {
  if (m_pStatement) {
    m_pStatement->Close();
    delete m_pStatement;
    m_pStatement = nullptr;
  }
  m_pDatabase = nullptr;
}

CString CCurrencyCodes::CodeOf(CAbstractRecordset& row, int column) const {
  std::optional<double> id = IdOf(row, column);
  if (!id) return CString();
  auto known = m_codes.find(*id);
  return known == m_codes.end() ? CString() : known->second;
}

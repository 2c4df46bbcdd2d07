#include "export/row_values.h"

#include <cinttypes>
#include <cmath>

#include "support/classic_numbers.h"

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number and nothing else: an optional sign, digits with an
// optional point (at least one digit), an optional exponent. No blanks, no
// comma, no "inf" or "nan", no hexadecimal.
bool IsWhollyANumber(const char* text) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (IsDigit(*p)) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, digits = true;
  }
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    while (IsDigit(*p)) ++p;
  }
  return *p == '\0';
}

BOOL ReadFigure(CAbstractRecordset& row, int column, const char* what, double* value, CString& error) {
  if (row.IsNull(column) || !row.IsText(column)) {
    *value = row.GetDouble(column);
    return TRUE;
  }
  CString text = row.GetString(column);
  if (!IsWhollyANumber(text)) {
    error.Format("%s '%s' в базе данных не является числом", what, text.GetString());
    return FALSE;
  }
  // The point is the decimal mark whatever the locale. Past the range of a
  // double it is an infinity, which the sheet refuses as no figure.
  *value = LeadingNumber(text);
  return TRUE;
}

}  // namespace

BOOL ReadAmount(CAbstractRecordset& row, int column, double* value, CString& error) {
  return ReadFigure(row, column, "сумма", value, error);
}

BOOL ReadAmount(CAbstractRecordset& row, const char* columnName, double* value, CString& error) {
  return ReadFigure(row, row.GetColumnIndex(columnName), "сумма", value, error);
}

BOOL ReadQuantity(CAbstractRecordset& row, int column, double* value, CString& error) {
  return ReadFigure(row, column, "количество", value, error);
}

BOOL ReadQuantity(CAbstractRecordset& row, const char* columnName, double* value, CString& error) {
  return ReadQuantity(row, row.GetColumnIndex(columnName), value, error);
}

std::optional<int64_t> ReadDate(CAbstractRecordset& row, int column) {
  if (row.IsNull(column)) return std::nullopt;
  return row.GetInt64(column);
}

std::optional<int64_t> ReadDate(CAbstractRecordset& row, const char* columnName) {
  return ReadDate(row, row.GetColumnIndex(columnName));
}

CString ReadIdText(CAbstractRecordset& row, int column) {
  if (row.IsNull(column) || !row.IsFloat(column)) return row.GetString(column);
  const double value = row.GetDouble(column);
  // Every whole number up to 2^53 is held exactly.
  if (std::trunc(value) != value || std::fabs(value) > 9007199254740992.0) return row.GetString(column);
  CString text;
  text.Format("%" PRId64, static_cast<int64_t>(value));
  return text;
}

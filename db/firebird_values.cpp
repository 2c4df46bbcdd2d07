#include "db/firebird_values.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

int64_t TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

double FloatValue(const XSQLVAR& var) {
  if (var.sqllen == sizeof(double)) {
    double value;
    std::memcpy(&value, var.sqldata, sizeof value);
    return value;
  }
  float value;
  std::memcpy(&value, var.sqldata, sizeof value);
  return value;
}

template <typename T>
T Read(const XSQLVAR& var) {
  T value;
  std::memcpy(&value, var.sqldata, sizeof value);
  return value;
}

bool IsFloatType(int type) { return type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_D_FLOAT; }

long long LeadingInteger(const char* text) { return std::strtoll(text, nullptr, 10); }

// Numbers are written and read in the C locale whatever the process's
// LC_NUMERIC: a comma of the Russian locale would reach the workbook, and a
// point in a text would end its number.

// "%f" of the C locale: six decimals behind a point.
CString SixDecimals(double value) {
  char text[400];  // the longest double has 309 digits before the point
  std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  if (written.ec != std::errc()) return CString();
  return CString(text, static_cast<int>(written.ptr - text));
}

// strtod of the C locale: blanks, a sign, digits with a point, an exponent.
double LeadingNumber(const char* text) {
  // The C locale is built in: newlocale hands it out without allocating.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}
}  // namespace

CString FirebirdValueText(const XSQLVAR* var) {
  if (!var) return CString();
  CString text;
  switch (var->sqltype) {
    case SQL_TEXT:
    case SQL_TEXT + 1:
      text = CString(var->sqldata);
      text.TrimRight();
      return text;
    case SQL_DOUBLE:
    case SQL_DOUBLE + 1:
    case SQL_FLOAT:
    case SQL_FLOAT + 1:
    case SQL_D_FLOAT:
      return SixDecimals(FloatValue(*var));
    case SQL_LONG:
      text.Format("%d", Read<int32_t>(*var));
      return text;
    case SQL_SHORT:
    case SQL_SHORT + 1:
      text.Format("%d", Read<int16_t>(*var));
      return text;
    default:  // INT64, BLOB, dates and times, arrays, NULL
      return text;
  }
}

int64_t FirebirdValueInt64(const XSQLVAR* var) {
  if (!var) return 0;
  switch (var->sqltype) {
    case SQL_TEXT:
    case SQL_TEXT + 1:
      return LeadingInteger(var->sqldata);
    case SQL_DOUBLE:
    case SQL_DOUBLE + 1:
    case SQL_FLOAT:
    case SQL_FLOAT + 1:
    case SQL_D_FLOAT:
      return TruncateToInt64(FloatValue(*var));
    case SQL_LONG:
      return Read<int32_t>(*var);
    case SQL_SHORT:
    case SQL_SHORT + 1:
      return Read<int16_t>(*var);
    case SQL_INT64:
    case SQL_INT64 + 1:
      return Read<int64_t>(*var);
    default:
      return 0;
  }
}

int FirebirdValueInt(const XSQLVAR* var) {
  if (var && IsFloatType(BaseType(*var))) return TruncateToInt(FloatValue(*var));
  // Text and INT64 give their low 32 bits, as a C conversion does.
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(FirebirdValueInt64(var))));
}

double FirebirdValueDouble(const XSQLVAR* var) {
  if (!var) return 0.0;
  switch (var->sqltype) {
    case SQL_TEXT:
    case SQL_TEXT + 1:
      return LeadingNumber(var->sqldata);
    case SQL_DOUBLE:
    case SQL_DOUBLE + 1:
    case SQL_FLOAT:
    case SQL_FLOAT + 1:
    case SQL_D_FLOAT:
      return FloatValue(*var);
    case SQL_LONG:
      return Read<int32_t>(*var);
    case SQL_SHORT:
    case SQL_SHORT + 1:
      return Read<int16_t>(*var);
    default:  // INT64 reads as 0.0, dates and times too
      return 0.0;
  }
}

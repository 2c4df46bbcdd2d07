#include "db/firebird_values.h"

#include <climits>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/classic_numbers.h"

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

// A single-precision value (FLOAT) as the shop wrote it: the double
// nearest to the shortest decimal that reads back as the same float. 2.675
// kept as a float is 2.6749999523..., which widened to a double would
// round to 2.67 where the shop shows 2.675 and rounds to 2.68.
double SinglePrecisionValue(float value) {
  if (!std::isfinite(value)) return value;
  char text[64];
  const std::to_chars_result shortest = std::to_chars(text, text + sizeof text, value);
  double result = value;
  if (shortest.ec == std::errc()) std::from_chars(text, shortest.ptr, result);
  return result;
}

double FloatValue(const XSQLVAR& var) {
  if (var.sqllen == sizeof(double)) {
    double value;
    std::memcpy(&value, var.sqldata, sizeof value);
    return value;
  }
  float value;
  std::memcpy(&value, var.sqldata, sizeof value);
  return SinglePrecisionValue(value);
}

template <typename T>
T Read(const XSQLVAR& var) {
  T value;
  std::memcpy(&value, var.sqldata, sizeof value);
  return value;
}

bool IsFloatType(int type) { return type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_D_FLOAT; }

bool IsIntegerType(int type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }

// The stored integer of SMALLINT, INTEGER and BIGINT, sign-extended.
int64_t StoredInteger(const XSQLVAR& var) {
  switch (BaseType(var)) {
    case SQL_SHORT: return Read<int16_t>(var);
    case SQL_LONG: return Read<int32_t>(var);
    default: return Read<int64_t>(var);
  }
}

// The decimals of a NUMERIC or DECIMAL kept as an integer: minus its scale.
int Decimals(const XSQLVAR& var) { return var.sqlscale < 0 ? -var.sqlscale : 0; }

// The stored integer as decimal text with `decimals` digits behind the
// point: 1234 with 2 gives "12.34", -5 with 2 gives "-0.05".
CString ScaledText(int64_t stored, int decimals) {
  // The magnitude as unsigned, so that the most negative value has one too.
  uint64_t magnitude = stored < 0 ? 0 - static_cast<uint64_t>(stored) : static_cast<uint64_t>(stored);
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count <= decimals && count < static_cast<int>(sizeof digits)) digits[count++] = '0';
  char text[32];
  int length = 0;
  if (stored < 0) text[length++] = '-';
  for (int i = count - 1; i >= 0; --i) {
    text[length++] = digits[i];
    if (i == decimals && i > 0) text[length++] = '.';
  }
  return CString(text, length);
}

// The scaled value truncated toward zero.
int64_t ScaledInteger(int64_t stored, int decimals) {
  if (decimals > 18) return 0;  // ten to the 19th does not fit: every value is below 1
  int64_t divisor = 1;
  for (int i = 0; i < decimals; ++i) divisor *= 10;
  return stored / divisor;
}

long long LeadingInteger(const char* text) { return std::strtoll(text, nullptr, 10); }

// Numbers are written and read in the classic locale's form whatever the
// process's LC_NUMERIC: a comma of the Russian locale would reach the
// workbook, and a point in a text would end its number.

// "%f": six decimals behind a point.
CString SixDecimals(double value) {
  const std::string text = FixedNumberText(value, 6);
  return CString(text.data(), static_cast<int>(text.size()));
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
    default:
      if (IsIntegerType(BaseType(*var))) return ScaledText(StoredInteger(*var), Decimals(*var));
      return text;  // BLOB, dates and times, arrays, NULL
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
    default:
      if (IsIntegerType(BaseType(*var))) return ScaledInteger(StoredInteger(*var), Decimals(*var));
      return 0;
  }
}

bool FirebirdValueInt(const XSQLVAR* var, int* value) {
  *value = 0;
  if (!var) return true;
  const int type = BaseType(*var);
  if (IsFloatType(type)) {
    *value = TruncateToInt(FloatValue(*var));
    return true;
  }
  const int64_t whole = FirebirdValueInt64(var);
  if (IsIntegerType(type) && (whole < INT32_MIN || whole > INT32_MAX)) return false;
  // A text gives the low 32 bits of its leading integer, as a C conversion does.
  *value = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
  return true;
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
    default:
      if (!IsIntegerType(BaseType(*var))) return 0.0;  // dates and times
      // Through the decimal text: the nearest double to the scaled value,
      // which a division by a power of ten does not always give.
      if (Decimals(*var) == 0) return static_cast<double>(StoredInteger(*var));
      return LeadingNumber(ScaledText(StoredInteger(*var), Decimals(*var)));
  }
}

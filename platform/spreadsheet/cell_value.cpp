#include "platform/spreadsheet/cell_value.h"

#include <charconv>

#include "platform/win32/calendar.h"

namespace spreadsheet {

namespace {

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool ParseNumber(const char16_t* s, size_t n, CellValue* value) {
  // Longest text that can qualify: minus, 15 significant digits, point and
  // up to kMaxCellDecimals decimals, with leading zeros in the fraction.
  const size_t kMaxLength = 1 + 1 + 1 + kMaxCellDecimals + 15;
  if (n == 0 || n > kMaxLength) return false;
  size_t i = 0;
  if (s[0] == u'-') ++i;
  size_t intStart = i;
  while (i < n && IsDigit(s[i])) ++i;
  size_t intDigits = i - intStart;
  if (intDigits == 0) return false;
  if (intDigits > 1 && s[intStart] == u'0') return false;  // leading zero
  int decimals = 0;
  if (i < n) {
    if (s[i] != u'.') return false;
    ++i;
    size_t fracStart = i;
    while (i < n && IsDigit(s[i])) ++i;
    if (i != n || i == fracStart) return false;
    decimals = static_cast<int>(i - fracStart);
    if (decimals > kMaxCellDecimals) return false;
  }
  // Significant digits run from the first nonzero digit to the last digit;
  // zeros that end the decimals only say how the number is shown
  // (2.250000000000000 holds the value 2.25 exactly).
  size_t last = n;
  if (decimals > 0)
    while (s[last - 1] == u'0') --last;
  int significant = 0;
  bool started = false;
  for (size_t k = intStart; k < last; ++k) {
    if (!IsDigit(s[k])) continue;
    if (s[k] != u'0') started = true;
    if (started) ++significant;
  }
  if (significant > 15) return false;

  char ascii[kMaxLength + 1];
  for (size_t k = 0; k < n; ++k) ascii[k] = static_cast<char>(s[k]);
  double number = 0;
  // from_chars reads the C format whatever the process locale says.
  auto parsed = std::from_chars(ascii, ascii + n, number);
  if (parsed.ec != std::errc() || parsed.ptr != ascii + n) return false;
  value->kind = CellValueKind::Number;
  value->number = number == 0 ? 0.0 : number;  // no negative zero in the file
  value->decimals = decimals;
  return true;
}

bool ParseDate(const char16_t* s, size_t n, CellValue* value) {
  if (n != 10 || s[2] != u'.' || s[5] != u'.') return false;
  static const int kDigitAt[8] = {0, 1, 3, 4, 6, 7, 8, 9};
  for (int k : kDigitAt)
    if (!IsDigit(s[k])) return false;
  auto digit = [&](int k) { return static_cast<int>(s[k] - u'0'); };
  int day = digit(0) * 10 + digit(1);
  int month = digit(3) * 10 + digit(4);
  int year = digit(6) * 1000 + digit(7) * 100 + digit(8) * 10 + digit(9);
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  value->kind = CellValueKind::Date;
  value->year = year;
  value->month = month;
  value->day = day;
  return true;
}

}  // namespace

CellValue ClassifyCellText(const char16_t* text, size_t length) {
  CellValue value;
  if (!text || length == 0) return value;
  if (!ParseNumber(text, length, &value)) ParseDate(text, length, &value);
  return value;
}

uint32_t DateSerial(int year, int month, int day) {
  long serial = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 31);
  if (serial >= 60) ++serial;
  return static_cast<uint32_t>(serial);
}

}  // namespace spreadsheet

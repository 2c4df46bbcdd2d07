#include "support/classic_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const int kMostDecimals = 4;
const long double kScales[kMostDecimals + 1] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};
const double kDoubleScales[kMostDecimals + 1] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
// Below this every whole number is a double.
const long double kExactLimit = 9007199254740992.0L;  // 2^53

}  // namespace

// A double is m * 2^e with m below 2^53, and 10^d is 5^d * 2^d with 5^4 =
// 625 below 2^10: the product fits the 64-bit mantissa of a long double
// (x87 extended precision, as on x86-64 Linux) and is the exact value
// scaled. Rounding it to a whole number under the default rounding mode
// (to nearest, ties to even: this program never changes the mode) rounds
// the exact binary value as printf does, so the digits are printf's.
bool ShortFixedText(int decimals, double value, FixedText& fixed) {
  if (decimals < 0 || decimals > kMostDecimals || !std::isfinite(value)) return false;
  const long double scaled = std::fabs(static_cast<long double>(value)) * kScales[decimals];
  if (!(scaled < kExactLimit)) return false;
  const uint64_t whole = static_cast<uint64_t>(std::nearbyint(scaled));

  // printf writes the minus of every negative number, -0.0 and those that
  // round to zero included ("-0.00").
  char* out = fixed.text;
  if (std::signbit(value)) *out++ = '-';
  char digits[20];
  int count = 0;
  uint64_t rest = whole;
  // At least one digit before the point, and `decimals` after it.
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 || count <= decimals);
  for (int i = count - 1; i >= 0; --i) {
    if (i == decimals - 1) *out++ = '.';
    *out++ = digits[i];
  }
  *out = '\0';
  fixed.length = static_cast<int>(out - fixed.text);
  // The whole number and the scale are both exact doubles, so the one
  // rounding of the division gives the nearest double to the decimal text,
  // which is what strtod reads.
  const double shown = static_cast<double>(whole) / kDoubleScales[decimals];
  fixed.shown = std::signbit(value) ? -shown : shown;
  return true;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether a number that from_chars found out of range lies above the range
// (its first significant digit stands at a power of ten or two above 0)
// or below it: strtod gives HUGE_VAL for the one and a zero for the other.
bool AboveTheRange(const char* p, const char* end, bool hex) {
  const auto digit = hex ? IsHexDigit : IsDigit;
  long long position = 0;  // of the first significant digit, from the point
  bool seen = false;
  for (; p < end && digit(*p); ++p) {
    if (*p != '0') seen = true;
    if (seen) ++position;
  }
  if (p < end && *p == '.') {
    for (++p; p < end && digit(*p); ++p) {
      if (seen) continue;
      if (*p != '0') seen = true;
      else --position;
    }
  }
  long long exponent = 0;
  if (p < end && (*p == (hex ? 'p' : 'e') || *p == (hex ? 'P' : 'E'))) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    for (; p < end && IsDigit(*p); ++p)
      if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
    if (negative) exponent = -exponent;
  }
  return (hex ? position * 4 : position) + exponent > 0;
}

}  // namespace

std::string FixedNumberText(double value, int decimals, double* shown) {
  if (decimals < 0) decimals = 0;
  FixedText fixed;
  if (ShortFixedText(decimals, value, fixed)) {
    if (shown) *shown = fixed.shown;
    return std::string(fixed.text, static_cast<size_t>(fixed.length));
  }
  // The longest double has 309 digits before the point.
  std::vector<char> text(static_cast<size_t>(decimals) + 320);
  const std::to_chars_result written =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
  std::string result(text.data(), written.ec == std::errc() ? static_cast<size_t>(written.ptr - text.data()) : 0);
  if (shown) *shown = LeadingNumber(result.c_str());
  return result;
}

std::string ScientificNumberText(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  std::vector<char> text(static_cast<size_t>(decimals) + 16);
  const std::to_chars_result written =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific, decimals);
  return std::string(text.data(), written.ec == std::errc() ? static_cast<size_t>(written.ptr - text.data()) : 0);
}

double LeadingNumber(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  // from_chars takes no sign of its own but reads a minus: a second sign
  // is no number, as for strtod.
  if (*p == '-' || *p == '+') return 0;
  const char* end = p;
  while (*end) ++end;
  const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                   (IsHexDigit(p[2]) || (p[2] == '.' && IsHexDigit(p[3])));
  const char* digits = hex ? p + 2 : p;
  double value = 0;
  const std::from_chars_result read =
      std::from_chars(digits, end, value, hex ? std::chars_format::hex : std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range) value = AboveTheRange(digits, end, hex) ? HUGE_VAL : 0.0;
  else if (read.ec != std::errc()) return 0;  // no number: no sign either
  return negative ? -value : value;
}

#include "export/fixed_text.h"

#include <cmath>
#include <cstdint>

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

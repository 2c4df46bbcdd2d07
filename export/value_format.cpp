#include "export/value_format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/classic_numbers.h"
#include "support/day_bounds.h"

namespace {

const char* const kTaxModes[] = {"ОСН", "УСН 12%", "УСН 6%", "ЕНВД", "ЕСН", "Патент"};

// The most digits a figure keeps: what a double holds exactly in decimal,
// and what a spreadsheet keeps of a number.
const int kSignificantDigits = 15;

// A quantity shown with the good's decimal count may differ from the
// stored one by no more than this.
const double kQuantityTolerance = 1e-9;

// `value` with `decimals` digits after the point, as "%.*f" writes it, and
// in `shown` the number the text stands for.
CString Fixed(int decimals, double value, double* shown = nullptr) {
  const std::string text = FixedNumberText(value, decimals, shown);
  return CString(text.data(), static_cast<int>(text.size()));
}

}  // namespace

// "%.2f" rounds the binary value, and 2.675 is stored as 2.67499999...: the
// amount would lose a cent that the accountant's own rounding keeps. The
// cents are rounded half away from zero on the 15-digit decimal form
// instead. That form differs from the binary value's own rounding only
// where it ends in an exact half at the third decimal, so every other
// amount keeps the "%.2f" text, digits past the fifteenth included.
CString FormatMoney(double value) {
  // Below 1e12 the third decimal is among the fifteen digits, and the
  // fifteen-digit form lies within 0.0005 of the value: a half there needs
  // the value's hundredths to end near .5 (most amounts end near .0).
  const double hundredths = std::fabs(value) * 100;
  if (std::isfinite(value) && std::fabs(value) < 1e12 &&
      std::fabs(hundredths - std::floor(hundredths) - 0.5) < 0.07) {
    const std::string text = ScientificNumberText(std::fabs(value), kSignificantDigits - 1);
    // d.dddddddddddddde±XX: fifteen digits and the power of ten of the first.
    char digits[kSignificantDigits];
    digits[0] = text[0];
    for (int i = 1; i < kSignificantDigits; ++i) digits[i] = text[i + 1];
    int exponent = std::atoi(text.c_str() + kSignificantDigits + 2);
    int third = exponent + 3;  // index of the digit worth 0.001
    if (third >= 0 && third < kSignificantDigits && digits[third] == '5') {
      bool half = true;
      for (int i = third + 1; i < kSignificantDigits; ++i) half = half && digits[i] == '0';
      if (half) {
        int64_t cents = 0;
        for (int i = 0; i < third; ++i) cents = cents * 10 + (digits[i] - '0');
        ++cents;
        CString rounded;
        rounded.Format("%s%lld.%02lld", value < 0 ? "-" : "", static_cast<long long>(cents / 100),
                       static_cast<long long>(cents % 100));
        return rounded;
      }
    }
  }
  return Fixed(2, value);
}

// The good's decimal count is how the quantity is shown, not a rounding of
// it: 2.5 units of a good counted in whole units are 2.5, not 2 beside an
// amount of 2.5 units. A quantity that the count would change by more than
// 1e-9 gets the fewest decimals that do not, as long as they stay within
// fifteen significant digits. The same bound keeps the noise of a computed
// rest (5.0015 - 5 is 0.0015000000000000568) out of the text.
CString FormatQuantity(int decimals, double value) {
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  double shown = 0;
  CString text = Fixed(decimals, value, &shown);
  if (!std::isfinite(value) || std::fabs(shown - value) <= kQuantityTolerance) return text;
  // Decimals that make fifteen significant digits: 14 less the power of
  // ten of the first digit. From 1e14 on there are none to add.
  const std::string scientific = ScientificNumberText(value, kSignificantDigits - 1);
  const int exponent = std::atoi(std::strchr(scientific.c_str(), 'e') + 1);
  const int most = kSignificantDigits - 1 - exponent;
  for (int more = decimals + 1; more <= most; ++more) {
    text = Fixed(more, value, &shown);
    if (std::fabs(shown - value) <= kQuantityTolerance) break;
  }
  return text;
}

CString FormatDate(int seconds) { return DateToText(static_cast<__time64_t>(static_cast<int64_t>(seconds))); }

CString TaxModeName(int code) {
  unsigned index = static_cast<unsigned>(code);
  if (index >= sizeof kTaxModes / sizeof *kTaxModes) return CString();
  return CString(kTaxModes[index]);
}

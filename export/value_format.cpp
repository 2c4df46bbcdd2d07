#include "export/value_format.h"

#include <locale.h>

#include <cstdint>
#include <cstdio>

#include "support/day_bounds.h"

namespace {

// Formats in the classic locale for the length of one call, on this thread
// only: the process locale is not touched.
class ClassicNumbers {
 public:
  ClassicNumbers() {
    static locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (classic) m_previous = uselocale(classic);
  }
  ~ClassicNumbers() {
    if (m_previous) uselocale(m_previous);
  }
  ClassicNumbers(const ClassicNumbers&) = delete;
  ClassicNumbers& operator=(const ClassicNumbers&) = delete;

 private:
  locale_t m_previous = static_cast<locale_t>(0);
};

const char* const kTaxModes[] = {"ОСН", "УСН 12%", "УСН 6%", "ЕНВД", "ЕСН", "Патент"};

}  // namespace

CString FormatMoney(double value) {
  ClassicNumbers classic;
  CString text;
  text.Format("%.2f", value);
  return text;
}

CString FormatQuantity(int decimals, double value) {
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  CString format;
  format.Format("%%.%df", decimals);
  ClassicNumbers classic;
  CString text;
  text.Format(format, value);
  return text;
}

CString FormatDate(int seconds) { return DateToText(static_cast<__time64_t>(static_cast<int64_t>(seconds))); }

CString TaxModeName(int code) {
  unsigned index = static_cast<unsigned>(code);
  if (index >= sizeof kTaxModes / sizeof *kTaxModes) return CString();
  return CString(kTaxModes[index]);
}

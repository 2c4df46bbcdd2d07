/*
 * Reads a typed or pasted date by trying the rows of kForms in turn, and names the accepted forms
 * for messages from the same rows. Takes picks the rows a caller's `uses` allows, Read splits the
 * text into three numbers in written order, and ParseDateText puts them in year, month, day order
 * and checks them. The outputs are written only once the whole date has passed.
 */
#include "platform/win32/date_forms.h"

#include "platform/win32/calendar.h"

namespace {

enum class Order { YearMonthDay, DayMonthYear };

struct DateForm {
  const char* shown;
  Order order;
  const char* separators;  // any one of them, the same twice
  int fewest[3], most[3];  // digits of the three numbers, in written order
  unsigned uses;           // the uses that take it; kTwoDigitYearDate: only with that bit too
};

const DateForm kForms[] = {
    {"ГГГГ-ММ-ДД", Order::YearMonthDay, "-", {4, 2, 2}, {4, 2, 2}, kCommandLineDate},
    {"ДД.ММ.ГГГГ", Order::DayMonthYear, ".", {2, 2, 4}, {2, 2, 4}, kCommandLineDate},
    {"ГГГГ-М-Д", Order::YearMonthDay, "-", {4, 1, 1}, {4, 2, 2}, kPastedDate},
    {"Д.М.ГГГГ", Order::DayMonthYear, "./-", {1, 1, 4}, {2, 2, 4}, kPastedDate},
    {"Д.М.ГГ", Order::DayMonthYear, "./", {1, 1, 2}, {2, 2, 2}, kPastedDate | kTwoDigitYearDate},
};

// The two-digit bit only adds to another use. The last form needs both bits: kPastedDate alone (2)
// is refused, 2 | 4 is taken, and 4 alone takes no form.
bool Takes(const DateForm& form, unsigned uses) {
  const unsigned base = form.uses & ~static_cast<unsigned>(kTwoDigitYearDate);
  if (!(base & uses)) return false;
  return !(form.uses & kTwoDigitYearDate) || (uses & kTwoDigitYearDate);
}

bool IsSeparatorOf(char c, const DateForm& form) {
  for (const char* s = form.separators; *s; ++s)
    if (*s == c) return true;
  return false;
}

// The three numbers of `text` in `form`; false when it is not written so.
bool Read(const std::string& text, const DateForm& form, int numbers[3], int digits[3]) {
  size_t at = 0;
  char separator = 0;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      if (at >= text.size() || !IsSeparatorOf(text[at], form)) return false;
      if (separator && text[at] != separator) return false;
      separator = text[at++];
    }
    numbers[part] = digits[part] = 0;
    // Stopping at `most` leaves surplus digits for the check at the end: "5.3.2024" in the
    // two-digit form reads 20, and the remaining "24" makes it fail.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits[part] < form.most[part]) {
      numbers[part] = numbers[part] * 10 + (text[at++] - '0');
      ++digits[part];
    }
    if (digits[part] < form.fewest[part]) return false;
  }
  return at == text.size();
}

}  // namespace

bool ParseDateText(const std::string& text, unsigned uses, int* year, int* month, int* day) {
  for (const DateForm& form : kForms) {
    int numbers[3], digits[3];
    if (!Takes(form, uses) || !Read(text, form, numbers, digits)) continue;
    const bool yearFirst = form.order == Order::YearMonthDay;
    int y = numbers[yearFirst ? 0 : 2], m = numbers[1], d = numbers[yearFirst ? 2 : 0];
    // The number of digits decides, not the value: "24" becomes 2024, "0024" stays 24. This comes
    // before the day check, since the length of February depends on the full year.
    if (digits[yearFirst ? 0 : 2] == 2) y = CompleteTwoDigitYear(y);
    // No later form is tried: another row that fits the same text would read its numbers in the
    // same order.
    if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    *year = y;
    *month = m;
    *day = d;
    return true;
  }
  return false;
}

std::string DateFormsText(unsigned uses) {
  std::string text;
  for (const DateForm& form : kForms) {
    if (!Takes(form, uses)) continue;
    if (!text.empty()) text += " или ";
    text += form.shown;
  }
  return text;
}

int CompleteTwoDigitYear(int twoDigits) { return twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits; }

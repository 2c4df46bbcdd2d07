/*
 * Turns keys and pasted text into changes of one held date. Digits gather in m_typed; a day or
 * month is stored as it is typed, a year only when complete. Moving to a neighbouring field or
 * leaving goes through FinishField, which settles a half-typed year. A change of day, month or
 * year then passes through FitDay, which keeps the day within the month. m_wantedDay, m_movedOn
 * and m_refused carry over from one key to the next.
 */
#include "platform/ui/date_fields.h"

#include <cctype>
#include <cstdio>

#include "platform/win32/date_forms.h"

DateFields::DateFields() = default;


bool DateFields::FinishField() {
  // TypeDigit has already stored a day or month, so only a year can need completing; a lone 0 is
  // simply dropped.
  if (m_focused != Year || m_typed.empty()) {
    EndTyping();
    return false;
  }
  // Copied first, because EndTyping clears m_typed.
  std::string typed = m_typed;
  EndTyping();
  if (typed.size() > 2) {
    m_refused = true;  // no year of three digits
    return false;
  }
  int year = CompleteTwoDigitYear(std::stoi(typed));
  // The two-digit window begins before the first year allowed: 50 completes to 1950 and is
  // refused.
  if (year < kFirstYear || year > kLastYear) {
    m_refused = true;
    return false;
  }
  return SetYear(year);
}

void DateFields::SetDate(int year, int month, int day) {
  // Returning early also keeps m_wantedDay: when 31 is shown as 29, getting the 29 back from the
  // model does not lose the 31.
  if (year == m_year && month == m_month && day == m_day) return;
  m_year = year;
  m_month = month;
  m_day = m_wantedDay = day;
  EndTyping();
}

void DateFields::Focus(Field field) {
  if (field != m_focused) EndTyping();
  m_focused = field;
}

std::string DateFields::FieldText(Field field) const {
  if (field == m_focused && !m_typed.empty()) return m_typed;
  char text[8];
  if (field == Year) std::snprintf(text, sizeof text, "%04d", m_year);
  else std::snprintf(text, sizeof text, "%02d", field == Day ? m_day : m_month);
  return text;
}

std::string DateFields::Text() const { return FieldText(Day) + "." + FieldText(Month) + "." + FieldText(Year); }

bool DateFields::FitDay() {
  int day = m_wantedDay < DaysInMonth(m_year, m_month) ? m_wantedDay : DaysInMonth(m_year, m_month);
  bool changed = day != m_day;
  m_day = day;
  return changed;
}

bool DateFields::SetDay(int day) {
  m_wantedDay = day;
  return FitDay();
}

bool DateFields::SetMonth(int month) {
  bool changed = month != m_month;
  m_month = month;
  // FitDay must stand first: after a changed month the other order would skip it and could leave
  // day 31 in April.
  return FitDay() || changed;
}

bool DateFields::SetYear(int year) {
  if (year < kFirstYear || year > kLastYear) return false;
  bool changed = year != m_year;
  m_year = year;
  return FitDay() || changed;
}

bool DateFields::TypeDigit(int digit) {
  if (digit < 0 || digit > 9) return false;
  m_movedOn = false;
  if (m_focused == Year) {
    m_typed += static_cast<char>('0' + digit);
    // The held year stays as it was until the fourth digit.
    if (m_typed.size() < 4) return false;
    int year = std::stoi(m_typed);
    EndTyping();
    if (year < kFirstYear || year > kLastYear) {
      m_refused = true;  // the year held stays
      return false;
    }
    return SetYear(year);
  }
  // Day or month: two digits at most; a digit that cannot begin a second one
  // fills the field alone.
  const int most = m_focused == Day ? 31 : 12;
  // At most one digit is waiting here. In the day field, 3 then 5 makes 35, which is over 31, so
  // the 5 starts afresh and fills the field alone.
  int value = m_typed.empty() ? digit : (m_typed[0] - '0') * 10 + digit;
  if (!m_typed.empty() && value > most) {
    EndTyping();  // the digit begins the field afresh
    value = digit;
  }
  if (value == 0) {
    m_typed = "0";  // waits for its second digit
    return false;
  }
  // A first digit is complete when no second could follow: for a day, 4 gives 40 > 31 and moves
  // on, while 3 gives 30 and waits.
  bool full = !m_typed.empty() || value * 10 > most;
  bool changed = m_focused == Day ? SetDay(value) : SetMonth(value);
  if (full) {
    EndTyping();
    m_focused = m_focused == Day ? Month : Year;
    // Set after EndTyping, which clears this flag.
    m_movedOn = true;
  } else {
    m_typed = std::string(1, static_cast<char>('0' + digit));
  }
  return changed;
}

bool DateFields::TypeSeparator() {
  if (m_movedOn) {
    m_movedOn = false;
    return false;
  }
  return MoveRight();
}

bool DateFields::MoveLeft() {
  // Comes before the focus moves, since it works on the focused field.
  bool changed = FinishField();
  if (m_focused != Day) m_focused = static_cast<Field>(m_focused - 1);
  return changed;
}

bool DateFields::MoveRight() {
  bool changed = FinishField();
  if (m_focused != Year) m_focused = static_cast<Field>(m_focused + 1);
  return changed;
}

bool DateFields::Step(int delta) {
  EndTyping();
  if (m_focused != Day) m_wantedDay = m_day;
  switch (m_focused) {
    case Day: {
      int days = DaysInMonth(m_year, m_month);
      // Adding days before the last remainder keeps it from going negative: day 1 with delta -1 in
      // a 31-day month gives (0 - 1 + 31) % 31 + 1 = 31.
      return SetDay((m_day - 1 + delta % days + days) % days + 1);
    }
    case Month: return SetMonth((m_month - 1 + delta % 12 + 12) % 12 + 1);
    case Year: {
      int year = m_year + delta;
      // Cut to the range here, because SetYear ignores a year outside it.
      return SetYear(year < kFirstYear ? kFirstYear : year > kLastYear ? kLastYear : year);
    }
  }
  return false;
}

bool DateFields::Home() {
  EndTyping();
  if (m_focused != Day) m_wantedDay = m_day;
  return m_focused == Day ? SetDay(1) : m_focused == Month ? SetMonth(1) : SetYear(kFirstYear);
}

bool DateFields::End() {
  EndTyping();
  if (m_focused != Day) m_wantedDay = m_day;
  return m_focused == Day ? SetDay(DaysInMonth(m_year, m_month)) : m_focused == Month ? SetMonth(12) : SetYear(kLastYear);
}

bool DateFields::Paste(const std::string& text) {
  bool taken = TakeDate(text);
  if (!taken) m_refused = true;
  return taken;
}

bool DateFields::TakeDate(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  int year = 0, month = 0, day = 0;
  if (!ParseDateText(text.substr(begin, end - begin), kPastedDate | kTwoDigitYearDate, &year, &month, &day))
    return false;
  if (year < kFirstYear || year > kLastYear) return false;
  // The checks above come before the first write, so a rejected text leaves the date and any
  // typing under way untouched.
  EndTyping();
  bool changed = year != m_year || month != m_month || day != m_day;
  m_year = year;
  m_month = month;
  m_day = m_wantedDay = day;
  return changed;
}

bool DateFields::Leave() { return FinishField(); }

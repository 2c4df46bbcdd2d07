#include "platform/ui/date_fields.h"

#include <cctype>
#include <cstdio>

#include "platform/win32/date_forms.h"

DateFields::DateFields() = default;

void DateFields::SetDate(int year, int month, int day) {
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
    if (m_typed.size() < 4) return false;
    int year = std::stoi(m_typed);
    EndTyping();
    return SetYear(year);  // a year outside 1970 to 3000 leaves the one held
  }
  // Day or month: two digits at most; a digit that cannot begin a second one
  // fills the field alone.
  const int most = m_focused == Day ? 31 : 12;
  int value = m_typed.empty() ? digit : (m_typed[0] - '0') * 10 + digit;
  if (!m_typed.empty() && value > most) {
    EndTyping();  // the digit begins the field afresh
    value = digit;
  }
  if (value == 0) {
    m_typed = "0";  // waits for its second digit
    return false;
  }
  bool full = !m_typed.empty() || value * 10 > most;
  bool changed = m_focused == Day ? SetDay(value) : SetMonth(value);
  if (full) {
    EndTyping();
    m_focused = m_focused == Day ? Month : Year;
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
  EndTyping();
  if (m_focused != Day) m_focused = static_cast<Field>(m_focused - 1);
  return false;
}

bool DateFields::MoveRight() {
  EndTyping();
  if (m_focused != Year) m_focused = static_cast<Field>(m_focused + 1);
  return false;
}

bool DateFields::Step(int delta) {
  EndTyping();
  switch (m_focused) {
    case Day: {
      int days = DaysInMonth(m_year, m_month);
      return SetDay((m_day - 1 + delta % days + days) % days + 1);
    }
    case Month: return SetMonth((m_month - 1 + delta % 12 + 12) % 12 + 1);
    case Year: {
      int year = m_year + delta;
      return SetYear(year < kFirstYear ? kFirstYear : year > kLastYear ? kLastYear : year);
    }
  }
  return false;
}

bool DateFields::Home() {
  EndTyping();
  return m_focused == Day ? SetDay(1) : m_focused == Month ? SetMonth(1) : SetYear(kFirstYear);
}

bool DateFields::End() {
  EndTyping();
  return m_focused == Day ? SetDay(DaysInMonth(m_year, m_month)) : m_focused == Month ? SetMonth(12) : SetYear(kLastYear);
}

bool DateFields::Paste(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  int year = 0, month = 0, day = 0;
  if (!ParseDateText(text.substr(begin, end - begin), kPastedDate, &year, &month, &day)) return false;
  if (year < kFirstYear || year > kLastYear) return false;
  EndTyping();
  bool changed = year != m_year || month != m_month || day != m_day;
  m_year = year;
  m_month = month;
  m_day = m_wantedDay = day;
  return changed;
}

void DateFields::Leave() { EndTyping(); }

// The editing of a date picker's date from the keyboard, as the Windows date
// picker does it, without a display: the day, the month and the year are
// fields of their own, one of them focused. Digits fill the focused field
// and move on when it is full; Left/Right and a separator move between the
// fields; Up/Down step the focused field; Home/End give it its first and
// last value; a pasted whole date is taken. The date held is always a real
// one from 1970 to 3000. A year counts once its four digits are typed, or
// when the field is left after one or two: those complete by the two-digit
// year window of 1930 to 2029 (24 is 2024, 30 is 1930), as on Windows. The
// view shows FieldText of the three fields and gives the held date to the
// model whenever a key changes it.
#pragma once

#include <string>

#include "platform/win32/calendar.h"

class DateFields {
 public:
  enum Field { Day, Month, Year };
  static const int kFirstYear = 1970;
  static const int kLastYear = 3000;

  DateFields();

  // The date from the model. A different date ends any typing under way;
  // the same date leaves it alone.
  void SetDate(int year, int month, int day);
  int year() const { return m_year; }
  int month() const { return m_month; }
  int day() const { return m_day; }

  Field focused() const { return m_focused; }
  void Focus(Field field);
  // What a field shows: its value with leading zeros ("05", "2024"), or the
  // digits typed into it so far ("2", "202").
  std::string FieldText(Field field) const;
  // The three fields with the separator, as shown ("05.03.2024").
  std::string Text() const;

  // Each returns true when the date held changed.
  bool TypeDigit(int digit);
  bool TypeSeparator();  // the next field
  bool MoveLeft();
  bool MoveRight();
  bool Step(int delta);  // +1 Up, -1 Down; wraps within the field, the year stops at its ends
  bool Home();
  bool End();
  // A whole date in a form a paste takes (platform/win32/date_forms.h:
  // DD.MM.YYYY, also with "/" or "-" and one-digit day and month, DD.MM.YY
  // with "." or "/", or YYYY-MM-DD), blanks around it ignored. false,
  // nothing changed, for anything else or a date outside 1970 to 3000.
  bool Paste(const std::string& text);
  // The picker loses the focus: a year of one or two digits typed
  // completes, three digits are dropped; the field shows the year held.
  bool Leave();
  // Whether keys or a paste since the last call asked for a date that
  // was not taken (a year outside 1970 to 3000, a text that is no date),
  // so that the view can tell the person; the question clears it.
  bool TakeRefusal() {
    bool refused = m_refused;
    m_refused = false;
    return refused;
  }

 private:
  // Ends the typing in the focused field.
  void EndTyping() {
    m_typed.clear();
    m_movedOn = false;
  }
  bool SetDay(int day);
  bool SetMonth(int month);
  bool SetYear(int year);
  // The typing in the focused field ends; a year of one or two digits
  // completes. true when the date held changed.
  bool FinishField();
  bool TakeDate(const std::string& text);
  // The day shown for the month and year held: the day asked for, or the
  // month's last day when it has fewer.
  bool FitDay();

  int m_year = 2000, m_month = 1, m_day = 1;
  // The day last typed or chosen: 31 typed while February is held shows
  // 29 and comes back when March is typed after it. Stepping the month or
  // the year keeps the day shown, as the Windows picker does (31.01, Up:
  // 29.02, Up: 29.03).
  int m_wantedDay = 1;
  Field m_focused = Day;
  std::string m_typed;  // digits typed into the focused field, not yet complete
  // The last digit filled its field and moved on: a separator typed next
  // belongs to that field ("5.3.2024") and does not move again.
  bool m_movedOn = false;
  bool m_refused = false;
};


// The wx view of a date picker (private to the view files and their test
// driver): the model's date as three fields, day, month and year, edited
// from the keyboard as DateFields says, and a button that drops down a
// calendar (also Alt+Down and F4) from which a click on a day, or Enter,
// picks the date; while it is down the arrows and Page Up/Down move its
// day, Esc closes it. Every change goes to the model at once; a date the
// model refuses (before 1970, after 3000) is not shown, and the picker
// beeps. The calendar names its months as a calendar page does: «Апрель».
#pragma once

#include <wx/wx.h>

#include "platform/ui/date_fields.h"
#include "platform/ui/window_object.h"

class wxCalendarCtrlBase;
class CalendarPopup;

class DatePickerView : public wxWindow {
 public:
  DatePickerView(wxWindow* parent, HWND window, wxPoint pos, wxSize size);
  ~DatePickerView() override;

  bool AcceptsFocus() const override { return true; }
  bool AcceptsFocusFromKeyboard() const override;

  // The model's date changed: show it.
  void ShowModelDate();
  const DateFields& fields() const { return m_fields; }

  // The drop-down calendar; null while it is not shown.
  void ShowCalendar();
  wxCalendarCtrlBase* Calendar();
  // A day picked in the calendar.
  void PickDate(int year, int month, int day);
  // The calendar has gone (a day picked, Esc, a click outside).
  void CalendarClosed();

 private:
  void OnPaint(wxPaintEvent&);
  void OnCharHook(wxKeyEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  // Shown disabled while the dialog is (an export runs).
  void DoEnable(bool enable) override;
  // The typing in the focused field ends (the year typed with two digits
  // completes), and the date goes to the model.
  void FinishTyping();
  // After a key: the date to the model when it changed, then redraw.
  void Changed(bool dateChanged);
  wxRect ButtonRect() const;
  void Paste();

  HWND m_window;
  DateFields m_fields;
  wxRect m_fieldRects[3];  // where each field was drawn, for clicks
  CalendarPopup* m_popup = nullptr;
};

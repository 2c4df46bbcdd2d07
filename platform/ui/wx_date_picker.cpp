#include "platform/ui/wx_date_picker.h"

#include <langinfo.h>
#include <wx/calctrl.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/generic/calctrlg.h>
#include <wx/popupwin.h>
#include <wx/renderer.h>

#include "platform/ui/afx_controls.h"
#include "platform/win32/ctime.h"

namespace {

// A month's name as a calendar page shows it: the locale's stand-alone
// form, capitalised («Апрель», where a date says «апреля»).
wxString MonthName(int month) {
#ifdef ALTMON_1  // glibc: the stand-alone names
  const auto* name = reinterpret_cast<const wchar_t*>(nl_langinfo(static_cast<nl_item>(_NL_WALTMON_1 + month - 1)));
  if (name && *name) return wxString(name).Capitalize();
#endif
  return wxDateTime::GetMonthName(static_cast<wxDateTime::Month>(month - 1)).Capitalize();
}

}  // namespace

// The drop-down calendar. It goes away when a day is picked, on Esc, or on
// a click outside it.
class CalendarPopup : public wxPopupTransientWindow {
 public:
  CalendarPopup(DatePickerView* picker, const DateFields& date)
      : wxPopupTransientWindow(picker, wxBORDER_SIMPLE), m_picker(picker) {
    m_calendar = new wxGenericCalendarCtrl(
        this, wxID_ANY,
        wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.day()), static_cast<wxDateTime::Month>(date.month() - 1),
                   date.year()),
        wxPoint(0, 0), wxDefaultSize, wxCAL_MONDAY_FIRST | wxCAL_SHOW_HOLIDAYS);
    if (auto* months = dynamic_cast<wxChoice*>(m_calendar->GetMonthControl())) {
      for (unsigned int m = 0; m < months->GetCount() && m < 12; ++m) months->SetString(m, MonthName(static_cast<int>(m) + 1));
    }
    SetClientSize(m_calendar->GetBestSize());
    m_calendar->SetSize(GetClientSize());
    // A click on a day picks it; a click on the month's arrows only turns
    // the page, though the calendar reports both as a new selection.
    m_calendar->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
      wxDateTime day;
      m_dayClicked = m_calendar->HitTest(event.GetPosition(), &day) == wxCAL_HITTEST_DAY;
      event.Skip();
    });
    m_calendar->Bind(wxEVT_CALENDAR_SEL_CHANGED, [this](wxCalendarEvent&) {
      if (m_dayClicked) Pick();
    });
    // Enter in the calendar (and a double click).
    m_calendar->Bind(wxEVT_CALENDAR_DOUBLECLICKED, [this](wxCalendarEvent&) { Pick(); });
    m_calendar->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
      if (event.GetKeyCode() == WXK_ESCAPE) DismissAndNotify();
      else event.Skip();
    });
  }

  wxCalendarCtrlBase* calendar() { return m_calendar; }
  void Close() { DismissAndNotify(); }
  void Forget() { m_picker = nullptr; }

 private:
  void Pick() {
    m_dayClicked = false;
    wxDateTime date = m_calendar->GetDate();
    DatePickerView* picker = m_picker;
    DismissAndNotify();
    if (picker && date.IsValid()) picker->PickDate(date.GetYear(), date.GetMonth() + 1, date.GetDay());
  }
  void OnDismiss() override {
    if (m_picker) m_picker->CalendarClosed();
  }

  DatePickerView* m_picker;
  wxGenericCalendarCtrl* m_calendar;
  bool m_dayClicked = false;
};

DatePickerView::DatePickerView(wxWindow* parent, HWND window, wxPoint pos, wxSize size)
    : wxWindow(parent, wxID_ANY, pos, size, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE), m_window(window) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &DatePickerView::OnPaint, this);
  Bind(wxEVT_CHAR_HOOK, &DatePickerView::OnCharHook, this);
  Bind(wxEVT_KEY_DOWN, &DatePickerView::OnKeyDown, this);
  Bind(wxEVT_CHAR, &DatePickerView::OnChar, this);
  Bind(wxEVT_LEFT_DOWN, &DatePickerView::OnLeftDown, this);
  Bind(wxEVT_SET_FOCUS, &DatePickerView::OnFocus, this);
  Bind(wxEVT_KILL_FOCUS, &DatePickerView::OnKillFocus, this);
  ShowModelDate();
}

DatePickerView::~DatePickerView() {
  if (m_popup) {
    m_popup->Forget();
    m_popup->Destroy();
  }
}

bool DatePickerView::AcceptsFocusFromKeyboard() const { return (m_window->style & WS_TABSTOP) != 0; }

void DatePickerView::DoEnable(bool enable) {
  wxWindow::DoEnable(enable);
  Refresh();
}

void DatePickerView::FinishTyping() {
  bool completed = m_fields.Leave();
  Changed(completed);
}

void DatePickerView::ShowModelDate() {
  CTime moment(m_window->time);
  m_fields.SetDate(moment.GetYear(), moment.GetMonth(), moment.GetDay());
  Refresh();
}

void DatePickerView::Changed(bool dateChanged) {
  if (dateChanged) {
    // The picker edits the date; the moment keeps its time of day.
    CTime old(m_window->time);
    CTime changed(m_fields.year(), m_fields.month(), m_fields.day(), old.GetHour(), old.GetMinute(), old.GetSecond());
    if (changed.GetTime() == -1 || !SetPickerTime(m_window, changed.GetTime())) {
      // A day the model cannot hold: the date it holds comes back, and the
      // field being edited keeps the focus.
      CTime held(m_window->time);
      m_fields.SetDate(held.GetYear(), held.GetMonth(), held.GetDay());
      wxBell();
    }
  }
  // A year or a pasted text that was not taken: the date held stays shown.
  if (m_fields.TakeRefusal()) wxBell();
  Refresh();
}

void DatePickerView::PickDate(int year, int month, int day) {
  DateFields picked = m_fields;
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
  if (picked.Paste(text)) {
    m_fields = picked;
    Changed(true);
  } else {
    Refresh();  // outside 1970 to 3000: the date held stays
  }
}

wxRect DatePickerView::ButtonRect() const {
  wxSize size = GetClientSize();
  int width = size.y < 24 ? size.y : 24;
  return wxRect(size.x - width, 0, width, size.y);
}

void DatePickerView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  wxRect all(GetClientSize());
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  wxRendererNative& renderer = wxRendererNative::Get();
  const bool enabled = IsEnabled();
  const int disabled = enabled ? 0 : int(wxCONTROL_DISABLED);
  renderer.DrawTextCtrl(this, dc, all, (HasFocus() ? int(wxCONTROL_FOCUSED) : 0) | disabled);
  renderer.DrawComboBoxDropButton(this, dc, ButtonRect(), (m_popup ? int(wxCONTROL_PRESSED) : 0) | disabled);
  dc.SetFont(GetFont());
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  const wxColour text = wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_WINDOWTEXT : wxSYS_COLOUR_GRAYTEXT);
  int x = 4;
  int height = dc.GetCharHeight();
  int y = (all.height - height) / 2;
  for (int f = DateFields::Day; f <= DateFields::Year; ++f) {
    auto field = static_cast<DateFields::Field>(f);
    wxString shown = wxString::FromUTF8(m_fields.FieldText(field));
    // A field keeps the width of its full value while digits are typed.
    wxCoord w = dc.GetTextExtent(field == DateFields::Year ? "0000" : "00").x;
    m_fieldRects[f] = wxRect(x, y, w, height);
    bool selected = enabled && HasFocus() && m_fields.focused() == field;
    if (selected) {
      dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(m_fieldRects[f]);
    }
    dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : text);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(shown, x, y);
    x += w;
    if (field != DateFields::Year) {
      dc.SetTextForeground(text);
      dc.DrawText(".", x, y);
      x += dc.GetTextExtent(".").x;
    }
  }
}

void DatePickerView::OnCharHook(wxKeyEvent& event) {
  // The keyboard stays with the picker while its calendar is down: the
  // keys work the calendar, and Esc and Enter do not reach the dialog.
  wxCalendarCtrlBase* calendar = Calendar();
  if (!calendar) {
    // Enter reaches the dialog's OK with the date as shown: a year being
    // typed completes first.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) FinishTyping();
    event.Skip();
    return;
  }
  wxDateTime date = calendar->GetDate();
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE: m_popup->Close(); return;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: case WXK_SPACE:
      m_popup->Close();
      PickDate(date.GetYear(), date.GetMonth() + 1, date.GetDay());
      return;
    case WXK_LEFT: date -= wxDateSpan::Day(); break;
    case WXK_RIGHT: date += wxDateSpan::Day(); break;
    case WXK_UP: date -= wxDateSpan::Week(); break;
    case WXK_DOWN: date += wxDateSpan::Week(); break;
    case WXK_PAGEUP: date -= wxDateSpan::Month(); break;
    case WXK_PAGEDOWN: date += wxDateSpan::Month(); break;
    case WXK_TAB: m_popup->Close(); event.Skip(); return;
    default: return;
  }
  calendar->SetDate(date);
}

void DatePickerView::OnKeyDown(wxKeyEvent& event) {
  int key = event.GetKeyCode();
  bool changed = false;
  if ((key == WXK_DOWN && event.AltDown()) || key == WXK_F4) {
    ShowCalendar();
    return;
  }
  if ((event.ControlDown() && (key == 'V' || key == 'v')) || (event.ShiftDown() && key == WXK_INSERT)) {
    Paste();
    return;
  }
  switch (key) {
    case WXK_LEFT: case WXK_NUMPAD_LEFT: changed = m_fields.MoveLeft(); break;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: changed = m_fields.MoveRight(); break;
    case WXK_UP: case WXK_NUMPAD_UP: changed = m_fields.Step(+1); break;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: changed = m_fields.Step(-1); break;
    case WXK_HOME: case WXK_NUMPAD_HOME: changed = m_fields.Home(); break;
    case WXK_END: case WXK_NUMPAD_END: changed = m_fields.End(); break;
    case WXK_TAB:
      FinishTyping();
      Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
      return;
    default: event.Skip(); return;  // characters come as wxEVT_CHAR
  }
  Changed(changed);
}

void DatePickerView::OnChar(wxKeyEvent& event) {
  int key = event.GetUnicodeKey();
  if (key == WXK_NONE) key = event.GetKeyCode();
  if (event.ControlDown() || event.AltDown()) {
    event.Skip();
    return;
  }
  if (key >= '0' && key <= '9') {
    Changed(m_fields.TypeDigit(key - '0'));
  } else if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9) {
    Changed(m_fields.TypeDigit(key - WXK_NUMPAD0));
  } else if (key == '.' || key == ',' || key == '/' || key == '-' || key == ' ' || key == WXK_NUMPAD_DECIMAL) {
    Changed(m_fields.TypeSeparator());
  } else if (key == WXK_RETURN || key == WXK_ESCAPE || key == WXK_TAB) {
    event.Skip();
  }
  // Any other character is not part of a date.
}

void DatePickerView::Paste() {
  wxString text;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
      if (wxTheClipboard->GetData(data)) text = data.GetText();
    }
    wxTheClipboard->Close();
  }
  Changed(m_fields.Paste(text.utf8_string()));
}

void DatePickerView::OnLeftDown(wxMouseEvent& event) {
  SetFocus();
  if (ButtonRect().Contains(event.GetPosition())) {
    ShowCalendar();
    return;
  }
  // A click on a field, or right of one, focuses it.
  DateFields::Field field = DateFields::Day;
  for (int f = DateFields::Day; f <= DateFields::Year; ++f)
    if (event.GetX() >= m_fieldRects[f].GetLeft()) field = static_cast<DateFields::Field>(f);
  m_fields.Focus(field);
  Refresh();
}

// The model's focus follows the picker's, so that a date the picker gives
// the model as it loses the focus does not call the focus back to it.
void DatePickerView::OnFocus(wxFocusEvent& event) {
  if (::GetFocus() != m_window) ::SetFocus(m_window);
  Refresh();
  event.Skip();
}

void DatePickerView::OnKillFocus(wxFocusEvent& event) {
  if (::GetFocus() == m_window) ::SetFocus(nullptr);
  FinishTyping();
  event.Skip();
}

void DatePickerView::ShowCalendar() {
  if (m_popup) {
    m_popup->Close();
    return;
  }
  FinishTyping();
  m_popup = new CalendarPopup(this, m_fields);
  // Dropped down below the picker, right edges aligned.
  wxSize size = m_popup->GetSize();
  wxPoint bottomRight = ClientToScreen(wxPoint(GetClientSize().x, GetClientSize().y));
  m_popup->Position(wxPoint(bottomRight.x - size.x, bottomRight.y), wxSize(0, 0));
  m_popup->Popup(m_popup->calendar());
  Refresh();
}

void DatePickerView::CalendarClosed() {
  CalendarPopup* popup = m_popup;
  m_popup = nullptr;
  if (!popup) return;
  popup->Forget();
  // Not from inside its own dismissal.
  CallAfter([popup]() { popup->Destroy(); });
  SetFocus();
  Refresh();
}

wxCalendarCtrlBase* DatePickerView::Calendar() { return m_popup ? m_popup->calendar() : nullptr; }

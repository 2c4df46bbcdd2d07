// The wx view of the model's dialogs. Private to the wx view files and
// their test driver.
//
// A model dialog becomes a wxDialog of the template's size in pixels; its
// controls become a wxButton, a wxStaticBox (group box), a DatePickerView
// (wx_date_picker.h),
// or, for static controls, a plain window whose painting and mouse input go
// to the model (WM_PAINT, WM_MOUSEMOVE, WM_MOUSELEAVE, WM_LBUTTONDOWN).
// Button clicks become WM_COMMAND; the close box and Alt+F4 become SC_CLOSE;
// Esc the Cancel command, Enter the default button or OK. The tab stops
// are the controls with WS_TABSTOP, in template order. GTK gives no access
// to the window manager's menu, so the system menu shows as a popup on a
// right-click on the dialog's background, on Alt+Space (where the window
// manager leaves it to the window), on the context-menu key and on
// Shift+F10.
//
// A model window's `view` is its peer (a wxWindow) while the view shows it.
#pragma once

#include <wx/wx.h>

#include "platform/ui/gdi.h"
#include "platform/ui/window_object.h"

// A static control: the model paints it and takes its mouse input.
class StaticView : public wxWindow {
 public:
  StaticView(wxWindow* parent, HWND window);
  HWND window() const { return m_window; }
  // A label is never a tab stop, nor does a click give it the focus.
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnPaint(wxPaintEvent&);
  void OnMotion(wxMouseEvent& event) { DeliverMouseMove(m_window, event.GetX(), event.GetY()); }
  void OnLeave(wxMouseEvent&) { DeliverMouseLeave(m_window); }
  void OnLeftDown(wxMouseEvent& event) { DeliverLButtonDown(m_window, event.GetX(), event.GetY()); }
  void OnRightDown(wxMouseEvent& event);
  HWND m_window;
};

class DialogView : public wxDialog {
 public:
  explicit DialogView(HWND window);
  HWND window() const { return m_window; }
  // Shows the dialog until the model ends it (EndDialog), then lets go of
  // the model's windows: the peers go with the view, the model's windows
  // live on until DoModal destroys them.
  void RunModal();
  void Update(HWND changed);
  void PopupSystemMenu(wxPoint where);

 private:
  void Build();
  void OnClose(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnPaint(wxPaintEvent&);
  void OnRightDown(wxMouseEvent& event) { PopupSystemMenu(event.GetPosition()); }
  void OnMotion(wxMouseEvent& event) { DeliverMouseMove(m_window, event.GetX(), event.GetY()); }
  void OnLeave(wxMouseEvent&) { DeliverMouseLeave(m_window); }
  void OnIconize(wxIconizeEvent& event) {
    m_window->iconic = event.IsIconized();
    event.Skip();
  }
  HWND m_window;
};

// The view of the dialog that `window` is or lies in; null when none shows it.
DialogView* DialogViewOf(HWND window);

// The context that the view's paint event is drawing `window` into; null
// outside one. Such a context belongs to the paint event.
DeviceContext* ViewPaintContext(HWND window);
bool IsViewPaintContext(DeviceContext* dc);

// The wxWidgets desktop: real dialogs on the display. This header is free
// of wx types; the view lives in wx_desktop.cpp.
//
// A model dialog becomes a wxDialog of the template's size in pixels; its
// controls become a wxButton, a wxStaticBox (group box), a wxDatePickerCtrl,
// or, for static controls, a plain window whose painting and mouse input go
// to the model (WM_PAINT, WM_MOUSEMOVE, WM_MOUSELEAVE, WM_LBUTTONDOWN).
// Button clicks become WM_COMMAND; the close box and Alt+F4 become SC_CLOSE;
// Esc the Cancel command, Enter the default button or OK. GTK gives no
// access to the window manager's menu, so the system menu shows as a popup
// on a right-click on the dialog's background and on Alt+Space.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/desktop.h"

// What a window's peer on the display shows, for tests of the view.
struct ShownWindow {
  RECT rect;            // in the dialog's client coordinates (a dialog: its client size)
  std::string kind;     // "dialog", "button", "groupbox", "datepicker", "static"
  std::string label;    // title or label as shown
  int year = 0, month = 0, day = 0;  // a date picker's date
  bool focused = false;
  bool bold = false;        // the peer's font
  bool underlined = false;
};

struct ShownImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
};

class DisplayDesktop : public Desktop {
 public:
  // Runs once a modal dialog is on the screen and drawn, in its event
  // loop; scripts are taken in order, one per dialog shown.
  virtual void QueueShownScript(std::function<void(HWND)> script) = 0;
  virtual bool InspectWindow(HWND window, ShownWindow* shown) = 0;
  // The pixels of the window's client area as shown on the screen.
  virtual bool CaptureWindow(HWND window, ShownImage* image) = 0;
  virtual bool SavePng(const ShownImage& image, const std::string& path) = 0;
  // Delivers pending display events (paint, layout) for a while.
  virtual void ProcessEvents(int milliseconds) = 0;
  // Picks the system menu item with `id` of a dialog, as the popup menu
  // does when a person chooses it.
  virtual bool ChooseSystemMenuItem(HWND dialog, UINT id) = 0;
  // Real input through the display server (XTest): the pointer moved to a
  // point of a window's client area, a left click there, a key press.
  enum class Key { Escape, Enter };
  virtual bool MovePointer(HWND window, int x, int y) = 0;
  virtual bool ClickAt(HWND window, int x, int y) = 0;
  virtual bool PressKey(Key key) = 0;
  // The window manager's close request (the close box, Alt+F4).
  virtual bool RequestClose(HWND dialog) = 0;
  // Picks a date (month 1 to 12) in a date picker, as a person does in its
  // calendar: the picker shows it and reports the change.
  virtual bool ChooseDate(HWND picker, int year, int month, int day) = 0;
};

// Starts wxWidgets on the display named by the environment; null with a
// message when there is no display. The numeric locale stays "C" whatever
// locale the toolkit sets, so numbers the program writes never change.
std::unique_ptr<DisplayDesktop> CreateWxDesktop(int argc, char** argv, std::string* error);

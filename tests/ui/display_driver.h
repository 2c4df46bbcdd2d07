// The test driver of the wx desktop: runs scripts in the event loops of the
// shown dialogs (the model's and the toolkit's own), looks at what the
// display shows, and gives real input through the display server (XTest).
// Free of wx types, like the desktop's own header. It finds the shown
// dialogs through the toolkit's modal-dialog hook, and the peers of the
// model's windows through their `view`; the program has no part for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/wx_desktop.h"

// What a window's peer on the display shows.
struct ShownWindow {
  RECT rect;            // in the dialog's client coordinates (a dialog: its client size)
  std::string kind;     // "dialog", "button", "groupbox", "datepicker", "static"
  std::string label;    // title or label as shown
  int year = 0, month = 0, day = 0;  // a date picker's date; `label` its fields as shown
  int selectedField = -1;             // a focused picker's field: 0 day, 1 month, 2 year
  bool calendarShown = false;         // a picker's calendar is dropped down
  std::string calendarMonth;          // the month its calendar shows, as named there
  std::vector<std::string> calendarMonths;  // the calendar's list of months
  bool focused = false;
  bool enabled = false;     // takes input: it and every window it lies in are enabled
  bool bold = false;        // the peer's font
  bool underlined = false;
};

struct ShownImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
};

// A dialog of the toolkit's own (the save dialog, a message box) as it is
// shown.
struct ShownToolkitDialog {
  std::string kind;      // "file" or "message"
  std::string title;
  std::string message;   // a message box's text
  bool yesNo = false;    // a message box with the buttons Yes and No
  std::vector<std::string> lines;    // a message box's text as broken into lines
  int width = 0;                     // a message box's client width
  std::vector<std::string> buttons;  // a message box's buttons, left to right
  std::vector<int> buttonWidths;
  std::string folder;    // a save dialog's proposed folder and name
  std::string fileName;
  bool overwritePrompt = false;  // the toolkit asks itself before a file is replaced
};

// A top-level window that the desktop shows of its own, such as the
// progress window.
struct ShownTopLevel {
  bool shown = false;
  std::vector<std::string> labels;   // its texts, top to bottom
  std::vector<std::string> buttons;  // its buttons' labels
};

class DisplayDriver {
 public:
  // Drives the wx desktop `desktop` (not owned).
  explicit DisplayDriver(DisplayDesktop* desktop);
  ~DisplayDriver();

  DisplayDesktop& desktop() { return *m_desktop; }

  // Runs once a modal dialog of the model is on the screen and drawn, in
  // its event loop; scripts are taken in order, one per dialog shown.
  void QueueShownScript(std::function<void(HWND)> script);
  // The same for the toolkit's own dialogs. The script ends the dialog
  // (TypeFileName, PressKey).
  void QueueToolkitScript(std::function<void(const ShownToolkitDialog&)> script);
  // The save dialog that is shown gets `name` in its name field, as typed.
  bool TypeFileName(const std::string& name);
  // The save dialog that is shown goes to `folder`, as a person browses there.
  bool ChangeFolder(const std::string& folder);

  bool InspectWindow(HWND window, ShownWindow* shown);
  bool InspectTopLevel(const std::string& title, ShownTopLevel* shown);
  // The pixels of the window's client area as shown on the screen.
  bool CaptureWindow(HWND window, ShownImage* image);
  // The same for a top-level window of the desktop's own (the progress window).
  bool CaptureTopLevel(const std::string& title, ShownImage* image);
  bool SavePng(const ShownImage& image, const std::string& path);
  // Delivers pending display events (paint, layout) for a while.
  void ProcessEvents(int milliseconds);
  // Picks the system menu item with `id` of a dialog, as the popup menu
  // does when a person chooses it.
  bool ChooseSystemMenuItem(HWND dialog, UINT id);
  // Real input through the display server (XTest): the pointer moved to a
  // point of a window's client area, a left click there, a key press.
  enum class Key {
    Escape, Enter, Left, Right, Up, Down, Home, End, Tab, ShiftTab,
    Paste /* Ctrl+V */, DropDown /* Alt+Down */, ContextMenu /* the menu key */, ShiftF10
  };
  bool MovePointer(HWND window, int x, int y);
  bool ClickAt(HWND window, int x, int y);
  bool PressKey(Key key);
  // A click on the button labelled `label` of the top-level window titled
  // `title`; the events are left for the program to take.
  bool ClickButtonIn(const std::string& title, const std::string& label);
  // The window manager's close request (the close box, Alt+F4).
  bool RequestClose(HWND dialog);
  // Keys typed on the keyboard (characters), and keys pressed, one after
  // the other, to the window that has the keyboard.
  bool TypeKeys(const std::string& keys);
  bool PressKeys(const std::vector<Key>& keys);
  bool PutTextOnClipboard(const std::string& text);
  // Picks a date (month 1 to 12) in a date picker, as a person does in its
  // calendar: the calendar drops down, the day is chosen and taken, and
  // the calendar goes.
  bool ChooseDate(HWND picker, int year, int month, int day);
  // A real click on a day of the month that the picker's dropped-down
  // calendar shows.
  bool ClickCalendarDay(HWND picker, int day);
  // The pixels of the picker's dropped-down calendar.
  bool CaptureCalendar(HWND picker, ShownImage* image);
  // The control of `dialog` that has the keyboard focus; null when none.
  HWND FocusedControl(HWND dialog);
  // Runs `run` once, `milliseconds` from now, from the event loop that
  // then runs (a dialog's, a popup menu's, a wait's).
  void AfterDelay(int milliseconds, std::function<void()> run);

 private:
  bool CapturePeer(class wxWindow* peer, ShownImage* image);
  class Hook;
  DisplayDesktop* m_desktop;
  std::unique_ptr<Hook> m_hook;
};

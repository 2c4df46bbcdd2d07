/*
 * Plays a person at the display: it starts queued test scripts when modal dialogs open, sends them
 * pointer and key input, and reads back what the windows show and what the X server has drawn. A
 * script is queued first, then the dialog is opened; the hook takes the script from the front of
 * its queue and a timer runs it inside the dialog's modal loop. Input and captures are followed by
 * a spell of event delivery, since the toolkit reacts to them only when its events are handled.
 * Failures come back as false or null, while a dialog left open or a failed toolkit check fails
 * the test itself.
 */
#include "tests/ui/display_driver.h"

#include <gtest/gtest.h>

#include <wx/wx.h>
#include <wx/calctrl.h>
#include <wx/choice.h>
#include <wx/generic/calctrlg.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <deque>
#include <map>

#include "platform/ui/window_object.h"
#include "platform/ui/wx_date_picker.h"
#include "platform/ui/wx_drawing.h"
#include "platform/ui/wx_message_box.h"
#include "platform/ui/wx_view.h"
#include "tests/ui/x_windows.h"

namespace {

// How long a dialog may stay open after its script has ended.
constexpr long kGrace = 3000;

// Handles events for at least `milliseconds`, and makes one full pass even for 0. It can be called
// from inside an event handler, which is how a script lets its own dialog react while the script
// is still running.
void Deliver(int milliseconds) {
  wxStopWatch watch;
  do {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
    // There may be no active loop before the first dialog opens; the passes above then do the work
    // alone.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
    if (milliseconds > 0) wxMilliSleep(10);
  } while (watch.Time() < milliseconds);
}

// Runs a script once, a while after its dialog was shown: a timer rather
// than an idle call, because the toolkit does not draw a dialog that is
// opened from inside an idle call.
class ScriptTimer : public wxTimer {
 public:
  // The timer starts itself, and `Notify` delivers events for another 200 ms, so a script begins
  // about 400 ms after its dialog was entered, with the dialog drawn by then.
  explicit ScriptTimer(std::function<void()> run) : m_run(std::move(run)) { StartOnce(200); }
  void Notify() override {
    Deliver(200);
    m_run();
  }

 private:
  std::function<void()> m_run;
};

// Finds the first top-level window with exactly this title, hidden ones included; callers that
// need it visible ask `IsShown` themselves.
wxTopLevelWindow* FindTopLevel(const std::string& title) {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    // A destroyed top-level window stays in the toolkit's list until idle time; without this test
    // a closed dialog could be found in place of a new one with the same title.
    if (top && !wxPendingDelete.Member(top) && top->GetTitle().utf8_string() == title) return top;
  }
  return nullptr;
}

// The windows below `window`, depth first, in the order they were made.
void CollectChildren(wxWindow* window, std::vector<wxWindow*>* all) {
  for (wxWindow* child : window->GetChildren()) {
    // The vector is added to, not cleared, and a parent stands before its own children.
    all->push_back(child);
    CollectChildren(child, all);
  }
}

// Moves first and lets the motion arrive, so that the window under the pointer knows of it before
// the button goes down. The click's own events are left for the caller to deliver.
bool ClickAtScreen(wxPoint screen) {
  wxUIActionSimulator input;
  bool ok = input.MouseMove(screen);
  Deliver(100);
  return ok && input.MouseClick();
}

}  // namespace

// The toolkit calls the hook around every modal dialog it shows, its own
// included; the hook starts the next script queued for that kind.
class DisplayDriver::Hook : public wxModalDialogHook {
 public:
  int Enter(wxDialog* dialog) override {
    // The toolkit's save dialog enters twice: as itself and as a dialog.
    if (m_entered[dialog]++ > 0) return wxID_NONE;
    // The program's dialogs and the toolkit's draw from separate queues, so a message box opened
    // by a dialog's script does not use up a script meant for the next dialog.
    if (auto* view = dynamic_cast<DialogView*>(dialog)) {
      if (!shownScripts.empty()) {
        HWND model = view->window();
        std::function<void(HWND)> script = shownScripts.front();
        // Taken off the queue before it runs: a dialog that the script itself opens gets the next
        // script, not this one again.
        shownScripts.pop_front();
        m_timers[dialog] = std::make_unique<ScriptTimer>([model, view, script]() {
          // The dialog may have ended between its opening and the timer. The model is checked
          // before it is read, and `view` is only compared, so that a script never starts on a
          // dialog that has gone or has another view.
          if (!IsWindow(model) || model->view != view || model->modalEnded) return;
          script(model);
          // A script that stopped early (a failed ASSERT) would leave the
          // dialog waiting for a person for ever.
          wxStopWatch watch;
          while (IsWindow(model) && !model->modalEnded && watch.Time() < kGrace) Deliver(50);
          // Cancelling lets `DoModal` return, so the test goes on to its own checks with the
          // failure recorded.
          if (IsWindow(model) && !model->modalEnded) {
            ADD_FAILURE() << "the script of dialog \"" << model->text << "\" left it open; it is cancelled";
            EndDialog(model, IDCANCEL);
          }
        });
      }
    } else {
      // This description is filled in as the dialog is entered and copied into the timer, so the
      // script sees the dialog as it was set up, not later changes to it.
      ShownToolkitDialog shown;
      shown.title = dialog->GetTitle().utf8_string();
      if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
        shown.kind = "file";
        // The toolkit keeps a save dialog's title as its "message".
        shown.title = file->GetMessage().utf8_string();
        shown.folder = file->GetDirectory().utf8_string();
        shown.fileName = file->GetFilename().utf8_string();
        shown.overwritePrompt = file->HasFdFlag(wxFD_OVERWRITE_PROMPT);
        fileDialog = file;
      } else if (auto* box = dynamic_cast<MessageBoxView*>(dialog)) {
        shown.kind = "message";
        shown.message = box->text();
        shown.lines = box->lines();
        shown.yesNo = box->yesNo();
        shown.width = box->GetClientSize().x;
        std::vector<wxWindow*> all;
        CollectChildren(box, &all);
        for (wxWindow* child : all) {
          if (!dynamic_cast<wxButton*>(child)) continue;
          shown.buttons.push_back(child->GetLabel().utf8_string());
          shown.buttonWidths.push_back(child->GetSize().x);
        }
      } else if (auto* message = dynamic_cast<wxMessageDialog*>(dialog)) {
        shown.kind = "message";
        shown.title = message->GetTitle().utf8_string();
        shown.message = message->GetMessage().utf8_string();
        // `wxYES_NO` is two bits, Yes and No together; comparing with the whole mask keeps a box
        // with just one of them from counting.
        shown.yesNo = (message->GetMessageDialogStyle() & wxYES_NO) == wxYES_NO;
      }
      if (!toolkitScripts.empty()) {
        std::function<void(const ShownToolkitDialog&)> script = toolkitScripts.front();
        toolkitScripts.pop_front();
        m_timers[dialog] = std::make_unique<ScriptTimer>([dialog, shown, script]() {
          // Keys go to the dialog, as after a person's click on it: there
          // is no window manager to give it the keyboard.
          FocusTopLevelWindowTitled(shown.title, getpid());
          Deliver(50);
          script(shown);
          // A dialog of the toolkit's own loop (a message box) is never
          // modal in this sense and is left alone.
          wxStopWatch watch;
          while (dialog->IsModal() && watch.Time() < kGrace) Deliver(50);
          // The same grace as for the program's dialogs: 3000 ms after the script returns, a
          // dialog still modal is ended.
          if (dialog->IsModal()) {
            ADD_FAILURE() << "the script of the toolkit's dialog \"" << shown.title << "\" left it open; it is cancelled";
            dialog->EndModal(wxID_CANCEL);
          }
        });
      }
    }
    return wxID_NONE;  // shown as always
  }

  void Exit(wxDialog* dialog) override {
    // Counts back what `Enter` counted: a save dialog entered twice goes from 2 to 1 here and is
    // kept, and is forgotten at the second exit.
    if (--m_entered[dialog] > 0) return;
    m_entered.erase(dialog);
    // Destroying the timer stops it, so a dialog closed before its script was due leaves nothing
    // behind to fire.
    m_timers.erase(dialog);
    if (fileDialog == dialog) fileDialog = nullptr;
  }

  // One script is used per dialog opened, first in, first out; a dialog that finds the queue empty
  // is shown without a script.
  std::deque<std::function<void(HWND)>> shownScripts;
  std::deque<std::function<void(const ShownToolkitDialog&)>> toolkitScripts;
  wxFileDialog* fileDialog = nullptr;  // the save dialog shown

 private:
  std::map<wxDialog*, int> m_entered;
  std::map<wxDialog*, std::unique_ptr<ScriptTimer>> m_timers;
};

DisplayDriver::DisplayDriver(DisplayDesktop* desktop) : m_desktop(desktop), m_hook(std::make_unique<Hook>()) {
  m_hook->Register();
  // A failed check of the toolkit fails the test instead of showing a
  // box that nobody closes.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                        const wxString& message) {
    // `ADD_FAILURE` records and returns, so the toolkit carries on after its failed check and the
    // test runs to its end.
    ADD_FAILURE() << "toolkit check failed: " << condition.utf8_string() << " " << message.utf8_string() << " ("
                  << function.utf8_string() << ", " << file.utf8_string() << ":" << line << ")";
  });
  // `SavePng` depends on this handler. The toolkit takes ownership of it, and the test before it
  // avoids a second registration.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler());
}

DisplayDriver::~DisplayDriver() = default;  // the hook unregisters itself

void DisplayDriver::QueueShownScript(std::function<void(HWND)> script) { m_hook->shownScripts.push_back(script); }

void DisplayDriver::QueueToolkitScript(std::function<void(const ShownToolkitDialog&)> script) {
  m_hook->toolkitScripts.push_back(script);
}

bool DisplayDriver::TypeFileName(const std::string& name) {
  // The name is set through the dialog's own interface, not typed, and only while a save dialog is
  // open.
  if (!m_hook->fileDialog) return false;
  m_hook->fileDialog->SetFilename(FromUtf8(name));
  Deliver(50);
  return true;
}

bool DisplayDriver::ChangeFolder(const std::string& folder) {
  if (!m_hook->fileDialog) return false;
  m_hook->fileDialog->SetDirectory(FromUtf8(folder));
  Deliver(300);
  // Compared as text after the dialog has had 300 ms to change: `folder` must be written just as
  // the dialog reports it.
  return m_hook->fileDialog->GetDirectory().utf8_string() == folder;
}

bool DisplayDriver::InspectWindow(HWND window, ShownWindow* shown) {
  if (!IsWindow(window) || !window->view) return false;
  auto* peer = static_cast<wxWindow*>(window->view);
  if (window->windowClass == WindowClass::Dialog) {
    wxSize size = peer->GetClientSize();
    // A dialog reports its client area from 0,0; a control reports its place within its parent, so
    // the two kinds of rectangle do not share an origin.
    shown->rect = RECT{0, 0, size.x, size.y};
    shown->kind = "dialog";
    shown->label = static_cast<wxTopLevelWindow*>(peer)->GetTitle().utf8_string();
  } else {
    wxRect r = peer->GetRect();
    shown->rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    shown->label = peer->GetLabel().utf8_string();
    if (auto* picker = dynamic_cast<DatePickerView*>(peer)) {
      shown->kind = "datepicker";
      const DateFields& fields = picker->fields();
      shown->year = fields.year();
      shown->month = fields.month();
      shown->day = fields.day();
      // The label is the text as typed so far, while year, month and day are the date held: after
      // 15.01.2026 and a typed 5 the label is 15.01.5 and the year still 2026.
      shown->label = fields.Text();
      // -1 means that no field is highlighted, because the picker lacks the focus; the day field
      // is 0.
      shown->selectedField = picker->HasFocus() ? static_cast<int>(fields.focused()) : -1;
      shown->calendarShown = picker->Calendar() != nullptr;
      if (auto* calendar = dynamic_cast<wxGenericCalendarCtrl*>(picker->Calendar())) {
        if (auto* months = dynamic_cast<wxChoice*>(calendar->GetMonthControl())) {
          shown->calendarMonth = months->GetStringSelection().utf8_string();
          // Names are appended in the order of the list, so `shown` should come in fresh.
          for (unsigned int m = 0; m < months->GetCount(); ++m) shown->calendarMonths.push_back(months->GetString(m).utf8_string());
        }
      }
    } else if (dynamic_cast<wxStaticBox*>(peer)) {
      shown->kind = "groupbox";
    } else if (dynamic_cast<wxButton*>(peer)) {
      shown->kind = "button";
    } else {
      shown->kind = "static";
      // Plain text comes from the model's window, not from the toolkit's label.
      shown->label = window->text;
    }
  }
  wxFont font = peer->GetFont();
  shown->bold = font.GetWeight() >= wxFONTWEIGHT_BOLD;
  shown->underlined = font.GetUnderlined();
  shown->enabled = peer->IsEnabled();
  wxWindow* focus = wxWindow::FindFocus();
  // A control made of several toolkit windows has the focus when one of its inner windows does.
  shown->focused = focus && (focus == peer || peer->IsDescendant(focus));
  return true;
}

bool DisplayDriver::InspectTopLevel(const std::string& title, ShownTopLevel* shown) {
  wxTopLevelWindow* top = FindTopLevel(title);
  if (!top) return false;
  // True is returned for a hidden window too; whether it is visible is told here.
  shown->shown = top->IsShown();
  shown->labels.clear();
  shown->buttons.clear();
  std::vector<wxWindow*> all;
  CollectChildren(top, &all);
  for (wxWindow* child : all) {
    if (dynamic_cast<wxButton*>(child)) {
      shown->buttons.push_back(child->GetLabel().utf8_string());
    } else if (dynamic_cast<wxStaticText*>(child)) {
      shown->labels.push_back(child->GetLabel().utf8_string());
    }
  }
  return true;
}

bool DisplayDriver::CaptureWindow(HWND window, ShownImage* image) {
  if (!IsWindow(window) || !window->view) return false;
  return CapturePeer(static_cast<wxWindow*>(window->view), image);
}

bool DisplayDriver::CaptureTopLevel(const std::string& title, ShownImage* image) {
  wxTopLevelWindow* top = FindTopLevel(title);
  return top && top->IsShown() && CapturePeer(top, image);
}

bool DisplayDriver::CapturePeer(wxWindow* peer, ShownImage* image) {
  // The picture is cut from the screen, so a window lying over this one would be in it; hence the
  // raise, the repaint and the wait before the shot.
  wxGetTopLevelParent(peer)->Raise();
  peer->Refresh();
  peer->Update();
  ProcessEvents(100);
  wxSize size = peer->GetClientSize();
  wxPoint origin = peer->ClientToScreen(wxPoint(0, 0));
  // Straight from the X server: the toolkit's screen context gives stale
  // contents for windows mapped after the first.
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  // The client area must lie wholly on the screen, as X refuses a rectangle that reaches outside
  // the root window.
  XImage* shot = XGetImage(x, DefaultRootWindow(x), origin.x, origin.y, static_cast<unsigned>(size.x),
                           static_cast<unsigned>(size.y), AllPlanes, ZPixmap);
  if (!shot) {
    XCloseDisplay(x);
    return false;
  }
  image->width = size.x;
  image->height = size.y;
  image->pixels.resize(static_cast<size_t>(size.x * size.y));
  for (int y = 0; y < size.y; ++y) {
    for (int px = 0; px < size.x; ++px) {
      // Rows follow one another without padding: in an image 200 wide, x 5 and y 2 is pixel 405.
      // The low 24 bits are kept and read as red, green, blue, so 0x3366CC has red 0x33 and blue
      // 0xCC.
      image->pixels[static_cast<size_t>(y * size.x + px)] = static_cast<uint32_t>(XGetPixel(shot, px, y) & 0xFFFFFF);
    }
  }
  XDestroyImage(shot);
  XCloseDisplay(x);
  return true;
}

bool DisplayDriver::SavePng(const ShownImage& image, const std::string& path) {
  wxImage out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.pixels[static_cast<size_t>(y * image.width + x)];
      out.SetRGB(x, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    }
  }
  return out.SaveFile(FromUtf8(path), wxBITMAP_TYPE_PNG);
}

void DisplayDriver::ProcessEvents(int milliseconds) { Deliver(milliseconds); }

bool DisplayDriver::ChooseSystemMenuItem(HWND dialog, UINT id) {
  if (!IsWindow(dialog) || !dialog->view) return false;
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return false;
  for (const MenuItem& item : menu->items) {
    if (!(item.flags & MF_SEPARATOR) && item.id == id) {
      // Sent directly, without opening the menu, and handled before the call returns. An id that
      // the menu does not hold is not sent, so false tells a test that the item is absent.
      SendMessageA(dialog, WM_SYSCOMMAND, id, 0);
      return true;
    }
  }
  return false;
}

bool DisplayDriver::MovePointer(HWND window, int x, int y) {
  if (!IsWindow(window) || !window->view) return false;
  // `x` and `y` count from the top left of the window's client area.
  wxPoint screen = static_cast<wxWindow*>(window->view)->ClientToScreen(wxPoint(x, y));
  wxUIActionSimulator input;
  bool ok = input.MouseMove(screen);
  ProcessEvents(100);
  return ok;
}

bool DisplayDriver::ClickAt(HWND window, int x, int y) {
  if (!MovePointer(window, x, y)) return false;
  wxUIActionSimulator input;
  bool ok = input.MouseClick();
  ProcessEvents(100);
  return ok;
}

bool DisplayDriver::PressKey(Key key) { return PressKeys({key}); }

bool DisplayDriver::ClickButtonIn(const std::string& title, const std::string& label) {
  wxTopLevelWindow* top = FindTopLevel(title);
  if (!top || !top->IsShown()) return false;
  std::vector<wxWindow*> all;
  CollectChildren(top, &all);
  for (wxWindow* child : all) {
    if (dynamic_cast<wxButton*>(child) && child->GetLabel().utf8_string() == label) {
      wxSize size = child->GetSize();
      // The middle of the button: 80 by 30 is clicked at 40,15. The first button with the label is
      // used.
      return ClickAtScreen(child->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    }
  }
  return false;
}

bool DisplayDriver::RequestClose(HWND dialog) {
  if (!IsWindow(dialog) || !dialog->view) return false;
  // Closing is a request that the dialog may turn down; the true below says that it was asked, not
  // that it closed.
  static_cast<wxWindow*>(dialog->view)->Close();
  ProcessEvents(100);
  return true;
}

bool DisplayDriver::ChooseDate(HWND picker, int year, int month, int day) {
  if (!IsWindow(picker) || !picker->view) return false;
  auto* peer = dynamic_cast<DatePickerView*>(static_cast<wxWindow*>(picker->view));
  if (!peer) return false;
  // The toolkit counts months from 0, so April, 4 here, becomes 3.
  wxDateTime date(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year);
  if (!date.IsValid()) return false;
  // The calendar drops down; the day is chosen in it and taken with Enter,
  // as from the keyboard.
  if (!peer->Calendar()) peer->ShowCalendar();
  ProcessEvents(100);
  wxCalendarCtrlBase* calendar = peer->Calendar();
  if (!calendar || !calendar->IsShownOnScreen()) return false;
  calendar->SetDate(date);
  // Setting the date alone does not hand it to the picker; this event is the choice, given
  // straight to the handlers without the pointer. `ClickCalendarDay` goes through real input.
  wxCalendarEvent event(calendar, date, wxEVT_CALENDAR_DOUBLECLICKED);
  calendar->HandleWindowEvent(event);
  ProcessEvents(100);
  // The calendar closing is the sign that the picker accepted the choice.
  return peer->Calendar() == nullptr;
}

bool DisplayDriver::ClickCalendarDay(HWND picker, int day) {
  if (!IsWindow(picker) || !picker->view) return false;
  auto* peer = dynamic_cast<DatePickerView*>(static_cast<wxWindow*>(picker->view));
  wxCalendarCtrlBase* calendar = peer ? peer->Calendar() : nullptr;
  if (!calendar) return false;
  // The day's place: the first point of the calendar that hits it.
  wxSize size = calendar->GetClientSize();
  for (int y = 0; y < size.y; y += 2) {
    for (int x = 0; x < size.x; x += 2) {
      wxDateTime date;
      // The month must match as well, or a 30 of the neighbouring month could be taken for the one
      // asked for.
      if (calendar->HitTest(wxPoint(x, y), &date) == wxCAL_HITTEST_DAY && date.GetDay() == day &&
          date.GetMonth() == calendar->GetDate().GetMonth()) {
        // The first hit lies at the day's upper left edge; 4 pixels further in, the click is clear
        // of the border.
        bool clicked = ClickAtScreen(calendar->ClientToScreen(wxPoint(x + 4, y + 4)));
        ProcessEvents(200);
        return clicked;
      }
    }
  }
  return false;
}

bool DisplayDriver::CaptureCalendar(HWND picker, ShownImage* image) {
  if (!IsWindow(picker) || !picker->view) return false;
  auto* peer = dynamic_cast<DatePickerView*>(static_cast<wxWindow*>(picker->view));
  wxCalendarCtrlBase* calendar = peer ? peer->Calendar() : nullptr;
  // The calendar has a top-level window of its own, so that one is captured, not the picker's.
  return calendar && CapturePeer(wxGetTopLevelParent(calendar), image);
}

HWND DisplayDriver::FocusedControl(HWND dialog) {
  if (!IsWindow(dialog)) return nullptr;
  // Looks at the dialog's direct children and returns the model's window, for comparing with
  // `GetDlgItem`.
  for (HWND child : dialog->children) {
    ShownWindow shown;
    if (InspectWindow(child, &shown) && shown.focused) return child;
  }
  return nullptr;
}

// Returns at once; `run` is called later from whichever event loop is then active, so it can act
// inside a modal dialog opened after this call.
void DisplayDriver::AfterDelay(int milliseconds, std::function<void()> run) {
  auto* timer = new wxTimer();
  timer->Bind(wxEVT_TIMER, [timer, run](wxTimerEvent&) {
    // Gone once it has run, even when `run` opens a loop of its own, which
    // deletes the timer and this handler with it: `run` runs from a copy.
    std::function<void()> task = run;
    wxTheApp->CallAfter([timer]() { delete timer; });
    task();
  });
  timer->StartOnce(milliseconds);
}

bool DisplayDriver::TypeKeys(const std::string& keys) {
  wxUIActionSimulator input;
  for (char c : keys) {
    // Each byte is sent as one key code, which suits digits and separators; a letter of several
    // UTF-8 bytes would not arrive as one key.
    if (!input.Char(static_cast<unsigned char>(c))) return false;
    ProcessEvents(20);
  }
  ProcessEvents(50);
  return true;
}

bool DisplayDriver::PressKeys(const std::vector<Key>& keys) {
  wxUIActionSimulator input;
  for (Key key : keys) {
    int code = WXK_NONE, modifiers = wxMOD_NONE;
    switch (key) {
      case Key::Escape: code = WXK_ESCAPE; break;
      case Key::Enter: code = WXK_RETURN; break;
      case Key::Left: code = WXK_LEFT; break;
      case Key::Right: code = WXK_RIGHT; break;
      case Key::Up: code = WXK_UP; break;
      case Key::Down: code = WXK_DOWN; break;
      case Key::Home: code = WXK_HOME; break;
      case Key::End: code = WXK_END; break;
      case Key::Tab: code = WXK_TAB; break;
      case Key::ShiftTab: code = WXK_TAB, modifiers = wxMOD_SHIFT; break;
      case Key::ContextMenu: code = WXK_MENU; break;
      case Key::ShiftF10: code = WXK_F10, modifiers = wxMOD_SHIFT; break;
      case Key::Paste: code = 'V', modifiers = wxMOD_CONTROL; break;
      case Key::DropDown: code = WXK_DOWN, modifiers = wxMOD_ALT; break;
    }
    // Stops at the first key that cannot be sent; the keys before it have already taken effect.
    if (!input.Char(code, modifiers)) return false;
    ProcessEvents(30);
  }
  ProcessEvents(70);
  return true;
}

bool DisplayDriver::PutTextOnClipboard(const std::string& text) {
  if (!wxTheClipboard->Open()) return false;
  // The clipboard takes ownership of the data object, so it is not deleted here.
  bool ok = wxTheClipboard->SetData(new wxTextDataObject(FromUtf8(text)));
  wxTheClipboard->Close();
  // Under X the owner of a selection answers requests for it, so this process must keep handling
  // events for the text to be pasted.
  ProcessEvents(50);
  return ok;
}

// The wxWidgets view of the model's dialogs, and the desktop around it.
#include "platform/ui/wx_desktop.h"

#include <wx/wx.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>
#include <wx/uilocale.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <deque>
#include <map>

#include "platform/ui/afx_controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window_object.h"
#include "platform/win32/ctime.h"

namespace {

class WxDesktop;
WxDesktop* g_wxDesktop = nullptr;

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// "MS Shell Dlg" at 8 points is the desktop's default dialog font; other
// sizes scale from it.
wxFont FontFor(const LOGFONTA& lf) {
  wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  double points = (lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight) * 72.0 / 96.0;
  if (points <= 0) points = 8;
  wxFont font(base);
  font.SetFractionalPointSize(base.GetFractionalPointSize() * points / 8.0);
  font.SetWeight(lf.lfWeight >= FW_BOLD ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  font.SetUnderlined(lf.lfUnderline != 0);
  font.SetStyle(lf.lfItalic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
  return font;
}

wxColour ColourFor(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

wxBitmap BitmapFor(HICON icon) {
  wxImage image(icon->width, icon->height);
  image.InitAlpha();
  for (int y = 0; y < icon->height; ++y) {
    for (int x = 0; x < icon->width; ++x) {
      uint32_t p = icon->pixels[static_cast<size_t>(y * icon->width + x)];
      image.SetRGB(x, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
      image.SetAlpha(x, y, static_cast<unsigned char>(p >> 24));
    }
  }
  return wxBitmap(image);
}

// A model device context over a wx one.
class WxContext : public DeviceContext {
 public:
  WxContext(HWND window, wxDC* dc) : DeviceContext(window), m_dc(dc) {}
  void DrawTextAt(int x, int y, const std::string& text) override {
    m_dc->SetFont(FontFor(font()->logFont));
    m_dc->SetTextForeground(ColourFor(textColor()));
    m_dc->SetBackgroundMode(bkMode() == OPAQUE ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
    m_dc->DrawText(FromUtf8(text), x, y);
  }
  SIZE MeasureText(const std::string& text) override {
    m_dc->SetFont(FontFor(font()->logFont));
    wxCoord w = 0, h = 0;
    // An empty text still has a line's height.
    m_dc->GetTextExtent(text.empty() ? wxString("X") : FromUtf8(text), &w, &h);
    return SIZE{text.empty() ? 0 : w, h};
  }
  void DrawIconAt(int x, int y, HICON icon) override {
    if (icon && icon->width > 0) m_dc->DrawBitmap(BitmapFor(icon), x, y, true);
  }

 private:
  wxDC* m_dc;
};

// A context of its own, over a screen DC, for measuring.
class ScreenContext : public WxContext {
 public:
  explicit ScreenContext(HWND window) : WxContext(window, &m_screen) {}

 private:
  wxScreenDC m_screen;
};

class DialogView;

// A static control: the model paints it and takes its mouse input.
class StaticView : public wxWindow {
 public:
  StaticView(wxWindow* parent, HWND window);
  HWND window() const { return m_window; }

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
  void Update(HWND changed);
  void PopupSystemMenu(wxPoint where);
  // Picks a system menu item without the popup (a test's mouse).
  void ChooseSystemCommand(UINT id) { SendMessageA(m_window, WM_SYSCOMMAND, id, 0); }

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

class WxDesktop : public DisplayDesktop {
 public:
  WxDesktop() { g_wxDesktop = this; }
  ~WxDesktop() override {
    g_wxDesktop = nullptr;
    SetDesktop(nullptr);
    wxEntryCleanup();
  }

  int ShowMessage(HWND, const std::string& text, const std::string& caption, UINT type) override {
    long style = wxCENTRE;
    switch (type & MB_TYPEMASK) {
      case MB_OKCANCEL: style |= wxOK | wxCANCEL; break;
      case MB_YESNO: style |= wxYES_NO; break;
      default: style |= wxOK; break;
    }
    switch (type & MB_ICONMASK) {
      case MB_ICONERROR: style |= wxICON_ERROR; break;
      case MB_ICONWARNING: style |= wxICON_WARNING; break;
      case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
      case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
      default: style |= wxICON_NONE; break;
    }
    wxMessageDialog box(ActiveView(), FromUtf8(text), FromUtf8(caption), style);
    switch (box.ShowModal()) {
      case wxID_CANCEL: return IDCANCEL;
      case wxID_YES: return IDYES;
      case wxID_NO: return IDNO;
      default: return IDOK;
    }
  }

  bool AskSavePath(HWND, const SaveFileRequest& request, std::string* path) override {
    // "Text (*.x)|*.x||" as the framework writes filters; wx wants no
    // trailing empty pair.
    std::string filter = request.filter;
    while (!filter.empty() && filter.back() == '|') filter.pop_back();
    long style = wxFD_SAVE | (request.overwritePrompt ? wxFD_OVERWRITE_PROMPT : 0);
    wxFileDialog dialog(ActiveView(), wxString::FromUTF8("Сохранить как"), wxEmptyString,
                        FromUtf8(request.fileName), filter.empty() ? wxString("*") : FromUtf8(filter), style);
    if (dialog.ShowModal() != wxID_OK) return false;
    *path = dialog.GetPath().utf8_string();
    return true;
  }

  void BeginWaitCursor() override { wxBeginBusyCursor(); }
  void EndWaitCursor() override {
    if (wxIsBusy()) wxEndBusyCursor();
  }
  bool OpenDocument(const std::string& target) override { return OpenWithXdgOpen(target); }

  void RunModal(HWND dialog) override {
    DialogView* view = new DialogView(dialog);
    m_views.push_back(view);
    // A nested dialog goes above the one that opened it, window manager
    // or not.
    view->CallAfter([view]() { view->Raise(); });
    std::unique_ptr<wxTimer> timer;
    if (!m_shownScripts.empty()) {
      std::function<void(HWND)> script = m_shownScripts.front();
      m_shownScripts.pop_front();
      // Once shown and drawn. A timer rather than an idle call: the toolkit
      // does not draw a dialog that is opened from inside an idle call.
      timer = std::make_unique<wxTimer>(view);
      view->Bind(wxEVT_TIMER, [this, dialog, script](wxTimerEvent&) {
        ProcessEvents(200);
        if (IsWindow(dialog) && !dialog->modalEnded) script(dialog);
      }, timer->GetId());
      timer->StartOnce(200);
    }
    view->ShowModal();
    if (timer) timer->Stop();
    m_views.pop_back();
    // The peers go with the view; the model's windows live on until
    // DoModal destroys them.
    dialog->view = nullptr;
    for (HWND child : dialog->children) child->view = nullptr;
    view->Destroy();
    ProcessEvents(0);
  }

  void EndModal(HWND dialog) override {
    if (auto* view = static_cast<DialogView*>(dialog->view)) {
      if (view->IsModal()) view->EndModal(static_cast<int>(dialog->modalResult));
    }
  }

  void WindowChanged(HWND window) override {
    for (HWND top = window; top; top = top->parent) {
      if (top->windowClass == WindowClass::Dialog && top->view) {
        static_cast<DialogView*>(top->view)->Update(window);
        return;
      }
    }
  }

  void WindowDestroyed(HWND window) override {
    if (window->windowClass != WindowClass::Dialog) window->view = nullptr;
  }

  void CursorChanged(HCURSOR cursor) override {
    HWND hover = GetHoverWindow();
    if (!hover || !hover->view || !cursor) return;
    wxStockCursor stock = cursor->cursorId == 32649 ? wxCURSOR_HAND
                          : cursor->cursorId == 32514 ? wxCURSOR_WAIT
                                                      : wxCURSOR_ARROW;
    static_cast<wxWindow*>(hover->view)->SetCursor(wxCursor(stock));
  }

  SIZE DialogBaseUnits(const LOGFONTA& font) override {
    wxScreenDC dc;
    dc.SetFont(FontFor(font));
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h);
    return SIZE{(w / 26 + 1) / 2, h};
  }

  DeviceContext* ClientContext(HWND window) override { return new ScreenContext(window); }
  void ReleaseContext(DeviceContext* dc) override { delete dc; }

  DeviceContext* PaintContext(HWND window) override {
    auto it = m_painting.find(window);
    if (it != m_painting.end()) return it->second;
    return new ScreenContext(window);  // painted outside a paint event: measured only
  }
  void EndPaintContext(DeviceContext* dc) override {
    for (auto& item : m_painting) {
      if (item.second == dc) return;  // the view's own; it ends with the paint event
    }
    delete dc;
  }

  // The view paints a window through the model.
  void Paint(HWND window, wxDC& dc) {
    WxContext context(window, &dc);
    m_painting[window] = &context;
    SendMessageA(window, WM_PAINT, 0, 0);
    m_painting.erase(window);
  }

  void QueueShownScript(std::function<void(HWND)> script) override { m_shownScripts.push_back(script); }

  bool InspectWindow(HWND window, ShownWindow* shown) override {
    if (!IsWindow(window) || !window->view) return false;
    auto* peer = static_cast<wxWindow*>(window->view);
    if (window->windowClass == WindowClass::Dialog) {
      wxSize size = peer->GetClientSize();
      shown->rect = RECT{0, 0, size.x, size.y};
      shown->kind = "dialog";
      shown->label = static_cast<wxTopLevelWindow*>(peer)->GetTitle().utf8_string();
    } else {
      wxRect r = peer->GetRect();
      shown->rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
      shown->label = peer->GetLabel().utf8_string();
      if (auto* picker = dynamic_cast<wxDatePickerCtrl*>(peer)) {
        shown->kind = "datepicker";
        wxDateTime date = picker->GetValue();
        shown->year = date.GetYear();
        shown->month = date.GetMonth() + 1;
        shown->day = date.GetDay();
      } else if (dynamic_cast<wxStaticBox*>(peer)) {
        shown->kind = "groupbox";
      } else if (dynamic_cast<wxButton*>(peer)) {
        shown->kind = "button";
      } else {
        shown->kind = "static";
        shown->label = window->text;
      }
    }
    wxFont font = peer->GetFont();
    shown->bold = font.GetWeight() >= wxFONTWEIGHT_BOLD;
    shown->underlined = font.GetUnderlined();
    wxWindow* focus = wxWindow::FindFocus();
    shown->focused = focus && (focus == peer || peer->IsDescendant(focus));
    return true;
  }

  bool CaptureWindow(HWND window, ShownImage* image) override {
    if (!IsWindow(window) || !window->view) return false;
    auto* peer = static_cast<wxWindow*>(window->view);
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
        image->pixels[static_cast<size_t>(y * size.x + px)] = static_cast<uint32_t>(XGetPixel(shot, px, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(shot);
    XCloseDisplay(x);
    return true;
  }

  bool SavePng(const ShownImage& image, const std::string& path) override {
    wxImage out(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        uint32_t p = image.pixels[static_cast<size_t>(y * image.width + x)];
        out.SetRGB(x, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
      }
    }
    return out.SaveFile(FromUtf8(path), wxBITMAP_TYPE_PNG);
  }

  void ProcessEvents(int milliseconds) override {
    wxStopWatch watch;
    do {
      while (wxTheApp->Pending()) wxTheApp->Dispatch();
      wxTheApp->ProcessPendingEvents();
      if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
      if (milliseconds > 0) wxMilliSleep(10);
    } while (watch.Time() < milliseconds);
  }

  bool ChooseSystemMenuItem(HWND dialog, UINT id) override {
    if (!IsWindow(dialog) || !dialog->view) return false;
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (!menu) return false;
    for (const MenuItem& item : menu->items) {
      if (!(item.flags & MF_SEPARATOR) && item.id == id) {
        static_cast<DialogView*>(dialog->view)->ChooseSystemCommand(id);
        return true;
      }
    }
    return false;
  }

  bool MovePointer(HWND window, int x, int y) override {
    if (!IsWindow(window) || !window->view) return false;
    wxPoint screen = static_cast<wxWindow*>(window->view)->ClientToScreen(wxPoint(x, y));
    wxUIActionSimulator input;
    bool ok = input.MouseMove(screen);
    ProcessEvents(100);
    return ok;
  }

  bool ClickAt(HWND window, int x, int y) override {
    if (!MovePointer(window, x, y)) return false;
    wxUIActionSimulator input;
    bool ok = input.MouseClick();
    ProcessEvents(100);
    return ok;
  }

  bool PressKey(Key key) override {
    wxUIActionSimulator input;
    bool ok = input.Char(key == Key::Escape ? WXK_ESCAPE : WXK_RETURN);
    ProcessEvents(100);
    return ok;
  }

  bool RequestClose(HWND dialog) override {
    if (!IsWindow(dialog) || !dialog->view) return false;
    static_cast<wxWindow*>(dialog->view)->Close();
    ProcessEvents(100);
    return true;
  }

  bool ChooseDate(HWND picker, int year, int month, int day) override {
    if (!IsWindow(picker) || !picker->view) return false;
    auto* peer = dynamic_cast<wxDatePickerCtrl*>(static_cast<wxWindow*>(picker->view));
    if (!peer) return false;
    wxDateTime date(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year);
    if (!date.IsValid()) return false;
    peer->SetValue(date);
    wxDateEvent event(peer, date, wxEVT_DATE_CHANGED);
    peer->HandleWindowEvent(event);
    ProcessEvents(50);
    return true;
  }

 private:
  wxWindow* ActiveView() { return m_views.empty() ? nullptr : m_views.back(); }

  std::vector<DialogView*> m_views;
  std::map<HWND, DeviceContext*> m_painting;
  std::deque<std::function<void(HWND)>> m_shownScripts;
};

StaticView::StaticView(wxWindow* parent, HWND window)
    : wxWindow(parent, wxID_ANY, wxPoint(window->rect.left, window->rect.top),
               wxSize(window->rect.right - window->rect.left, window->rect.bottom - window->rect.top),
               wxFULL_REPAINT_ON_RESIZE | wxTRANSPARENT_WINDOW),
      m_window(window) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &StaticView::OnPaint, this);
  Bind(wxEVT_MOTION, &StaticView::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &StaticView::OnLeave, this);
  Bind(wxEVT_LEFT_DOWN, &StaticView::OnLeftDown, this);
  Bind(wxEVT_RIGHT_DOWN, &StaticView::OnRightDown, this);
}

void StaticView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  if (g_wxDesktop && IsWindow(m_window)) g_wxDesktop->Paint(m_window, dc);
}

void StaticView::OnRightDown(wxMouseEvent& event) {
  // A static without SS_NOTIFY is transparent to the mouse: the dialog's
  // background takes the click.
  if (!(m_window->style & SS_NOTIFY)) {
    if (auto* dialog = dynamic_cast<DialogView*>(GetParent())) {
      dialog->PopupSystemMenu(GetParent()->ScreenToClient(ClientToScreen(event.GetPosition())));
    }
  }
}

DialogView::DialogView(HWND window)
    : wxDialog(nullptr, wxID_ANY, FromUtf8(window->text), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | ((window->style & WS_SYSMENU) ? wxSYSTEM_MENU | wxCLOSE_BOX : 0) |
                   ((window->style & WS_THICKFRAME) ? wxRESIZE_BORDER : 0)),
      m_window(window) {
  window->view = this;
  Build();
  Bind(wxEVT_CLOSE_WINDOW, &DialogView::OnClose, this);
  Bind(wxEVT_CHAR_HOOK, &DialogView::OnCharHook, this);
  Bind(wxEVT_PAINT, &DialogView::OnPaint, this);
  Bind(wxEVT_RIGHT_DOWN, &DialogView::OnRightDown, this);
  Bind(wxEVT_MOTION, &DialogView::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &DialogView::OnLeave, this);
  Bind(wxEVT_ICONIZE, &DialogView::OnIconize, this);
}

void DialogView::Build() {
  SetClientSize(m_window->rect.right - m_window->rect.left, m_window->rect.bottom - m_window->rect.top);
  if (m_window->font) SetFont(FontFor(m_window->font->logFont));
  for (HWND child : m_window->children) {
    wxPoint pos(child->rect.left, child->rect.top);
    wxSize size(child->rect.right - child->rect.left, child->rect.bottom - child->rect.top);
    wxWindow* peer = nullptr;
    switch (child->windowClass) {
      case WindowClass::Button:
        if ((child->style & BS_TYPEMASK) == BS_GROUPBOX) {
          peer = new wxStaticBox(this, wxID_ANY, FromUtf8(child->text), pos, size);
        } else {
          auto* button = new wxButton(this, wxID_ANY, FromUtf8(child->text), pos, size);
          if ((child->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) button->SetDefault();
          button->Bind(wxEVT_BUTTON, [child](wxCommandEvent&) { DeliverButtonClick(child); });
          peer = button;
        }
        break;
      case WindowClass::DateTimePicker: {
        auto* picker = new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, pos, size,
                                            wxDP_DROPDOWN | wxDP_SHOWCENTURY);
        picker->Bind(wxEVT_DATE_CHANGED, [this, child](wxDateEvent& event) {
          // The picker edits the date; the moment keeps its time of day.
          CTime old(child->time);
          wxDateTime date = event.GetDate();
          CTime changed(date.GetYear(), date.GetMonth() + 1, date.GetDay(), old.GetHour(), old.GetMinute(),
                        old.GetSecond());
          // A date the model cannot hold (before 1970, after 3000): the
          // picker shows the model's date again rather than one that
          // would not be stored.
          if (!SetPickerTime(child, changed.GetTime())) Update(child);
        });
        peer = picker;
        break;
      }
      case WindowClass::Static:
        peer = new StaticView(this, child);
        break;
      case WindowClass::Dialog:
        break;
    }
    if (!peer) continue;
    child->view = peer;
    if (!(child->style & WS_VISIBLE)) peer->Hide();
    Update(child);
  }
  Update(m_window);
  CentreOnScreen();
}

void DialogView::Update(HWND changed) {
  if (changed == m_window) {
    SetTitle(FromUtf8(m_window->text));
    if (m_window->bigIcon && m_window->bigIcon->width > 0) {
      wxIcon icon;
      icon.CopyFromBitmap(BitmapFor(m_window->bigIcon));
      SetIcon(icon);
    }
    Refresh();
    return;
  }
  auto* peer = static_cast<wxWindow*>(changed->view);
  if (!peer) return;
  if (changed->font) peer->SetFont(FontFor(changed->font->logFont));
  if (auto* picker = dynamic_cast<wxDatePickerCtrl*>(peer)) {
    CTime moment(changed->time);
    wxDateTime date(static_cast<wxDateTime::wxDateTime_t>(moment.GetDay()),
                    static_cast<wxDateTime::Month>(moment.GetMonth() - 1), moment.GetYear());
    if (date.IsValid() && picker->GetValue() != date) picker->SetValue(date);
  } else if (dynamic_cast<wxButton*>(peer) || dynamic_cast<wxStaticBox*>(peer)) {
    if (peer->GetLabel().utf8_string() != changed->text) peer->SetLabel(FromUtf8(changed->text));
  }
  if (GetFocus() == changed && wxWindow::FindFocus() != peer && peer->AcceptsFocus()) peer->SetFocus();
  peer->Refresh();
}

void DialogView::PopupSystemMenu(wxPoint where) {
  HMENU menu = GetSystemMenu(m_window, FALSE);
  if (!menu) return;
  wxMenu popup;
  std::vector<UINT_PTR> ids;
  for (const MenuItem& item : menu->items) {
    if (item.flags & MF_SEPARATOR) {
      popup.AppendSeparator();
    } else {
      popup.Append(wxID_HIGHEST + 1 + static_cast<int>(ids.size()), FromUtf8(item.text));
      ids.push_back(item.id);
    }
  }
  int chosen = GetPopupMenuSelectionFromUser(popup, where);
  int index = chosen - wxID_HIGHEST - 1;
  if (chosen != wxID_NONE && index >= 0 && index < static_cast<int>(ids.size())) {
    SendMessageA(m_window, WM_SYSCOMMAND, ids[static_cast<size_t>(index)], 0);
  }
}

void DialogView::OnClose(wxCloseEvent& event) {
  // The model decides: SC_CLOSE becomes the Cancel command, which ends the
  // dialog through EndDialog.
  if (event.CanVeto()) event.Veto();
  SendMessageA(m_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogView::OnCharHook(wxKeyEvent& event) {
  int key = event.GetKeyCode();
  if (key == WXK_ESCAPE) {
    SendMessageA(m_window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  if (key == WXK_SPACE && event.AltDown()) {
    PopupSystemMenu(wxPoint(0, 0));
    return;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    wxWindow* focus = wxWindow::FindFocus();
    if (dynamic_cast<wxButton*>(focus)) {
      event.Skip();  // Enter presses the focused button
      return;
    }
    for (HWND child : m_window->children) {
      if (child->windowClass == WindowClass::Button && (child->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        DeliverButtonClick(child);
        return;
      }
    }
    SendMessageA(m_window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return;
  }
  event.Skip();
}

void DialogView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (g_wxDesktop) g_wxDesktop->Paint(m_window, dc);
}

class BrevanWxApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

std::unique_ptr<DisplayDesktop> CreateWxDesktop(int argc, char** argv, std::string* error) {
  wxApp::SetInstance(new BrevanWxApp());
  int wxArgc = argc;
  if (!wxEntryStart(wxArgc, argv)) {
    if (error) *error = "cannot open the display (is DISPLAY set?)";
    return nullptr;
  }
  // Dates and texts of the controls follow the person's locale; numbers
  // that the program writes must not, so the numeric locale stays "C".
  wxUILocale::UseDefault();
  std::setlocale(LC_NUMERIC, "C");
  if (!wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    if (error) *error = "cannot start the user interface";
    return nullptr;
  }
  wxInitAllImageHandlers();
  auto desktop = std::make_unique<WxDesktop>();
  SetDesktop(desktop.get());
  return desktop;
}

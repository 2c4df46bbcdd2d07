/*
 * Puts a model dialog on the screen as a wxDialog and carries events between the two. Build makes
 * a peer for each supported child and stores it in the child's `view`; Update later copies model
 * state to a peer. Input goes the other way, as messages sent to the model's windows. For
 * painting, the wx context is registered under its window while WM_PAINT is sent, so the model's
 * code can find it by handle. RunModal clears the `view` pointers once the modal loop ends.
 */
#include "platform/ui/wx_view.h"

#include <wx/statbox.h>

#include <map>
#include <vector>

#include "platform/ui/afx_controls.h"
#include "platform/ui/wx_date_picker.h"
#include "platform/ui/wx_drawing.h"
#include "platform/win32/ctime.h"

namespace {

// The contexts of the paint events under way, by the window they draw.
std::map<HWND, DeviceContext*>& Painting() {
  static std::map<HWND, DeviceContext*> painting;
  return painting;
}

// The model paints the window (WM_PAINT) into the paint event's context.
void PaintThroughModel(HWND window, wxDC& dc) {
  // The context lives on this stack frame, so it is registered just for the length of the
  // synchronous SendMessageA call. Keying by window lets paints of different windows nest.
  WxContext context(window, &dc);
  Painting()[window] = &context;
  SendMessageA(window, WM_PAINT, 0, 0);
  Painting().erase(window);
}

}  // namespace

DeviceContext* ViewPaintContext(HWND window) {
  auto it = Painting().find(window);
  return it == Painting().end() ? nullptr : it->second;
}

bool IsViewPaintContext(DeviceContext* dc) {
  for (const auto& item : Painting()) {
    if (item.second == dc) return true;
  }
  return false;
}

DialogView* DialogViewOf(HWND window) {
  // Climbs from a control to the nearest dialog, itself included. The result is also null for a
  // dialog whose view RunModal has already let go.
  for (HWND top = window; top && IsWindow(top); top = top->parent) {
    if (top->windowClass == WindowClass::Dialog) return static_cast<DialogView*>(top->view);
  }
  return nullptr;
}

StaticView::StaticView(wxWindow* parent, HWND window)
    : wxWindow(parent, wxID_ANY, wxPoint(window->rect.left, window->rect.top),
               wxSize(window->rect.right - window->rect.left, window->rect.bottom - window->rect.top),
               wxFULL_REPAINT_ON_RESIZE | wxTRANSPARENT_WINDOW),
      m_window(window) {
  // With this style wx leaves the background alone, so OnPaint must fill it before the model
  // draws; it takes the parent's colour so that the label blends in.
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
  if (IsWindow(m_window)) PaintThroughModel(m_window, dc);
}

void StaticView::OnRightDown(wxMouseEvent& event) {
  // A static without SS_NOTIFY is transparent to the mouse: the dialog's
  // background takes the click.
  if (!(m_window->style & SS_NOTIFY)) {
    if (auto* dialog = dynamic_cast<DialogView*>(GetParent())) {
      // The popup position must be in the dialog's client coordinates, hence the way through the
      // screen: a click at (3, 4) in a static placed at (10, 20) becomes (13, 24).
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

void DialogView::RunModal() {
  // A nested dialog goes above the one that opened it, window manager
  // or not.
  CallAfter([this]() { Raise(); });
  ShowModal();
  // From here on Update finds no peer for these windows and DialogViewOf gives null, so model code
  // that runs after the dialog has ended cannot reach wx windows about to be deleted.
  m_window->view = nullptr;
  for (HWND child : m_window->children) child->view = nullptr;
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
        // Button kinds are numbers in the low style bits, not separate flags, so they are masked
        // and compared whole. BS_GROUPBOX (7) contains the bit of BS_DEFPUSHBUTTON (1), and a
        // plain bit test would confuse the two.
        if ((child->style & BS_TYPEMASK) == BS_GROUPBOX) {
          peer = new wxStaticBox(this, wxID_ANY, FromUtf8(child->text), pos, size);
        } else {
          auto* button = new wxButton(this, wxID_ANY, FromUtf8(child->text), pos, size);
          if ((child->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) button->SetDefault();
          button->Bind(wxEVT_BUTTON, [child](wxCommandEvent&) { DeliverButtonClick(child); });
          peer = button;
        }
        break;
      case WindowClass::DateTimePicker:
        peer = new DatePickerView(this, child, pos, size);
        break;
      case WindowClass::Static:
        peer = new StaticView(this, child);
        break;
      case WindowClass::Dialog:
        break;
    }
    if (!peer) continue;
    child->view = peer;
    if (!(child->style & WS_VISIBLE)) peer->Hide();
    // Runs after `view` is set, because Update finds the peer through it; this gives the new peer
    // its font and, for a picker, its date.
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
  // Children without a peer, such as nested dialogs, end here. The casts below then tell the kinds
  // of peer apart; a static needs no label, as its repaint fetches the content from the model.
  auto* peer = static_cast<wxWindow*>(changed->view);
  if (!peer) return;
  if (changed->font) peer->SetFont(FontFor(changed->font->logFont));
  if (auto* picker = dynamic_cast<DatePickerView*>(peer)) {
    picker->ShowModelDate();
  } else if (dynamic_cast<wxButton*>(peer) || dynamic_cast<wxStaticBox*>(peer)) {
    if (peer->GetLabel().utf8_string() != changed->text) peer->SetLabel(FromUtf8(changed->text));
  }
  // Moves the toolkit's focus after the model's, and only when they differ, so that a peer already
  // focused is not focused again.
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
      // Menu ids are numbered by position in `ids`, so separators use up no number. With the items
      // A, separator, B, choosing B gives wxID_HIGHEST + 2, hence index 1 and B's own command id.
      popup.Append(wxID_HIGHEST + 1 + static_cast<int>(ids.size()), FromUtf8(item.text));
      ids.push_back(item.id);
    }
  }
  int chosen = GetPopupMenuSelectionFromUser(popup, where);
  int index = chosen - wxID_HIGHEST - 1;
  // A popup dismissed without a choice gives wxID_NONE and sends nothing.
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
  // The hook sees a key before the focused control does. A branch that returns without Skip
  // consumes the key; Skip lets it go on to the control.
  int key = event.GetKeyCode();
  if (key == WXK_ESCAPE) {
    SendMessageA(m_window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  if ((key == WXK_SPACE && event.AltDown()) || key == WXK_WINDOWS_MENU || key == WXK_MENU ||
      (key == WXK_F10 && event.ShiftDown())) {
    PopupSystemMenu(wxPoint(0, 0));
    return;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    wxWindow* focus = wxWindow::FindFocus();
    if (dynamic_cast<wxButton*>(focus)) {
      event.Skip();  // Enter presses the focused button
      return;
    }
    // Enter away from a button clicks the first default push button in child order; a dialog
    // without one gets IDOK as a command.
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
  PaintThroughModel(m_window, dc);
}

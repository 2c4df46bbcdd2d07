/*
 * Models windows, messages, focus and mouse input without a display. A registry of live handles
 * decides what counts as a window, and most functions consult it before touching the object.
 * SendMessageA passes a message to the attached CWnd, or else to DefWindowProcA, which changes the
 * object and reports visible changes to the desktop. The Deliver functions turn pointer input into
 * such messages and keep track of the hovered window. DestroyWindow removes the object from its
 * parent, the registry and the focus and hover handles before freeing it.
 */
#include "platform/ui/window_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/ui/afx_menu.h"
#include "platform/ui/afx_wnd.h"
#include "platform/ui/desktop.h"
#include "platform/ui/gdi.h"
#include "platform/win32/ctime.h"

namespace {

// Never destroyed, like the font registry: CWnd objects of static storage
// look their windows up when they are destroyed at exit.
std::set<HWND>& Windows() {
  static auto* windows = new std::set<HWND>();
  return *windows;
}

// Focus and hover are plain handles that own nothing; DestroyWindow clears them when their window
// goes.
HWND g_focus = nullptr;
HWND g_hover = nullptr;

bool IsStatic(HWND w) { return w->windowClass == WindowClass::Static; }

// The window that receives the mouse: a static without SS_NOTIFY lets it
// through to its parent, in the parent's coordinates.
HWND MouseTarget(HWND window, int* x, int* y) {
  // The offset is added at each step up: point (5, 4) in a static at left 30, top 20 becomes (35,
  // 24) in its parent. A static without a parent keeps the mouse itself.
  while (window && IsStatic(window) && !(window->style & SS_NOTIFY) && window->parent) {
    *x += window->rect.left;
    *y += window->rect.top;
    window = window->parent;
  }
  return window;
}

// The window being left is still the hover window while it handles
// WM_MOUSELEAVE, so that a cursor it sets then lands on it.
void EndHover() {
  HWND previous = g_hover;
  if (previous && previous->trackingLeave) {
    // Cleared before the message goes out: one tracking request gives one WM_MOUSELEAVE, and the
    // window has to ask again for the next.
    previous->trackingLeave = false;
    SendMessageA(previous, WM_MOUSELEAVE, 0, 0);
  }
  g_hover = nullptr;
}

void PaintStatic(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  // The dialog's background shows through, as WM_CTLCOLORSTATIC gives it.
  SetBkMode(dc, TRANSPARENT);
  if ((window->style & SS_TYPEMASK) == SS_ICON) {
    DrawIcon(dc, 0, 0, window->staticIcon);
  } else {
    if (window->font) SelectObject(dc, window->font);
    // The window's rect is in its parent's coordinates, while drawing starts at (0, 0), so only
    // the size is taken over.
    RECT rect = {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    UINT format = DT_LEFT;
    if ((window->style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP) format |= DT_WORDBREAK;
    if (window->style & SS_NOPREFIX) format |= DT_NOPREFIX;
    DrawTextA(dc, window->text.c_str(), -1, &rect, format);
  }
  EndPaint(window, &paint);
}

}  // namespace

// Defined here because the header only declares CMenu, and destroying the unique_ptr needs the
// complete type.
MenuObject::~MenuObject() = default;

WindowObject::~WindowObject() {
  // Controls get the dialog's font handle with ownsFont left false, so the font is deleted once,
  // with the dialog.
  if (ownsFont && font) DeleteObject(font);
}

HWND CreateDialogWindow(const DialogTemplate& t, HWND parent) {
  auto* dialog = new WindowObject();
  // Registered at once, since messages to a window outside the registry are dropped.
  Windows().insert(dialog);
  dialog->windowClass = WindowClass::Dialog;
  dialog->text = t.caption;
  dialog->style = t.style;
  dialog->exStyle = t.exStyle;
  dialog->parent = parent;
  LOGFONTA lf = DialogLogFont(t.fontFace.c_str(), t.pointSize);
  dialog->font = CreateFontIndirectA(&lf);
  dialog->ownsFont = true;
  SIZE base = GetDesktop().DialogBaseUnits(lf);
  // Four horizontal units make one base width and eight vertical units one base height. With a
  // base width of 6, 7 units give 42 / 4 = 10.5, rounded to 11 pixels.
  auto px = [&](int dluX) { return MulDiv(dluX, base.cx, 4); };
  auto py = [&](int dluY) { return MulDiv(dluY, base.cy, 8); };
  // The far edges are converted from the sum, not by adding two rounded lengths, so neighbours
  // that share an edge in units share it in pixels. With base width 6, x = 1 and cx = 1 give edges
  // 2 and 3; rounding separately would put the right edge at 4.
  dialog->rect = RECT{px(t.x), py(t.y), px(t.x + t.cx), py(t.y + t.cy)};
  for (const DialogItemTemplate& item : t.items) {
    auto* control = new WindowObject();
    Windows().insert(control);
    switch (item.controlClass) {
      case ControlClass::Static: control->windowClass = WindowClass::Static; break;
      case ControlClass::Button: control->windowClass = WindowClass::Button; break;
      case ControlClass::DateTimePicker: control->windowClass = WindowClass::DateTimePicker; break;
    }
    control->id = item.id;
    control->style = item.style | WS_CHILD | WS_VISIBLE;
    control->parent = dialog;
    control->rect = RECT{px(item.x), py(item.y), px(item.x + item.cx), py(item.y + item.cy)};
    if (control->windowClass == WindowClass::Static && (item.style & SS_TYPEMASK) == SS_ICON) {
      // For an icon static the template text carries the resource number in decimal; atoi gives 0
      // when it is not a number.
      control->staticIcon = FindIconResource(static_cast<UINT>(std::atoi(item.text.c_str())));
    } else {
      control->text = item.text;
    }
    // A picker shows the current moment until it is set.
    if (control->windowClass == WindowClass::DateTimePicker) control->time = CTime::GetCurrentTime().GetTime();
    dialog->children.push_back(control);
    // Works only after the control is registered. The FALSE asks for no redraw, so the desktop is
    // not notified for each control.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialog->font), FALSE);
  }
  return dialog;
}

// Searches by address without reading through the pointer, so a handle whose window has been freed
// can still be asked about.
BOOL IsWindow(HWND window) { return window && Windows().count(window) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  if (g_hover == window) g_hover = nullptr;
  if (g_focus == window) g_focus = nullptr;
  SendMessageA(window, WM_DESTROY, 0, 0);
  // Iterates over a copy because each child, as it is destroyed, erases itself from this window's
  // own list.
  std::vector<HWND> children = window->children;
  for (HWND child : children) DestroyWindow(child);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  GetDesktop().WindowDestroyed(window);
  // Cut only after WM_NCDESTROY, so the attached CWnd still receives both destruction messages.
  // Clearing m_hWnd keeps it from holding a freed handle.
  if (window->attached) window->attached->m_hWnd = nullptr;
  // Without this the parent would keep a dangling child that GetDlgItem could read.
  if (window->parent && IsWindow(window->parent)) {
    auto& siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  Windows().erase(window);
  delete window;
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return 0;
  // An attached CWnd gets the message first and alone; the default handling below is not run from
  // here in that case.
  if (window->attached) return window->attached->WindowProc(message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return 0;
  switch (message) {
    case WM_SETFONT:
      window->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) GetDesktop().WindowChanged(window);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(window->font);
    case WM_SETICON: {
      // Every value other than ICON_BIG selects the small icon. The icon replaced is returned, not
      // freed, so it remains the caller's concern.
      HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
      HICON previous = slot;
      slot = reinterpret_cast<HICON>(lParam);
      GetDesktop().WindowChanged(window);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETTEXT:
      window->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      GetDesktop().WindowChanged(window);
      return TRUE;
    case WM_PAINT:
      if (IsStatic(window)) PaintStatic(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for Windows' own use and masked off:
      // 0xF063 still counts as SC_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      // A dialog takes closing as its Cancel command.
      if (window->windowClass == WindowClass::Dialog) {
        // The dialog is not destroyed here; it stays open until its command handler ends it. The
        // zero lParam says that no control sent the command.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      } else {
        DestroyWindow(window);
      }
      return 0;
    default:
      return 0;
  }
}

HWND GetDlgItem(HWND dialog, int id) {
  if (!IsWindow(dialog)) return nullptr;
  // Looks at direct children in creation order, so among controls sharing an id, such as
  // IDC_STATIC, the first one is found.
  for (HWND child : dialog->children) {
    if (child->id == id) return child;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND window) { return IsWindow(window) ? window->id : 0; }
HWND GetParent(HWND window) { return IsWindow(window) ? window->parent : nullptr; }

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!IsWindow(window)) return FALSE;
  return static_cast<BOOL>(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

LONG GetWindowLongA(HWND window, int index) {
  if (!IsWindow(window)) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(window->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG>(window->exStyle);
  return 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  if (!IsWindow(window)) return 0;
  // Only the two style words can be set. Zero is returned for another index or a dead window, but
  // also when the previous style was zero.
  DWORD* slot = index == GWL_STYLE ? &window->style : index == GWL_EXSTYLE ? &window->exStyle : nullptr;
  if (!slot) return 0;
  LONG previous = static_cast<LONG>(*slot);
  *slot = static_cast<DWORD>(value);
  GetDesktop().WindowChanged(window);
  return previous;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!IsWindow(window) || !rect) return FALSE;
  *rect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
  return TRUE;
}

// The area and the erase flag are ignored: the desktop is told that the whole window changed.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  if (!IsWindow(window)) return FALSE;
  GetDesktop().WindowChanged(window);
  return TRUE;
}

BOOL IsIconic(HWND window) { return IsWindow(window) && window->iconic ? TRUE : FALSE; }

HWND SetFocus(HWND window) {
  HWND previous = g_focus;
  // Null or a dead handle takes the focus away from every window. No focus message is sent to
  // either side.
  g_focus = IsWindow(window) ? window : nullptr;
  if (g_focus) GetDesktop().WindowChanged(g_focus);
  return previous;
}

HWND GetFocus() { return g_focus; }

HMENU GetSystemMenu(HWND window, BOOL revert) {
  if (!IsWindow(window) || !(window->style & WS_SYSMENU)) return nullptr;
  // Drops the menu with all items added to it; handles obtained earlier become invalid, and the
  // next call without revert builds a new menu holding just the close item.
  if (revert) {
    window->systemMenu.reset();
    return nullptr;
  }
  if (!window->systemMenu) {
    window->systemMenu = std::make_unique<MenuObject>();
    window->systemMenu->items.push_back(MenuItem{MF_STRING, SC_CLOSE, "&Закрыть\tAlt+F4"});
  }
  // The window owns the menu, so the handle lives no longer than the window does.
  return window->systemMenu.get();
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  if (!menu) return FALSE;
  // A separator loses its id and text whatever the caller passed; a null text becomes an empty
  // one.
  menu->items.push_back(MenuItem{flags, (flags & MF_SEPARATOR) ? 0 : id, (flags & MF_SEPARATOR) || !text ? "" : text});
  return TRUE;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!IsWindow(dialog)) return FALSE;
  // Flag and result are stored before the desktop is told, so they are in place when EndModal
  // looks at the dialog. Nothing reads the dialog afterwards, as it may be gone by then.
  dialog->modalEnded = true;
  dialog->modalResult = result;
  GetDesktop().EndModal(dialog);
  return TRUE;
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // Multiplied in 64 bits, since two large ints would overflow before the division brings the
  // result down.
  long long product = static_cast<long long>(number) * numerator;
  long long d = denominator;
  // The sign moves into the product, leaving a positive divisor to round with. 7 * 6 / 4 gives (42
  // + 2) / 4 = 11, and -7 * 6 / 4 gives -11.
  if (d < 0) {
    d = -d;
    product = -product;
  }
  // Rounds half away from zero, as Windows does.
  long long result = product >= 0 ? (product + d / 2) / d : -((-product + d / 2) / d);
  return static_cast<int>(result);
}

BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT track) { return TrackMouseEvent(track); }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT) || !IsWindow(track->hwndTrack)) return FALSE;
  // TME_LEAVE alone arms the notice and TME_LEAVE with TME_CANCEL disarms it. Other requests
  // succeed without any effect.
  if (track->dwFlags & TME_LEAVE) track->hwndTrack->trackingLeave = !(track->dwFlags & TME_CANCEL);
  return TRUE;
}

void DeliverMouseMove(HWND window, int x, int y) {
  HWND target = MouseTarget(window, &x, &y);
  if (!IsWindow(target)) return;
  // The old window is told before g_hover changes. Moves within the same target skip this, so its
  // tracking stays armed.
  if (g_hover != target) EndHover();
  g_hover = target;
  SendMessageA(target, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void DeliverMouseLeave(HWND window) {
  // Such a static passed its moves to the parent, so leaving it does not mean leaving the parent.
  if (!IsWindow(window) || (IsStatic(window) && !(window->style & SS_NOTIFY))) return;
  // A leave that arrives after the pointer has already entered another window is ignored.
  if (g_hover == window) EndHover();
}

void DeliverLButtonDown(HWND window, int x, int y) {
  HWND target = MouseTarget(window, &x, &y);
  if (!IsWindow(target)) return;
  SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void DeliverButtonClick(HWND button) {
  if (!IsWindow(button) || !button->parent) return;
  // The parent gets the command, with the id in the low word and the button's handle in lParam,
  // unlike the Cancel sent on closing.
  SendMessageA(button->parent, WM_COMMAND, MAKEWPARAM(button->id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

HWND GetHoverWindow() { return g_hover; }

/*
 * Ties framework objects to windows and routes the windows' messages. WindowProc notes the
 * message, tries the message map through OnWndMsg and falls back to DefWindowProc; WM_COMMAND
 * takes a way of its own through OnCommand and OnCmdMsg. The tie has two sides, m_hWnd here and
 * the window's attached pointer, and Attach and Detach change both. Most other methods pass m_hWnd
 * to the window function of the same purpose.
 */
#include "platform/ui/afx_wnd.h"

#include "platform/ui/afx_menu.h"

CWnd::~CWnd() {
  // The window may be gone by now or tied to another object, whose link must not be cleared.
  if (m_hWnd && IsWindow(m_hWnd) && m_hWnd->attached == this) m_hWnd->attached = nullptr;
}

CWnd* CWnd::FromHandle(HWND window) {
  if (!window || !IsWindow(window)) return nullptr;
  if (window->attached) return window->attached;
  if (!window->temporary) {
    // Only m_hWnd is set, not the window's attached pointer, so the window stays free for Attach,
    // and an object attached later is returned in place of this one.
    window->temporary = std::make_unique<CWnd>();
    window->temporary->m_hWnd = window;
  }
  return window->temporary.get();
}

BOOL CWnd::Attach(HWND window) {
  // An object holds one window at a time: m_hWnd must be null, as after Detach, before another is
  // taken.
  if (!window || m_hWnd || !IsWindow(window)) return FALSE;
  m_hWnd = window;
  window->attached = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND window = m_hWnd;
  if (window && IsWindow(window) && window->attached == this) window->attached = nullptr;
  m_hWnd = nullptr;
  return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
  if (!Attach(window)) return FALSE;
  // Runs after the attachment, so an override can already use m_hWnd.
  PreSubclassWindow();
  return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A handler may send this window another message, which enters here again. Putting the outer
  // message back afterwards lets a later Default() pass on the right one.
  CurrentMessage saved = m_current;
  m_current = {message, wParam, lParam};
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  m_current = saved;
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    // FALSE for an unmapped command sends it on to the default handling in WindowProc.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 0;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
  if (!entry) return FALSE;
  *result = entry->pfn(this, wParam, lParam);
  return TRUE;
}

// The low word is the id and the high word the notification code: 0x00030065 is id 101 with code
// 3.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), HIWORD(wParam)); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
void CWnd::SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }

void CWnd::GetWindowText(CString& text) const {
  // Reads the text stored in the window and sends no message for it; a missing window gives an
  // empty text.
  text = m_hWnd && IsWindow(m_hWnd) ? m_hWnd->text.c_str() : "";
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (!m_hWnd) return FALSE;
  DWORD style = GetStyle();
  // Removal comes first, so a bit named in both arguments ends up set. Style 5 with remove 1 and
  // add 2 becomes 6.
  DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
  return TRUE;
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0))); }

void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  return reinterpret_cast<HICON>(
      ::SendMessageA(m_hWnd, WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

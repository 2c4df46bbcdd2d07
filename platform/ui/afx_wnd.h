// CWnd: the framework's window object, attached to a window of the model.
// Messages sent to the window run through WindowProc: the message map
// first, then the window class's default handling. A handler that "passes
// the message on" calls Default(), which hands the message being handled to
// the default handling.
#pragma once

#include "platform/ui/afx_gdi.h"
#include "platform/ui/afx_msgmap.h"
#include "platform/ui/window_object.h"
#include "platform/win32/cstring.h"

class CMenu;

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  // Detaches from a window that still exists (it is not destroyed).
  ~CWnd() override;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT: as in MFC

  // The attached CWnd of the window, else a temporary one that receives no
  // messages and lives as long as the window.
  static CWnd* FromHandle(HWND window);
  BOOL Attach(HWND window);
  HWND Detach();
  // Attaches, then calls PreSubclassWindow: from now on the window's
  // messages run through this object's message map.
  BOOL SubclassWindow(HWND window);

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  CWnd* GetDlgItem(int id) const;
  CWnd* GetParent() const;
  int GetDlgCtrlID() const;
  void SetWindowText(LPCSTR text);
  void GetWindowText(CString& text) const;
  DWORD GetStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  // The font (WM_GETFONT) as a temporary CFont, null when the window has none.
  CFont* GetFont() const;
  void SetFont(CFont* font, BOOL redraw = TRUE);
  HICON SetIcon(HICON icon, BOOL bigIcon);
  void GetClientRect(LPRECT rect) const;
  void Invalidate(BOOL erase = TRUE);
  BOOL IsIconic() const;
  CMenu* GetSystemMenu(BOOL revert) const;
  virtual BOOL DestroyWindow();

  HWND m_hWnd = nullptr;

 protected:
  virtual void PreSubclassWindow() {}
  // Message map dispatch; FALSE when no entry handled the message.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default handling of the message being handled now.
  LRESULT Default();

  // Handlers whose default is the window class's own handling.
  void OnPaint() { Default(); }
  void OnDestroy() { Default(); }
  void OnSysCommand(UINT, LPARAM) { Default(); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

 private:
  struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  CurrentMessage m_current = {WM_NULL, 0, 0};
};

// The windows of the display-free model. A window handle points at one of
// these: its class, id, text, styles, position in pixels, font, value and
// children. Messages reach the CWnd attached to the window (its message
// map) or else the class's own default handling (DefWindowProcA).
// Everything here runs on the one user-interface thread; nothing locks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/ui/windows_types.h"
#include "platform/win32/localtime.h"

class CWnd;

enum class WindowClass { Dialog, Static, Button, DateTimePicker };

struct MenuItem {
  UINT flags;
  UINT_PTR id;
  std::string text;
};

struct MenuObject {
  std::vector<MenuItem> items;
  std::unique_ptr<class CMenu> wrapper;  // the temporary CMenu of FromHandle
  ~MenuObject();
};

struct WindowObject {
  WindowClass windowClass = WindowClass::Static;
  int id = 0;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect = {0, 0, 0, 0};  // in the parent's client coordinates (screen for dialogs)
  HFONT font = nullptr;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  HICON staticIcon = nullptr;  // an SS_ICON static's picture
  __time64_t time = 0;         // a date-time picker's moment
  HWND parent = nullptr;
  std::vector<HWND> children;
  CWnd* attached = nullptr;               // the CWnd whose message map receives messages
  std::unique_ptr<CWnd> temporary;        // the CWnd of FromHandle when none is attached
  std::unique_ptr<MenuObject> systemMenu;
  bool iconic = false;
  bool ownsFont = false;                  // the dialog's template font, deleted with it
  bool trackingLeave = false;             // _TrackMouseEvent(TME_LEAVE) is pending
  bool modalEnded = false;
  INT_PTR modalResult = 0;
  void* view = nullptr;                   // the view's peer, if any

  ~WindowObject();
};

// Creates a dialog and its controls from a template, converting dialog
// units to pixels through the dialog font's base units; every control gets
// WM_SETFONT with the dialog font. No message reaches the dialog itself.
HWND CreateDialogWindow(const DialogTemplate& dialogTemplate, HWND parent);
// Sends WM_DESTROY to the window and then to its children, detaches their
// CWnds and frees them. FALSE for a window that does not exist.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
#define SendMessage SendMessageA
// The default handling of a message by the window's class.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND GetParent(HWND window);
BOOL SetWindowTextA(HWND window, LPCSTR text);
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL IsIconic(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
// Ends a modal dialog with `result`; the desktop closes its window.
BOOL EndDialog(HWND dialog, INT_PTR result);
int MulDiv(int number, int numerator, int denominator);

BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT track);
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);

// Mouse input as the view (or a test) delivers it, in client coordinates of
// the window under the pointer. A move onto another window ends the stay on
// the previous one (WM_MOUSELEAVE when it is tracking). The pointer enters
// a static control only when it has SS_NOTIFY; otherwise the parent gets
// the message, as with Windows' transparent hit test.
void DeliverMouseMove(HWND window, int x, int y);
void DeliverMouseLeave(HWND window);
void DeliverLButtonDown(HWND window, int x, int y);
// A click on a push button: WM_COMMAND with BN_CLICKED to its parent.
void DeliverButtonClick(HWND button);
// The window that the pointer is in, or null.
HWND GetHoverWindow();

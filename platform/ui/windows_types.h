// Handles, geometry, messages and style bits of the Windows user interface,
// as far as the dialogs of this program use them. A handle points at an
// object of the display-free model (window_object.h, gdi.h); it is opaque
// to everything above platform/.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

// Declared without their contents, so code that includes only this header can pass handles on but
// not look inside them.
struct WindowObject;
struct FontObject;
struct IconObject;
struct CursorObject;
struct MenuObject;
class DeviceContext;

typedef WindowObject* HWND;
typedef FontObject* HFONT;
typedef IconObject* HICON;
typedef HICON HCURSOR;  // as on Windows, a cursor is an icon with a hot spot
typedef MenuObject* HMENU;
typedef DeviceContext* HDC;
// Untyped so that one call can take different kinds of drawing object; the compiler does not check
// which kind is passed.
typedef void* HGDIOBJ;
typedef void* HINSTANCE;
typedef DWORD COLORREF;

// Red lies in the lowest byte: RGB(255, 128, 0) is 0x000080FF. Each part is cut to a byte first,
// so 256 becomes 0 and does not spill into the next colour.
#define RGB(r, g, b) (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                                            (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c) & 0xff))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xff))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xff))

// Carries a 16-bit number in a pointer. The result must not be read as a string; IS_INTRESOURCE
// tells the two apart.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// True when nothing is set above the low 16 bits, which includes a null pointer.
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
// The first argument goes into the low word. The step through DWORD keeps a set top bit from being
// sign-extended when the result is wider than 32 bits.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// The cast to short restores the sign of points left of or above the window: a low word of 0xFFFB
// reads as -5, not 65531.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
// Right and bottom lie just past the area, so the size is the plain difference of the edges.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x, int y) : POINT{x, y} {}
  // Unpacks the position of a mouse message. It is explicit so that an integer does not turn into
  // a point unnoticed.
  explicit CPoint(LPARAM lParam) : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)} {}
};

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx, int cy) : SIZE{cx, cy} {}
  CSize(const SIZE& s) : SIZE(s) {}  // NOLINT: implicit as in MFC
};

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}  // NOLINT: implicit as in MFC
  // Edges are not put in order: left 10 and right 4 give a width of -6.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // Lets a CRect be passed without & where a RECT pointer is expected. The pointer refers to this
  // object and lasts no longer than it does.
  operator LPRECT() { return this; }
  operator const RECT*() const { return this; }
};

// Fonts.
#define LF_FACESIZE 32
#define FW_NORMAL 400
#define FW_BOLD 700
struct LOGFONTA {
  LONG lfHeight;  // negative: character height in pixels; positive: cell height
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // The terminating zero counts, which leaves room for 31 characters of the name.
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;
#define DEFAULT_CHARSET 1

// Messages.
#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_SETFOCUS 0x0007
#define WM_SETTEXT 0x000C
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_QUERYDRAGICON 0x0037
#define WM_ICONERASEBKGND 0x0027
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_SETICON 0x0080
#define WM_NCDESTROY 0x0082
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_MOUSELEAVE 0x02A3

#define ICON_SMALL 0
#define ICON_BIG 1

// Notification codes and command ids.
#define BN_CLICKED 0
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
// Shared by controls that the program does not look up, so it does not identify a single one.
#define IDC_STATIC (-1)

// System commands.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
// Includes the WS_BORDER bit, so a test for a caption has to compare the masked value with the
// whole of WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// The same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same as WS_TABSTOP; which is meant depends on
// whether the window is a control or a top-level window.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_EX_APPWINDOW 0x00040000L
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define DS_FIXEDSYS 0x0008L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Static control styles.
#define SS_LEFT 0x00000000L
#define SS_ICON 0x00000003L
// The low five bits hold a number, not separate flags: mask first, then compare. Style 0x103 masks
// to 3, an SS_ICON with SS_NOTIFY.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_LEFTNOWORDWRAP 0x0000000CL

// Button styles.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_GROUPBOX 0x00000007L
// Button kinds are numbers too: BS_GROUPBOX (7) contains the bit of BS_DEFPUSHBUTTON (1), so test
// them after masking.
#define BS_TYPEMASK 0x0000000FL

// Date-time picker styles.
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_RIGHTALIGN 0x0020
#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// Drawing.
#define TRANSPARENT 1
#define OPAQUE 2
#define DT_LEFT 0x0000
#define DT_WORDBREAK 0x0010
#define DT_NOPREFIX 0x0800

#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50

// Cursors.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_HAND MAKEINTRESOURCEA(32649)

// Mouse tracking.
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
// A modifier, used together with the request that it takes back.
#define TME_CANCEL 0x80000000
struct TRACKMOUSEEVENT {
  // Must be set to sizeof(TRACKMOUSEEVENT) before the call; TrackMouseEvent refuses any other
  // value.
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

// Mouse key flags of the mouse messages.
#define MK_LBUTTON 0x0001

// Menus.
#define MF_STRING 0x00000000L
#define MF_SEPARATOR 0x00000800L

// Message boxes.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
// Buttons and icon are separate numbers within one value: 0x24 splits into 0x04 (MB_YESNO) and
// 0x20 (MB_ICONQUESTION). MB_ICONWARNING contains the bits of the error and question icons, so
// compare after masking.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L

// Show commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

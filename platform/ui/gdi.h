// Fonts, icons, cursors and device contexts of the display-free model.
//
// A font is its description (LOGFONTA); a view turns it into a real font.
// A device context keeps the drawing state (font, colours, background mode)
// and hands the drawing itself to its implementation: the view's painter on
// a display, a recorder in tests, a measurer with fixed metrics otherwise.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/windows_types.h"

struct FontObject {
  LOGFONTA logFont;
};

struct IconObject {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
  int cursorId = 0;               // a system cursor: its IDC_ number; 0 for icons
};

class DeviceContext {
 public:
  explicit DeviceContext(HWND window);
  virtual ~DeviceContext() = default;

  HWND window() const { return m_window; }
  HFONT font() const { return m_font; }
  COLORREF textColor() const { return m_textColor; }
  int bkMode() const { return m_bkMode; }

  HFONT SelectFont(HFONT font);
  COLORREF SetTextColor(COLORREF color);
  int SetBkMode(int mode);

  // Text in the selected font and text colour, its top-left at (x, y).
  virtual void DrawTextAt(int x, int y, const std::string& text) = 0;
  virtual SIZE MeasureText(const std::string& text) = 0;
  virtual void DrawIconAt(int x, int y, HICON icon) = 0;

 private:
  HWND m_window;
  HFONT m_font;
  COLORREF m_textColor = RGB(0, 0, 0);
  int m_bkMode = OPAQUE;
};

// Fixed metrics, for the model without a display: each character is as wide
// as the font's height in points (6 pixels at 8 points, one more in bold),
// a line as high as 13/11 of the character height. They give the classic
// dialog base units of 6 by 13 pixels for the 8-point dialog font.
SIZE ModelTextExtent(const LOGFONTA& font, const std::string& text);

// A device context that draws nothing and measures with the fixed metrics.
class MeasuringContext : public DeviceContext {
 public:
  explicit MeasuringContext(HWND window) : DeviceContext(window) {}
  void DrawTextAt(int, int, const std::string&) override {}
  SIZE MeasureText(const std::string& text) override;
  void DrawIconAt(int, int, HICON) override {}
};

// The font of "System" that a device context starts with.
HFONT SystemFont();
// The description of the dialog font for a template's face and points.
LOGFONTA DialogLogFont(const char* face, int pointSize);

HFONT CreateFontIndirectA(const LOGFONTA* logFont);
// Copies a font's description; returns the bytes copied (0 on failure).
int GetObjectA(HGDIOBJ object, int size, void* buffer);
// Deletes a font made by CreateFontIndirectA; FALSE for anything else.
BOOL DeleteObject(HGDIOBJ object);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // fonts only
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
// Left-aligned text in the rectangle; DT_WORDBREAK breaks lines at blanks,
// and without DT_NOPREFIX "&x" underlines nothing but drops the "&" ("&&"
// stays one "&"). Returns the height drawn.
int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// Icons and cursors. A null module loads a system cursor (IDC_ARROW,
// IDC_HAND, IDC_WAIT); icons come from the program's resources.
HICON LoadIconA(HINSTANCE module, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int GetSystemMetrics(int index);

// Device contexts of a window, from the desktop: a client context for
// measuring, and the paint context of WM_PAINT.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

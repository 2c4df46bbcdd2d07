// The framework's wrappers of fonts and device contexts.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/win32/cstring.h"

class CWnd;

class CFont {
 public:
  CFont() = default;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  // Deletes the font object it holds.
  ~CFont();

  BOOL CreateFontIndirect(const LOGFONTA* logFont);
  int GetLogFont(LOGFONTA* logFont) const;
  BOOL Attach(HFONT font);
  HFONT Detach();
  BOOL DeleteObject();
  HFONT GetSafeHandle() const { return m_hObject; }
  operator HFONT() const { return m_hObject; }  // NOLINT: as in MFC

  // A wrapper that does not own the font, valid while the font lives.
  static CFont* FromHandle(HFONT font);

  HFONT m_hObject = nullptr;
};

class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC() = default;

  HDC GetSafeHdc() const { return m_hDC; }
  // Selects the font and returns the one it replaced; a CFont without a
  // font object changes nothing and gives null.
  CFont* SelectObject(CFont* font);
  int SetBkMode(int mode);
  COLORREF SetTextColor(COLORREF color);
  BOOL TextOut(int x, int y, const CString& text);
  BOOL TextOut(int x, int y, LPCSTR text, int length);
  CSize GetTextExtent(const CString& text) const;
  BOOL DrawIcon(int x, int y, HICON icon);

  HDC m_hDC = nullptr;
};

// The context of WM_PAINT, for the life of the object.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps = {};

 private:
  HWND m_hWnd;
};

// A context of a window's client area, for the life of the object.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 private:
  HWND m_hWnd;
};

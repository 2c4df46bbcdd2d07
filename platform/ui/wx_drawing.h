// The model's fonts, colours and icons as wx ones, and a model device
// context that draws on a wx one. Private to the wx view files.
#pragma once

#include <wx/wx.h>
#include <wx/dcscreen.h>

#include <string>

#include "platform/ui/gdi.h"

wxString FromUtf8(const std::string& text);
// "MS Shell Dlg" at 8 points is the desktop's default dialog font; other
// sizes scale from it.
wxFont FontFor(const LOGFONTA& lf);
wxColour ColourFor(COLORREF c);
wxBitmap BitmapFor(HICON icon);

// A model device context over a wx one.
class WxContext : public DeviceContext {
 public:
  WxContext(HWND window, wxDC* dc) : DeviceContext(window), m_dc(dc) {}
  void DrawTextAt(int x, int y, const std::string& text) override;
  SIZE MeasureText(const std::string& text) override;
  void DrawIconAt(int x, int y, HICON icon) override;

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

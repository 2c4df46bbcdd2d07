/*
 * Turns the model's strings, fonts, colours and icons into wx objects, and draws and measures with
 * them on a wx DC. WxContext sets the font again on every text call, and drawing and measuring
 * both take it from FontFor, so a measured size matches the text drawn later.
 */
#include "platform/ui/wx_drawing.h"

#include <wx/image.h>

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

wxFont FontFor(const LOGFONTA& lf) {
  wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  double points = (lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight) * 72.0 / 96.0;
  // A height of 0 counts as 8 points, which leaves the base size unscaled; -16 gives 12 points, so
  // 1.5 times the base.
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
      // Rows run one after another without padding, each pixel with alpha in the high byte, then
      // red, green and blue: 0x80FF0000 is half-transparent red.
      uint32_t p = icon->pixels[static_cast<size_t>(y * icon->width + x)];
      image.SetRGB(x, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
      image.SetAlpha(x, y, static_cast<unsigned char>(p >> 24));
    }
  }
  return wxBitmap(image);
}

void WxContext::DrawTextAt(int x, int y, const std::string& text) {
  m_dc->SetFont(FontFor(font()->logFont));
  m_dc->SetTextForeground(ColourFor(textColor()));
  m_dc->SetBackgroundMode(bkMode() == OPAQUE ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
  m_dc->DrawText(FromUtf8(text), x, y);
}

SIZE WxContext::MeasureText(const std::string& text) {
  m_dc->SetFont(FontFor(font()->logFont));
  wxCoord w = 0, h = 0;
  // An empty text still has a line's height.
  m_dc->GetTextExtent(text.empty() ? wxString("X") : FromUtf8(text), &w, &h);
  return SIZE{text.empty() ? 0 : w, h};
}

void WxContext::DrawIconAt(int x, int y, HICON icon) {
  if (icon && icon->width > 0) m_dc->DrawBitmap(BitmapFor(icon), x, y, true);
}

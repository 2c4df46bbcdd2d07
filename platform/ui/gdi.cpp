/*
 * Implements GDI-style calls over plain objects, so that the model runs without a display. The
 * free functions check their arguments and forward to a DeviceContext, whose virtual methods draw
 * and measure. Contexts come from the current desktop and must go back to it through ReleaseDC or
 * EndPaint. Shared state is the set of live fonts, which decides what GetObjectA and DeleteObject
 * accept, and the current cursor.
 */
#include "platform/ui/gdi.h"

#include <cstring>
#include <set>

#include "platform/ui/desktop.h"
#include "platform/ui/resources.h"

namespace {

// Never destroyed: fonts held in static objects are deleted at exit, in an
// order that may come after this set's own destruction.
std::set<FontObject*>& Fonts() {
  static auto* fonts = new std::set<FontObject*>();
  return *fonts;
}

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte Cyrillic letter
// counts once.
int Utf8Length(const std::string& text) {
  int n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

HCURSOR g_cursor = nullptr;

}  // namespace

DeviceContext::DeviceContext(HWND window) : m_window(window), m_font(SystemFont()) {}

// Null changes nothing and returns null, so m_font, which starts as the system font, is never null
// and MeasureText can dereference it. Only the pointer is kept: a font must not be deleted while
// it is selected.
HFONT DeviceContext::SelectFont(HFONT font) {
  HFONT previous = m_font;
  if (font) m_font = font;
  return font ? previous : nullptr;
}

COLORREF DeviceContext::SetTextColor(COLORREF color) {
  COLORREF previous = m_textColor;
  m_textColor = color;
  return previous;
}

int DeviceContext::SetBkMode(int mode) {
  int previous = m_bkMode;
  m_bkMode = mode;
  return previous;
}

SIZE ModelTextExtent(const LOGFONTA& font, const std::string& text) {
  // A negative lfHeight is the character height itself; a positive one is a line height, scaled by
  // 11/13 with rounding: 13 gives (143 + 6) / 13 = 11.
  LONG height = font.lfHeight < 0 ? -font.lfHeight : (font.lfHeight * 11 + 6) / 13;
  if (height == 0) height = 11;
  LONG width = (height * 6 + 5) / 11 + (font.lfWeight >= FW_BOLD ? 1 : 0);
  return SIZE{width * Utf8Length(text), (height * 13 + 5) / 11};
}

SIZE MeasuringContext::MeasureText(const std::string& text) { return ModelTextExtent(font()->logFont, text); }

HFONT SystemFont() {
  static FontObject system = {DialogLogFont("System", 10)};
  return &system;
}

LOGFONTA DialogLogFont(const char* face, int pointSize) {
  LOGFONTA lf = {};
  // Points become pixels at 96 per inch, rounded: 8 points give 804 / 72 = 11. The minus sign
  // marks a character height, as ModelTextExtent reads it.
  lf.lfHeight = -((pointSize * 96 + 36) / 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (!logFont) return nullptr;
  auto* font = new FontObject{*logFont};
  font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  Fonts().insert(font);
  return font;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  auto* font = static_cast<FontObject*>(object);
  // The address is looked up before anything is read through it. The system font needs its own
  // test because it is never in the set.
  if (!font || (font != SystemFont() && !Fonts().count(font))) return 0;
  if (!buffer) return static_cast<int>(sizeof(LOGFONTA));
  int n = size < static_cast<int>(sizeof(LOGFONTA)) ? size : static_cast<int>(sizeof(LOGFONTA));
  std::memcpy(buffer, &font->logFont, static_cast<size_t>(n));
  return n;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto* font = static_cast<FontObject*>(object);
  // The system font and null are not in the set, so they give FALSE and are not deleted.
  if (!Fonts().erase(font)) return FALSE;
  delete font;
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return dc ? dc->SelectFont(static_cast<HFONT>(object)) : nullptr; }
COLORREF SetTextColor(HDC dc, COLORREF color) { return dc ? dc->SetTextColor(color) : 0; }
int SetBkMode(HDC dc, int mode) { return dc ? dc->SetBkMode(mode) : 0; }

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (!dc || !text || length < 0) return FALSE;
  dc->DrawTextAt(x, y, std::string(text, static_cast<size_t>(length)));
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  if (!dc || !text || !size || length < 0) return FALSE;
  *size = dc->MeasureText(std::string(text, static_cast<size_t>(length)));
  return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
  if (!dc || !text || !rect) return 0;
  std::string all = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
  if (!(format & DT_NOPREFIX)) {
    std::string plain;
    for (size_t i = 0; i < all.size(); ++i) {
      // In "&&" the first is skipped and the second kept; a single "&" at the very end stays, as
      // nothing follows it.
      if (all[i] == '&' && i + 1 < all.size()) ++i;
      plain += all[i];
    }
    all = plain;
  }
  int width = rect->right - rect->left;
  int y = rect->top;
  int lineHeight = dc->MeasureText("X").cy;
  std::string line;
  auto flush = [&]() {
    dc->DrawTextAt(rect->left, y, line);
    y += lineHeight;
    line.clear();
  };
  size_t i = 0;
  while (i < all.size()) {
    size_t space = all.find(' ', i);
    std::string word = all.substr(i, space == std::string::npos ? std::string::npos : space - i);
    i = space == std::string::npos ? all.size() : space + 1;
    std::string candidate = line.empty() ? word : line + " " + word;
    // The break comes before the word that would overflow. An empty line takes any word, so one
    // wider than the rectangle overruns it. At 6 pixels a character and a width of 40, "aaa bbb"
    // measures 42 and takes two lines.
    if ((format & DT_WORDBREAK) && !line.empty() && dc->MeasureText(candidate).cx > width) {
      flush();
      line = word;
    } else {
      line = candidate;
    }
  }
  if (!line.empty()) flush();
  return y - rect->top;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  if (!dc || !icon) return FALSE;
  dc->DrawIconAt(x, y, icon);
  return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  return FindIconResource(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
}

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name) {
  if (module || !IS_INTRESOURCE(name)) return nullptr;
  int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
  // Static, so an id gives the same handle on each call and handles can be compared.
  static IconObject arrow, hand, wait;
  arrow.cursorId = 32512;
  hand.cursorId = 32649;
  wait.cursorId = 32514;
  switch (id) {
    case 32512: return &arrow;
    case 32649: return &hand;
    case 32514: return &wait;
    default: return nullptr;
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_cursor;
  // Stored before the desktop is told, so GetCursor already returns the new cursor during
  // CursorChanged.
  g_cursor = cursor;
  GetDesktop().CursorChanged(cursor);
  return previous;
}

HCURSOR GetCursor() { return g_cursor; }

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

HDC GetDC(HWND window) { return GetDesktop().ClientContext(window); }

int ReleaseDC(HWND, HDC dc) {
  if (!dc) return 0;
  GetDesktop().ReleaseContext(dc);
  return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  HDC dc = GetDesktop().PaintContext(window);
  if (paint) *paint = PAINTSTRUCT{dc, FALSE, {0, 0, 0, 0}};
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  GetDesktop().EndPaintContext(paint->hdc);
  return TRUE;
}

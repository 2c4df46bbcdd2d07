/*
 * Wraps fonts and device contexts over the GDI calls. A CFont deletes its handle when destroyed,
 * but the wrappers from FromHandle are detached first, so the handles they name stay alive.
 * CDC::SelectObject returns the former font as such a wrapper, for the caller to select again
 * later. CPaintDC and CClientDC obtain their context on construction and give it back on
 * destruction.
 */
#include "platform/ui/afx_gdi.h"

#include <map>
#include <memory>

#include "platform/ui/afx_wnd.h"

namespace {

// The non-owning wrappers that FromHandle gives out, kept for the program's
// life; they let go of their handle before they are freed.
struct TemporaryFonts {
  std::map<HFONT, std::unique_ptr<CFont>> fonts;
  ~TemporaryFonts() {
    for (auto& item : fonts) item.second->Detach();
  }
};

TemporaryFonts& Temporaries() {
  static TemporaryFonts temporaries;
  return temporaries;
}

}  // namespace

CFont::~CFont() { DeleteObject(); }

BOOL CFont::CreateFontIndirect(const LOGFONTA* logFont) {
  // Lets go of a font held from an earlier call, whose handle would otherwise be lost.
  DeleteObject();
  m_hObject = ::CreateFontIndirectA(logFont);
  return m_hObject != nullptr;
}

int CFont::GetLogFont(LOGFONTA* logFont) const { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), logFont); }

BOOL CFont::Attach(HFONT font) {
  if (!font) return FALSE;
  m_hObject = font;
  return TRUE;
}

HFONT CFont::Detach() {
  HFONT font = m_hObject;
  m_hObject = nullptr;
  return font;
}

BOOL CFont::DeleteObject() {
  if (!m_hObject) return FALSE;
  BOOL ok = ::DeleteObject(m_hObject);
  // Cleared even if the call failed, so the destructor does not try the handle a second time.
  m_hObject = nullptr;
  return ok;
}

CFont* CFont::FromHandle(HFONT font) {
  if (!font) return nullptr;
  // A handle not seen before gets an empty slot, filled below; asked again, it yields the same
  // wrapper. Entries are not erased, so the pointer stays good until the program ends.
  auto& slot = Temporaries().fonts[font];
  if (!slot) {
    slot = std::make_unique<CFont>();
    slot->m_hObject = font;
  }
  return slot.get();
}

CFont* CDC::SelectObject(CFont* font) {
  // Without a font handle nothing is selected and the context keeps its current font.
  if (!font || !font->m_hObject) return nullptr;
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}

int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
BOOL CDC::TextOut(int x, int y, const CString& text) { return ::TextOutA(m_hDC, x, y, text, text.GetLength()); }
BOOL CDC::TextOut(int x, int y, LPCSTR text, int length) { return ::TextOutA(m_hDC, x, y, text, length); }

CSize CDC::GetTextExtent(const CString& text) const {
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(m_hDC, text, text.GetLength(), &size);
  return CSize(size);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

// The window handle is copied, so the destructor ends the paint on the same window even if the
// CWnd has been detached meanwhile.
CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) {
  m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }

CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { m_hDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, m_hDC); }

/*
 * SetBoldFont tells its first call from later ones by the shared font's handle; a failed creation
 * leaves that empty, so the next call tries again.
 */
#include "support/bold_font.h"

#include "platform/ui/afxwin.h"

namespace {
CFont& BoldFont() {
  static CFont font;  // deleted at program exit
  return font;
}
}  // namespace

void SetBoldFont(CWnd* window) {
  if (!window) return;
  CFont& bold = BoldFont();
  if (!bold.GetSafeHandle()) {
    CFont* current = window->GetFont();
    LOGFONTA logFont;
    if (!current || !current->GetLogFont(&logFont)) return;
    logFont.lfWeight = FW_BOLD;
    if (!bold.CreateFontIndirect(&logFont)) return;
  }
  window->SetFont(&bold, TRUE);
}

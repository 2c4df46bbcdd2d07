/*
 * Draws a label as a link and reacts to the mouse over its text. The steps are lazy and depend on
 * each other: painting makes the font, and a later move or click measures the text with it. Until
 * both are done no point counts as text. Moves and clicks then share the measured extent through
 * InText.
 */
#include "app/hyperlink_static.h"

CHyperlinkStatic::CHyperlinkStatic()
    : m_cxText(0),
      m_cyText(0),
      m_bFontCreated(false),
      m_bTracking(false),
      m_bSizeKnown(false),
      m_hHandCursor(::LoadCursorA(nullptr, IDC_HAND)),
      m_hArrowCursor(::LoadCursorA(nullptr, IDC_ARROW)) {}

CHyperlinkStatic::~CHyperlinkStatic() { m_font.DeleteObject(); }

BEGIN_MESSAGE_MAP(CHyperlinkStatic, CStatic)
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, &CHyperlinkStatic::OnMouseLeave)
END_MESSAGE_MAP()

void CHyperlinkStatic::PreSubclassWindow() {
  // Without SS_NOTIFY a static control lets mouse clicks through.
  ModifyStyle(0, SS_NOTIFY);
  GetWindowText(m_strText);
  m_bSizeKnown = false;
  CStatic::PreSubclassWindow();
}

void CHyperlinkStatic::CreateLinkFont() {
  CWnd* parent = GetParent();
  CFont* parentFont = parent ? parent->GetFont() : nullptr;
  if (!parentFont) return;  // no font: the label draws with the context's own
  LOGFONTA logFont;
  if (!parentFont->GetLogFont(&logFont)) return;
  logFont.lfUnderline = TRUE;
  // If creation fails the flag stays false, and the next paint tries again.
  if (m_font.CreateFontIndirect(&logFont)) m_bFontCreated = true;
}

void CHyperlinkStatic::MeasureText() {
  // Measuring without the link font would give an extent that does not match the drawn text.
  if (m_bSizeKnown || !m_bFontCreated) return;
  CClientDC dc(this);
  CFont* previous = dc.SelectObject(&m_font);
  CSize size = dc.GetTextExtent(m_strText);
  m_cxText = size.cx;
  m_cyText = size.cy;
  dc.SelectObject(previous);
  m_bSizeKnown = true;
}

bool CHyperlinkStatic::InText(const CPoint& point) const {
  // The far edges are excluded: with a width of 80, x = 79 is inside and x = 80 is not.
  return point.x >= 0 && point.x < m_cxText && point.y >= 0 && point.y < m_cyText;
}

void CHyperlinkStatic::OnPaint() {
  if (!m_bFontCreated) CreateLinkFont();
  CPaintDC dc(this);
  CFont* previous = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 255));
  dc.TextOut(0, 0, m_strText);
  dc.SelectObject(previous);
}

void CHyperlinkStatic::OnMouseMove(UINT nFlags, CPoint point) {
  // A leave request is used up once WM_MOUSELEAVE arrives, so OnMouseLeave clears the flag and the
  // next move asks again. That first move only makes the request; the cursor is chosen from the
  // second on.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::_TrackMouseEvent(&track);
    m_bTracking = true;
    CStatic::OnMouseMove(nFlags, point);
    return;
  }
  if (!m_bSizeKnown) MeasureText();
  ::SetCursor(m_bSizeKnown && InText(point) ? m_hHandCursor : m_hArrowCursor);
  CStatic::OnMouseMove(nFlags, point);
}

LRESULT CHyperlinkStatic::OnMouseLeave(WPARAM, LPARAM) {
  m_bTracking = false;
  ::SetCursor(m_hArrowCursor);
  return 0;
}

void CHyperlinkStatic::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!m_bSizeKnown) MeasureText();
  // Still unmeasured means the font does not exist yet, so the click gets the plain control's
  // handling.
  if (!m_bSizeKnown) {
    CStatic::OnLButtonDown(nFlags, point);
    return;
  }
  if (InText(point)) {
    if (!m_strURL.IsEmpty()) {
      ::ShellExecuteA(nullptr, "open", m_strURL, nullptr, nullptr, SW_SHOWNORMAL);
    } else if (CWnd* parent = GetParent()) {
      // The zero in the high word equals BN_CLICKED, so the parent can handle this like a button
      // click; lParam carries no control handle.
      parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), 0);
    }
  }
  CStatic::OnLButtonDown(nFlags, point);
}

void CHyperlinkStatic::OnDestroy() {
  CStatic::OnDestroy();
  m_font.DeleteObject();
}

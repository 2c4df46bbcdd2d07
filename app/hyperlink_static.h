// A static text control shown as a web link: blue text in an underlined
// copy of the dialog's font, the hand cursor over the text, and a click on
// the text opens m_strURL (or, without a target, is reported to the parent
// as WM_COMMAND with the control's id). Only the text's own extent from the
// control's top-left corner is clickable, not the whole control.
#pragma once

#include "platform/ui/afxwin.h"

class CHyperlinkStatic : public CStatic {
 public:
  CHyperlinkStatic();
  ~CHyperlinkStatic() override;

  CString m_strText;  // what is drawn: the control's text when it was subclassed
  CString m_strURL;   // the target of a click; empty: the parent gets a command

 protected:
  void PreSubclassWindow() override;

  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnPaint();
  void OnDestroy();
  void OnMouseMove(UINT nFlags, CPoint point);
  LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void CreateLinkFont();
  void MeasureText();
  bool InText(const CPoint& point) const;

  CFont m_font;  // the parent's font, underlined; made at the first paint
  int m_cxText;
  int m_cyText;
  bool m_bFontCreated;
  bool m_bTracking;
  bool m_bSizeKnown;
  HCURSOR m_hHandCursor;
  HCURSOR m_hArrowCursor;
};

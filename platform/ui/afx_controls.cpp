/*
 * Defines the controls' empty message maps and keeps a date picker's moment in its window, so
 * CDateTimeCtrl and direct callers of SetPickerTime work on the same value.
 */
#include "platform/ui/afx_controls.h"

#include "platform/ui/desktop.h"

BEGIN_MESSAGE_MAP(CStatic, CWnd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDateTimeCtrl, CWnd)
END_MESSAGE_MAP()

BOOL SetPickerTime(HWND picker, __time64_t time) {
  if (!IsWindow(picker) || picker->windowClass != WindowClass::DateTimePicker) return FALSE;
  // Both ends are allowed: 0 and kMaxTime64 pass, -1 is refused.
  if (time < 0 || time > kMaxTime64) return FALSE;
  picker->time = time;
  GetDesktop().WindowChanged(picker);
  return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const CTime& time) { return SetPickerTime(m_hWnd, time.GetTime()); }

DWORD CDateTimeCtrl::GetTime(CTime& time) const {
  if (!IsWindow(m_hWnd)) return static_cast<DWORD>(GDT_ERROR);
  time = CTime(m_hWnd->time);
  return GDT_VALID;
}

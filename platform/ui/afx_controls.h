// The framework's control classes that the dialogs use.
#pragma once

#include "platform/ui/afx_wnd.h"
#include "platform/win32/ctime.h"

class CStatic : public CWnd {
 public:
  DECLARE_MESSAGE_MAP()
};

class CButton : public CWnd {
 public:
  DECLARE_MESSAGE_MAP()
};

// A date picker. It holds one moment, time of day included; it shows the
// local date. Moments from 1970 to the end of year 3000 (UTC) can be held.
class CDateTimeCtrl : public CWnd {
 public:
  // FALSE, and the picker unchanged, for a moment it cannot hold.
  BOOL SetTime(const CTime& time);
  // GDT_VALID with the moment; GDT_ERROR when no window is attached.
  DWORD GetTime(CTime& time) const;

  DECLARE_MESSAGE_MAP()
};

// The moment of a picker window, for the view that shows it.
BOOL SetPickerTime(HWND picker, __time64_t time);

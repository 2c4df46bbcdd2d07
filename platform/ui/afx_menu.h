// CMenu: the framework's wrapper of a menu (here: the system menu).
#pragma once

#include "platform/ui/window_object.h"
#include "platform/win32/cstring.h"

class CMenu {
 public:
  // A wrapper that lives as long as the menu.
  static CMenu* FromHandle(HMENU menu);

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  int GetMenuString(int position, CString& text) const;

  HMENU m_hMenu = nullptr;
};

/*
 * Gives a menu of the window model its framework wrapper, made on first request and stored in the
 * menu itself. The queries read the menu's item list directly.
 */
#include "platform/ui/afx_menu.h"

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return nullptr;
  if (!menu->wrapper) {
    menu->wrapper = std::make_unique<CMenu>();
    menu->wrapper->m_hMenu = menu;
  }
  return menu->wrapper.get();
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR text) { return ::AppendMenuA(m_hMenu, flags, id, text); }

int CMenu::GetMenuItemCount() const { return m_hMenu ? static_cast<int>(m_hMenu->items.size()) : -1; }

// A position outside the list gives 0xFFFFFFFF, so a caller can tell it from the 0 of a separator.
UINT CMenu::GetMenuItemID(int position) const {
  if (!m_hMenu || position < 0 || position >= GetMenuItemCount()) return static_cast<UINT>(-1);
  const MenuItem& item = m_hMenu->items[static_cast<size_t>(position)];
  return (item.flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(item.id);
}

int CMenu::GetMenuString(int position, CString& text) const {
  text.Empty();
  if (!m_hMenu || position < 0 || position >= GetMenuItemCount()) return 0;
  text = m_hMenu->items[static_cast<size_t>(position)].text.c_str();
  return text.GetLength();
}

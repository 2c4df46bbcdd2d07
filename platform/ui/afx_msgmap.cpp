/*
 * Finds a message's handler by walking from the most derived class's map along the base-map
 * pointers to the empty root map. OnCmdMsg runs the handler found for a command. The wait cursor
 * calls, scoped or not, go to the desktop object.
 */
#include "platform/ui/afx_msgmap.h"

#include "platform/ui/desktop.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The null handler stops the entry loop at once, and the null base pointer below ends the walk.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
      if (entry->nMessage != nMessage) continue;
      // A command entry covers nID to nLastID, both included; other messages match by number
      // alone.
      if (nMessage == WM_COMMAND && (entry->nCode != nCode || nID < entry->nID || nID > entry->nLastID)) continue;
      return entry;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
  if (!entry) return FALSE;
  entry->pfn(this, MAKEWPARAM(nID, nCode), 0);
  return TRUE;
}

void CCmdTarget::BeginWaitCursor() { GetDesktop().BeginWaitCursor(); }
void CCmdTarget::EndWaitCursor() { GetDesktop().EndWaitCursor(); }

CWaitCursor::CWaitCursor() { GetDesktop().BeginWaitCursor(); }
CWaitCursor::~CWaitCursor() { GetDesktop().EndWaitCursor(); }

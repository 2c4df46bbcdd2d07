// Message maps: each class with a map lists the messages it handles, and a
// message that a class does not list is looked up in its base class's map,
// up to CCmdTarget. An entry's handler is a small function that calls the
// class's member with the message's parameters unpacked, as the framework's
// ON_WM_... macros do. The map function is a static member of the class, so
// its entries may name protected handlers.
#pragma once

#include "platform/ui/windows_types.h"

class CCmdTarget;

typedef LRESULT (*AFX_MSG_HANDLER)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_...; WM_COMMAND for commands and control notifications
  UINT nCode;     // notification code of WM_COMMAND (BN_CLICKED, 0 for commands)
  UINT nID;       // first and last control or command id of WM_COMMAND
  UINT nLastID;
  AFX_MSG_HANDLER pfn;  // null ends the map
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define CN_COMMAND 0

class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  virtual const AFX_MSGMAP* GetMessageMap() const;
  // Runs the handler of a command or notification; FALSE when none is mapped.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);

  // The busy cursor, nested (CWaitCursor does the same in a scope).
  void BeginWaitCursor();
  void EndWaitCursor();

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  // The first entry for the message (and, for WM_COMMAND, code and id),
  // looked up from this class's map towards the base classes.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                              \
    using ThisClass [[maybe_unused]] = theClass;                                 \
    using TheBaseClass = baseClass;                                              \
    static const AFX_MSGMAP_ENTRY messageEntries[] = {
#define END_MESSAGE_MAP()                                                               \
  {0, 0, 0, 0, nullptr}};                                                               \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]}; \
    return &messageMap;                                                                 \
  }

#define AFX_THUNK(body) [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT { \
  (void)wParam; (void)lParam; ThisClass* self = static_cast<ThisClass*>(target); body }

#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AFX_THUNK(self->OnPaint(); return 0;)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AFX_THUNK(self->OnDestroy(); return 0;)},
#define ON_WM_SYSCOMMAND() \
  {WM_SYSCOMMAND, 0, 0, 0, AFX_THUNK(self->OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;)},
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0, 0, AFX_THUNK(return reinterpret_cast<LRESULT>(self->OnQueryDragIcon());)},
#define ON_WM_LBUTTONDOWN() \
  {WM_LBUTTONDOWN, 0, 0, 0, AFX_THUNK(self->OnLButtonDown(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)},
#define ON_WM_MOUSEMOVE() \
  {WM_MOUSEMOVE, 0, 0, 0, AFX_THUNK(self->OnMouseMove(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)},
// A handler of the form LRESULT (WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) {message, 0, 0, 0, AFX_THUNK(return (self->*(memberFxn))(wParam, lParam);)},
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK((self->*(memberFxn))(); return 0;)},
#define ON_BN_CLICKED(id, memberFxn) \
  {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK((self->*(memberFxn))(); return 0;)},

// The busy cursor for the life of a scope.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

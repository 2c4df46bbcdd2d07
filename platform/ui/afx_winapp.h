// The application object and the framework's free functions around it.
#pragma once

#include "platform/ui/afx_msgmap.h"
#include "platform/ui/gdi.h"
#include "platform/ui/windows_types.h"
#include "platform/win32/cstring.h"

#define ID_HELP 0xE146
#define AFX_RESTART_MANAGER_SUPPORT_RESTART 0x01

class CWinApp : public CCmdTarget {
 public:
  // The one application object registers itself; AfxGetApp finds it. No
  // name: the program file's name stands for it (message box captions).
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  // There is no message loop of the application's own: a dialog
  // application ends in InitInstance.
  virtual int Run() { return ExitInstance(); }

  HICON LoadIcon(UINT resourceId) const;
  // The default Help command: this program has no help file.
  void OnHelp() {}

  CString m_strAppName;
  DWORD m_dwRestartManagerSupportFlags = 0;

  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// The framework's program body: InitInstance, then Run, or ExitInstance at
// once when InitInstance answered FALSE. Returns the exit code.
int AfxWinMain();

// A message box with the application's name as the caption.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);

// The shell manager the framework keeps while dialogs show shell items;
// nothing here needs it, but the program holds one as it would there.
class CShellManager {
 public:
  CShellManager() = default;
};

#define ICC_WIN95_CLASSES 0x000000FF
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
// TRUE for a structure of the right size; the controls need no registering.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

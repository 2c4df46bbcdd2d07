/*
 * Keeps a pointer to the application object, set by its constructor, and runs the program and its
 * message boxes through it. AfxWinMain needs that object to exist already and answers -1 without
 * one.
 */
#include "platform/ui/afx_winapp.h"

#include "platform/ui/desktop.h"
#include "platform/ui/resources.h"
#include "platform/win32/files.h"

namespace {
CWinApp* g_app = nullptr;

CString ProgramName() {
  char path[4096];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A length that fills the buffer may mean a cut path, so it counts as no name. A path of
  // /opt/app/tool gives "tool".
  CString name(path, static_cast<int>(n < sizeof path ? n : 0));
  int slash = name.ReverseFind('/');
  return slash < 0 ? name : name.Mid(slash + 1);
}
}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) : m_strAppName(appName ? CString(appName) : ProgramName()) { g_app = this; }

CWinApp::~CWinApp() {
  // A later object may have taken the pointer over; that one must stay registered.
  if (g_app == this) g_app = nullptr;
}

HICON CWinApp::LoadIcon(UINT resourceId) const { return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(resourceId)); }

CWinApp* AfxGetApp() { return g_app; }

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  return GetDesktop().ShowMessage(nullptr, text ? text : "", app ? app->m_strAppName.GetString() : "", type);
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

#include "app/brevan_app.h"

#include "app/brevan_dlg.h"
#include "app/brevan_resources.h"
#include "support/file_helpers.h"
#include "support/program_folder.h"

BEGIN_MESSAGE_MAP(CBrevanApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CBrevanApp::CBrevanApp() : CWinApp(nullptr), m_pDatabase(nullptr) {
  m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
  RegisterBrevanResources();
}

CBrevanApp::~CBrevanApp() = default;

BOOL CBrevanApp::InitInstance() {
  INITCOMMONCONTROLSEX initCtrls;
  initCtrls.dwSize = sizeof(initCtrls);
  initCtrls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&initCtrls);

  CWinApp::InitInstance();

  CShellManager* pShellManager = new CShellManager;

  if (!FileExists(GetProgramFolder() + "/kesto.exe")) {
    AfxMessageBox(
        "По-видимому, вы сохранили эту программу НЕ в папку программы Люмора. Скорее всего из другой папки эта "
        "программа работать не будет. Пожалуйста, сохраните ее в папку Люморы");
  }

  {
    CBrevanDlg dlg;
    dlg.DoModal();
  }

  delete pShellManager;
  return FALSE;
}

int CBrevanApp::ExitInstance() {
  CloseShopDatabase();
  return 0;
}

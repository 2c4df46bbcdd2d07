/*
 * Prepares the process for its dialogs and runs the main one modally. The constructor registers
 * the templates, so they exist before InitInstance creates CBrevanDlg from one of them.
 * InitInstance then sets up the common controls and the save folder memory, shows the text of
 * GetStartWarning if there is any, and returns once the dialog has closed.
 */
#include "app/brevan_app.h"

#include "app/brevan_dlg.h"
#include "app/brevan_resources.h"
#include "app/unnamed_shop_folder.h"
#include "platform/ui/save_folder_memory.h"
#include "platform/win32/files.h"
#include "platform/win32/user_folders.h"
#include "support/program_folder.h"
#include "support/settings_files.h"
#include "support/shop_folder.h"

CString GetStartWarning(FolderOption folderOption) {
  if (IsShopProgramFolder(GetProgramFolder())) return CString();
  if (IsShopFolderUnnamed(folderOption) && IsInstalledProgramFolder(GetProgramFolder()))
    return HowToNameTheShopFolder("brevan");
  // Also reached when a shop folder was named but holds none of the expected files.
  return CString("По-видимому, вы сохранили эту программу НЕ в папку программы Люмора. Скорее всего из "
                 "другой папки эта программа работать не будет. Пожалуйста, сохраните ее в папку Люморы") +
         "\n\n" + HowToNameTheShopFolder("brevan");
}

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
  // The save dialog keeps this user's last save folder in his own settings
  // folder, never in the shop folder.
  CString saveDialogFile = SettingsFilePath(SettingsFile::SaveDialog);
  // An empty path means no place to keep the folder, so no memory is set up.
  if (!saveDialogFile.IsEmpty())
    SetSaveFolderMemory(saveDialogFile.GetString(), [] { return MakeUserSettingsFolder() != FALSE; });

  // Whatever names the shop folder (--folder, brevan.ini) puts it in place
  // of the program's own.
  CString warning = GetStartWarning(GetProgramFolderOverride() ? FolderOption::Given : FolderOption::NotGiven);
  if (!warning.IsEmpty()) AfxMessageBox(warning);

  {
    // The inner block destroys the dialog before the shell manager is deleted.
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

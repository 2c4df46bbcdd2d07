// The application object: starts the program, shows the main dialog, and
// holds the shop database connection while one export runs.
#pragma once

#include "app/unnamed_shop_folder.h"
#include "db/abstract_database.h"
#include "export/shop_database_source.h"
#include "platform/ui/afxwin.h"

class CBrevanApp : public CWinApp, public CShopDatabaseSource {
 public:
  CBrevanApp();
  ~CBrevanApp() override;

  // Warns when the shop folder holds none of the shop program's files
  // (kesto.exe, kesto.ini, kesto.db) and says how to name the folder,
  // shows the main dialog and answers FALSE, so that the program ends when
  // the dialog closes.
  BOOL InitInstance() override;
  // Releases a connection that is still held; 0.
  int ExitInstance() override;

  // Reads kesto.ini and connects to the local SQLite file or the Firebird
  // server it names. TRUE: m_pDatabase holds the connection; FALSE:
  // m_pDatabase is null and `error` holds the connection's own message.
  BOOL OpenShopDatabase(CString& error) override;
  // Disconnects and frees the connection, if one is held.
  void CloseShopDatabase() override;
  CAbstractDatabase* GetShopDatabase() override { return m_pDatabase; }

  CAbstractDatabase* m_pDatabase;

  DECLARE_MESSAGE_MAP()
};

// The warning of the start, empty when the shop folder holds one of the
// shop program's files. An installed program (in /usr/bin) with nothing
// naming the shop folder says how to name it; a program saved into a
// folder of its own asks, as ever, to be saved into the shop program's
// folder, and then says how to name one.
CString GetStartWarning(FolderOption folderOption);

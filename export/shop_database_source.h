// Where an export run gets the shop database: the application object in
// the program, a stand-in in tests. The run opens it at its start and
// closes it before its first message or the save dialog.
#pragma once

#include "db/abstract_database.h"

class CShopDatabaseSource {
 public:
  virtual ~CShopDatabaseSource() = default;

  // TRUE: GetShopDatabase gives the connected database; FALSE with the
  // connection's own message.
  virtual BOOL OpenShopDatabase(CString& error) = 0;
  // Disconnects and frees the database; harmless when none is open.
  virtual void CloseShopDatabase() = 0;
  // The open database, or null.
  virtual CAbstractDatabase* GetShopDatabase() = 0;
};

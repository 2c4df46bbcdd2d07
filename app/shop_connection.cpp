// CBrevanApp's connection to the shop database, chosen by the shop
// program's settings file kesto.ini (read only, section "General").
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/brevan_app.h"
#include "app/build_settings.h"
#include "app/shop_connection.h"
#include "db/database_activity.h"
#include "db/firebird_database.h"
#include "db/sqlite_database.h"
#include "excel/excel.h"
#include "platform/win32/file_io.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/path_text.h"
#include "platform/win32/profile.h"
#include "support/program_folder.h"
#include "support/settings_file_check.h"
#include "support/settings_files.h"
#include "support/shop_folder.h"

namespace {

const char kSection[] = "General";
// The server when kesto.ini names none: this machine.
const char kLoopbackHost[] = "localhost";

// Reads a value as the shop program does: a buffer of 256 characters with
// a limit of 255, so at most 254 characters of a value are used.
CString ReadSetting(const char* key, const char* defaultValue, const CString& path) {
  char buffer[256];
  ::GetPrivateProfileStringA(kSection, key, defaultValue, buffer, 255, path);
  return CString(buffer);
}

CString OrDefault(const CString& value, const char* defaultValue) {
  return value.IsEmpty() ? CString(defaultValue) : value;
}

// Decimal conversion: optional leading blanks and sign, then the digits up
// to the first other character; no digits gives 0.
long NetworkModeNumber(const CString& text) { return std::strtol(text, nullptr, 10); }

// A port written after a colon ("127.0.0.1:3051"), the way most programs
// write it; Firebird reads the colon as the start of the database path.
bool AddressHasColonPort(const CString& address) {
  const char* colon = std::strrchr(address, ':');
  if (!colon || !colon[1]) return false;
  for (const char* c = colon + 1; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  return true;
}

NetworkDatabaseFactory g_networkFactory = nullptr;

CAbstractDatabase* NewNetworkDatabase() { return g_networkFactory ? g_networkFactory() : new CFireBirdDatabase(); }

}  // namespace

void SetNetworkDatabaseFactory(NetworkDatabaseFactory factory) { g_networkFactory = factory; }

BOOL CBrevanApp::OpenShopDatabase(CString& error) {
  // A settings file that cannot be read leaves what it names unknown: the
  // shop folder of the program's own settings, unless the command line
  // named one, and the shop's connection in kesto.ini.
  if (!IsShopFolderGivenOnCommandLine() && !CheckShopFolderSettingsReadable(error)) return FALSE;
  CString iniPath = SettingsFilePath(SettingsFile::ShopProgram);
  if (!CheckSettingsFileReadable(iniPath, "файл настроек магазина", error)) return FALSE;
  CString networkMode = ReadSetting("NETWORK MODE", "0", iniPath);
  CString serverAddress = ReadSetting("FIREBIRD SERVER ADDRESS", kLoopbackHost, iniPath);
  CString databaseName = OrDefault(ReadSetting("FIREBIRD DATABASE", "Lumora", iniPath), "Lumora");
  CString login = OrDefault(ReadSetting("FIREBIRD LOGIN", "sysdba", iniPath), "sysdba");
  CString password =
      OrDefault(ReadSetting("FIREBIRD PASSWORD", kDefaultFirebirdPassword, iniPath), kDefaultFirebirdPassword);

  BOOL connected = FALSE;
  if (NetworkModeNumber(networkMode) == 0) {
    // A sort that outgrows its memory goes on beside the workbook's spool,
    // on the disk that is to take the workbook: $TMPDIR plays no part.
    SetSQLiteTemporaryFolder(CExcel::WorkFolder().GetString());
    m_pDatabase = new CSQLiteDatabase(SQLiteAccess::ReadOnly);
    connected = m_pDatabase->Connect(CString(JoinedPath(GetProgramFolder().GetString(), "kesto.db").c_str()), "", "", error);
  } else {
    m_pDatabase = NewNetworkDatabase();
    // Nothing is added or trimmed: an empty address gives ":" + database.
    CString connection = serverAddress + ":" + databaseName;
    // What a watchdog names when the server stops answering.
    SetDatabaseServerName(connection.str());
    connected = m_pDatabase->Connect(connection, login, password, error);
    if (!connected && AddressHasColonPort(serverAddress)) {
      CString host = serverAddress.Left(static_cast<int>(std::strrchr(serverAddress, ':') - serverAddress.GetString()));
      CString port = serverAddress.Mid(host.GetLength() + 1);
      error += " (Firebird пишет порт сервера через косую черту: " + host + "/" + port + ", а не " + serverAddress +
               ")";
    }
  }
  if (!connected) {
    SetDatabaseServerName("");
    delete m_pDatabase;
    m_pDatabase = nullptr;
    return FALSE;
  }
  return TRUE;
}

void CBrevanApp::CloseShopDatabase() {
  if (!m_pDatabase) return;
  // A transaction is still open when its commit was refused (a recordset's
  // Close drops that failure), and the server connection will not detach
  // while one is: it is rolled back, so that the connection really closes.
  if (m_pDatabase->IsInTransaction()) {
    CString ignored;
    m_pDatabase->RollbackTransaction(ignored);
  }
  m_pDatabase->Disconnect();
  SetDatabaseServerName("");
  delete m_pDatabase;
  m_pDatabase = nullptr;
}

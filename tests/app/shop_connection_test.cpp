// CBrevanApp::OpenShopDatabase and CloseShopDatabase: kesto.ini chooses the
// local SQLite file or the server; every key's missing and empty rule.
#include <string>
#include <vector>

#include "app/shop_connection.h"
#include "db/sqlite_database.h"
#include "tests/app/app_fixture.h"

namespace {

// A network connection that records what it was asked to connect to.
struct ConnectCall {
  // Held as strings, so the record does not depend on how long the pointers passed to Connect stay
  // valid.
  std::string database, user, password;
};
// The application creates and deletes the connection itself, so a test may have no object left to
// ask. The records live outside it and SetUp resets them before each test.
std::vector<ConnectCall> g_calls;
int g_disconnects = 0;
// Raised by the constructor and lowered by the destructor; 0 after a close or a failed open means
// the object was deleted.
int g_alive = 0;
bool g_connectSucceeds = true;

// Replaces only connecting, disconnecting and the network flag, and inherits the rest, so no
// server is needed to see which connection the settings lead to.
class RecordingDatabase : public CSQLiteDatabase {
 public:
  RecordingDatabase() { ++g_alive; }
  ~RecordingDatabase() override { --g_alive; }
  BOOL Connect(const char* database, const char* user, const char* password, CString& error) override {
    // Recorded before the outcome is decided, so a refused attempt is counted too.
    g_calls.push_back({database, user, password});
    if (!g_connectSucceeds) error = "connection refused";
    return g_connectSucceeds;
  }
  BOOL Disconnect() override {
    ++g_disconnects;
    return TRUE;
  }
  BOOL IsNetworkDatabase() override { return TRUE; }
};

class ShopConnectionTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    g_calls.clear();
    g_disconnects = 0;
    g_alive = 0;
    g_connectSucceeds = true;
    // Each call hands out a new object that the application must delete, which g_alive checks.
    SetNetworkDatabaseFactory([]() -> CAbstractDatabase* { return new RecordingDatabase(); });
  }
  // Several tests end with a database still open. It is closed here while the fixture is still
  // intact, before the factory is removed and the base class cleans up.
  void TearDown() override {
    app.CloseShopDatabase();
    SetNetworkDatabaseFactory(nullptr);
    AppTest::TearDown();
  }
  // An empty file is enough, since SQLite treats it as an empty database.
  void MakeShopFile() { folder.Write("kesto.db", ""); }
};

TEST_F(ShopConnectionTest, NoSettingsFileOpensTheLocalFile) {
  MakeShopFile();
  CString error;
  ASSERT_TRUE(app.OpenShopDatabase(error)) << error.GetString();
  ASSERT_NE(app.m_pDatabase, nullptr);
  EXPECT_FALSE(app.m_pDatabase->IsNetworkDatabase());
  EXPECT_TRUE(app.m_pDatabase->IsConnected());
  EXPECT_TRUE(error.IsEmpty());
  app.CloseShopDatabase();
  EXPECT_EQ(app.m_pDatabase, nullptr);
  // The factory is installed here as well, so an empty list shows that the network connection was
  // never tried.
  EXPECT_TRUE(g_calls.empty());
}

struct ModeCase {
  const char* iniLine;  // in section General; null: no file at all
  bool network;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << '"' << (c.iniLine ? c.iniLine : "(no file)") << '"'; }

class NetworkModeTest : public ShopConnectionTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(NetworkModeTest, ChoosesTheDatabaseKind) {
  // Made in the network cases too, which shows that an existing local file does not override the
  // setting.
  MakeShopFile();
  const ModeCase& c = GetParam();
  if (c.iniLine) folder.Write("kesto.ini", std::string("[General]\r\n") + c.iniLine + "\r\n");
  CString error;
  ASSERT_TRUE(app.OpenShopDatabase(error)) << error.GetString();
  EXPECT_EQ(g_calls.size(), c.network ? 1u : 0u) << (c.iniLine ? c.iniLine : "(no file)");
  EXPECT_EQ(app.m_pDatabase->IsNetworkDatabase() != FALSE, c.network);
}

// The value counts by its leading integer, and anything but 0 selects the server: " 7x" gives 7
// and -1 counts as well, while "yes" and an empty value give 0. The key is matched without regard
// to case.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkModeTest,
                         ::testing::Values(ModeCase{"NETWORK MODE=1", true}, ModeCase{"NETWORK MODE=2", true},
                                           ModeCase{"NETWORK MODE=-1", true}, ModeCase{"network mode= 7x", true},
                                           ModeCase{"NETWORK MODE=yes", false}, ModeCase{"NETWORK MODE=", false},
                                           ModeCase{"NETWORK MODE=0", false}, ModeCase{"OTHER=1", false},
                                           ModeCase{nullptr, false}));

struct ServerCase {
  const char* name;
  const char* keys;  // lines of section General after NETWORK MODE=1
  const char* database;
  const char* user;
  const char* password;
};

void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class ServerSettingsTest : public ShopConnectionTest, public ::testing::WithParamInterface<ServerCase> {};

// No local file is made, so opening can succeed only through the recording connection.
TEST_P(ServerSettingsTest, BuildsConnectionFromTheKeys) {
  const ServerCase& c = GetParam();
  folder.Write("kesto.ini", std::string("[General]\r\nNETWORK MODE=1\r\n") + c.keys);
  CString error;
  ASSERT_TRUE(app.OpenShopDatabase(error));
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].database, c.database);
  EXPECT_EQ(g_calls[0].user, c.user);
  EXPECT_EQ(g_calls[0].password, c.password);
}

const std::string kLong(300, 'x');

// Address and database are joined by a colon. A missing key takes its default, and so does an
// empty database, login or password. An empty address is different: it stays empty, so the joined
// name begins with the colon. Spaces around keys and values are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerSettingsTest,
    ::testing::Values(
        ServerCase{"AllMissing", "", "localhost:Lumora", "sysdba", "plumtrove"},
        ServerCase{"AllEmpty",
                   "FIREBIRD SERVER ADDRESS=\r\nFIREBIRD DATABASE=\r\nFIREBIRD LOGIN=\r\nFIREBIRD PASSWORD=\r\n",
                   ":Lumora", "sysdba", "plumtrove"},
        ServerCase{"AllGiven",
                   "FIREBIRD SERVER ADDRESS=10.0.0.5/3051\r\nFIREBIRD DATABASE=/srv/shop.fdb\r\n"
                   "FIREBIRD LOGIN=clerk\r\nFIREBIRD PASSWORD=s3cret\r\n",
                   "10.0.0.5/3051:/srv/shop.fdb", "clerk", "s3cret"},
        ServerCase{"EmptyAddressOnly", "FIREBIRD SERVER ADDRESS=\r\n", ":Lumora", "sysdba", "plumtrove"},
        ServerCase{"EmptyDatabaseOnly", "FIREBIRD DATABASE=\r\n", "localhost:Lumora", "sysdba", "plumtrove"},
        ServerCase{"ValuesTrimmed", "FIREBIRD DATABASE =  shop  \r\n", "localhost:shop", "sysdba", "plumtrove"}),
    [](const ::testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

// The limit applies to the value read, not to the joined name: 300 characters become 254, and with
// the 10 of "localhost:" Connect receives 264.
TEST_F(ShopConnectionTest, LongValuesAreCutTo254Characters) {
  std::string database(300, 'd');
  folder.Write("kesto.ini", "[General]\nNETWORK MODE=1\nFIREBIRD DATABASE=" + database + "\n");
  CString error;
  ASSERT_TRUE(app.OpenShopDatabase(error));
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].database, "localhost:" + database.substr(0, 254));
}

// Neither file is written, so local mode is chosen and fails. The pointer must stay null, because
// callers and CloseShopDatabase go by it.
TEST_F(ShopConnectionTest, MissingLocalFileFailsWithItsFullPath) {
  CString error;
  EXPECT_FALSE(app.OpenShopDatabase(error));
  EXPECT_EQ(app.m_pDatabase, nullptr);
  EXPECT_EQ(std::string(error.GetString()), "Database file \"" + folder.Path("kesto.db") + "\" does not exist");
  app.CloseShopDatabase();  // does nothing
  EXPECT_EQ(app.m_pDatabase, nullptr);
}

TEST_F(ShopConnectionTest, FailedServerConnectionIsFreedWithoutDisconnect) {
  folder.Write("kesto.ini", "[General]\nNETWORK MODE=1\n");
  g_connectSucceeds = false;
  CString error;
  EXPECT_FALSE(app.OpenShopDatabase(error));
  EXPECT_EQ(std::string(error.GetString()), "connection refused");
  EXPECT_EQ(app.m_pDatabase, nullptr);
  EXPECT_EQ(g_alive, 0);
  // A connection that was never made is deleted without a Disconnect, and the later close must not
  // find it again.
  EXPECT_EQ(g_disconnects, 0);
  app.CloseShopDatabase();
  EXPECT_EQ(g_disconnects, 0);
}

// The disconnect counter is not reset between the two rounds, so it reads 1 after
// CloseShopDatabase and 2 after ExitInstance, which has to release an open database by itself.
TEST_F(ShopConnectionTest, CloseAndExitInstanceDisconnectAndFree) {
  folder.Write("kesto.ini", "[General]\nNETWORK MODE=1\n");
  CString error;
  ASSERT_TRUE(app.OpenShopDatabase(error));
  EXPECT_EQ(g_alive, 1);
  app.CloseShopDatabase();
  EXPECT_EQ(g_disconnects, 1);
  EXPECT_EQ(g_alive, 0);
  ASSERT_TRUE(app.OpenShopDatabase(error));
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_EQ(g_disconnects, 2);
  EXPECT_EQ(g_alive, 0);
  EXPECT_EQ(app.m_pDatabase, nullptr);
}

// The same application object first opens without a settings file, then with one. The second open
// must go to the server, so neither the settings nor their absence may be remembered.
TEST_F(ShopConnectionTest, SettingsAreReadAgainOnEveryOpen) {
  MakeShopFile();
  CString error;
  ASSERT_TRUE(app.OpenShopDatabase(error));
  EXPECT_FALSE(app.m_pDatabase->IsNetworkDatabase());
  app.CloseShopDatabase();
  folder.Write("kesto.ini", "[General]\nNETWORK MODE=1\n");
  ASSERT_TRUE(app.OpenShopDatabase(error));
  EXPECT_TRUE(app.m_pDatabase->IsNetworkDatabase());
}

}  // namespace

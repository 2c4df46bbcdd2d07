// Network mode against the private Firebird server of the test run: the
// application object connects through kesto.ini and reads the shop.
#include <string>

#include "app/brevan_app.h"
#include "platform/ui/scripted_desktop.h"
#include "platform/win32/files.h"
#include "tests/firebird/firebird_test_support.h"
#include "tests/common/temp_folder.h"

namespace {

class ShopNetworkTest : public FirebirdTest {
 protected:
  void SetUp() override {
    FirebirdTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetProgramFolderOverride(folder.path().c_str());
    Exec("create table goods (id integer not null primary key, name varchar(40))");
    Exec("insert into goods values (1, 'Чай')");
  }
  void TearDown() override {
    app.CloseShopDatabase();
    SetProgramFolderOverride(nullptr);
    FirebirdTest::TearDown();
  }
  void WriteSettings(const std::string& password) {
    folder.Write("kesto.ini", "[General]\r\nNETWORK MODE=1\r\nFIREBIRD SERVER ADDRESS=" + m_server.host + "/" +
                                  m_server.port + "\r\nFIREBIRD DATABASE=" + m_path +
                                  "\r\nFIREBIRD LOGIN=SYSDBA\r\nFIREBIRD PASSWORD=" + password + "\r\n");
  }

  TempFolder folder;
  ScriptedDesktop desktop;
  CBrevanApp app;
};

TEST_F(ShopNetworkTest, ConnectsThroughTheSettingsAndReadsTheShop) {
  WriteSettings(m_server.password);
  CString error;
  ASSERT_TRUE(app.OpenShopDatabase(error)) << error.GetString();
  ASSERT_NE(app.m_pDatabase, nullptr);
  EXPECT_TRUE(app.m_pDatabase->IsNetworkDatabase());
  CAbstractRecordset* rs = nullptr;
  ASSERT_TRUE(app.m_pDatabase->OpenRecordset("select name from goods where id = 1", error, &rs)) << error.GetString();
  ASSERT_TRUE(rs->Fetch());
  EXPECT_EQ(std::string(rs->GetString(0).GetString()), "Чай");
  rs->Close();
  delete rs;
  app.CloseShopDatabase();
  EXPECT_EQ(app.m_pDatabase, nullptr);
}

// A commit that the server refused left the transaction open: Disconnect
// refused, its answer was dropped, and the attachment stayed on the server.
TEST_F(ShopNetworkTest, CloseReleasesAConnectionWhoseCommitWasRefused) {
  std::string why;
  ASSERT_TRUE(RunStatement(Address(), "SYSDBA", m_server.password,
                           "create exception commit_refused 'the commit is refused'", &why))
      << why;
  ASSERT_TRUE(RunStatement(Address(), "SYSDBA", m_server.password,
                           "create trigger refuse_commit on transaction commit as begin "
                           "if (rdb$get_context('USER_TRANSACTION', 'REFUSE_COMMIT') = '1') then "
                           "exception commit_refused; end",
                           &why))
      << why;
  const char attachments[] = "select count(*) from mon$attachments where mon$system_flag = 0";
  const int before = Scalar(attachments);
  WriteSettings(m_server.password);
  CString error;
  ASSERT_TRUE(app.OpenShopDatabase(error)) << error.GetString();
  ASSERT_EQ(Scalar(attachments), before + 1);

  // A recordset starts the transaction, a write joins it, and the commit
  // when the recordset closes is refused.
  CAbstractRecordset* rs = nullptr;
  ASSERT_TRUE(app.m_pDatabase->OpenRecordset(
      "select rdb$set_context('USER_TRANSACTION', 'REFUSE_COMMIT', '1') from rdb$database", error, &rs))
      << error.GetString();
  ASSERT_TRUE(rs->Fetch());
  ASSERT_TRUE(app.m_pDatabase->ExecuteSQL("insert into goods values (2, 'Кофе')", error)) << error.GetString();
  rs->Close();
  delete rs;
  ASSERT_TRUE(app.m_pDatabase->IsInTransaction()) << "the commit was not refused";

  app.CloseShopDatabase();
  EXPECT_EQ(app.m_pDatabase, nullptr);
  EXPECT_EQ(Scalar(attachments), before) << "the attachment stayed on the server";
  // Rolled back, not committed.
  EXPECT_EQ(Scalar("select count(*) from goods"), 1);
}

TEST_F(ShopNetworkTest, WrongPasswordFailsWithTheServersMessage) {
  WriteSettings("not" + m_server.password);
  CString error;
  EXPECT_FALSE(app.OpenShopDatabase(error));
  EXPECT_EQ(app.m_pDatabase, nullptr);
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(std::string(error.GetString()).find(m_server.password), std::string::npos) << "no password in the text";
  app.CloseShopDatabase();
}

TEST_F(ShopNetworkTest, MissingPasswordUsesTheBuiltInDefault) {
  // The private server's password is made up per run, so the default one
  // is refused: the connection was tried, and failed.
  folder.Write("kesto.ini", "[General]\nNETWORK MODE=1\nFIREBIRD SERVER ADDRESS=" + m_server.host + "/" +
                                m_server.port + "\nFIREBIRD DATABASE=" + m_path + "\n");
  CString error;
  EXPECT_FALSE(app.OpenShopDatabase(error));
  EXPECT_EQ(app.m_pDatabase, nullptr);
  EXPECT_FALSE(error.IsEmpty());
}

}  // namespace

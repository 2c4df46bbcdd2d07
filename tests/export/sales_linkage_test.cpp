// The sales report's purchase lots: one linkage statement for the whole
// period, walked together with the sale lines. A line's lots come oldest
// purchase first on both engines, whatever order the links were stored
// in, and the lots of a line the report leaves out (its good gone) are
// passed over; the statement runs once per run, not once per line; a
// linkage that cannot be run ends the run with its message and nothing
// saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "db/firebird_database.h"
#include "db/sqlite_database.h"
#include "export/export_run.h"
#include "export/sales_report.h"
#include "export/shop_database_source.h"
#include "tests/export/export_fixture.h"
#include "tests/firebird/firebird_test_support.h"
#include "tests/fixtures/shop_fixture.h"

namespace {

const char kDocuments[] = "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted";
const char kLines[] = "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted";
const char kLinks[] = "id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, is_production_buy";

class SalesLinkageTest : public ExportTest {
 protected:
  std::string Day(int month, int day) { return std::to_string(Local(2024, month, day, 9)); }

  // Sale document 50 ("П-50", 5 March, paid on the 6th) with lines 42 (no
  // links), 41 (5 units, four lots of one unit) and 40 (one lot). The links
  // of line 41 are stored newest purchase first, and two of its lots are
  // lines 13 and 11 of one purchase document, stored in that order. Line
  // 43 names a good the shop does not have: it stays out, and so does its
  // lot.
  std::vector<std::string> Shop() {
    return {
        Row("currencies", "id, currency_code", "1, 'RUB'"),
        Row("goods", "id, name, decimal_places", "1, 'Соль', 0"),
        Row("waybills", kDocuments, "12, " + Day(2, 1) + ", 'З-12', NULL, 1, 1, 100, 100, 0"),
        Row("waybill_items", kLines, "11, 12, 1, 10, 10, 0, 0, 0, 0"),
        Row("waybill_items", kLines, "13, 12, 1, 10, 10, 0, 0, 0, 0"),
        Row("waybills", kDocuments, "14, " + Day(2, 10) + ", 'З-14', NULL, 1, 1, 100, 100, 0"),
        Row("waybill_items", kLines, "15, 14, 1, 10, 10, 0, 0, 0, 0"),
        Row("waybills", kDocuments, "16, " + Day(1, 20) + ", 'З-16', NULL, 1, 1, 100, 100, 0"),
        Row("waybill_items", kLines, "17, 16, 1, 10, 10, 0, 0, 0, 0"),
        Row("waybills", kDocuments, "50, " + Day(3, 5) + ", 'П-50', NULL, 1, -1, 100, 100, 0"),
        Row("waybill_items", kLines, "40, 50, 1, 10, 1, 0, 0, 0, 0"),
        Row("waybill_items", kLines, "41, 50, 1, 10, 5, 0, 0, 0, 0"),
        Row("waybill_items", kLines, "42, 50, 1, 10, 2, 0, 0, 0, 0"),
        Row("waybill_items", kLines, "43, 50, 9, 10, 3, 0, 0, 0, 0"),
        Row("payments", "id, waybill_id, payment_date, cost, is_deleted",
            "501, 50, " + std::to_string(Local(2024, 3, 6, 11)) + ", 100, 0"),
        Row("shipment_sales", kLinks, "1, 41, 15, 1, 4, 0, 0"),
        Row("shipment_sales", kLinks, "2, 41, 13, 1, 3, 0, 0"),
        Row("shipment_sales", kLinks, "3, 40, 15, 1, 7, 0, 0"),
        Row("shipment_sales", kLinks, "4, 41, 11, 1, 2, 0, 0"),
        Row("shipment_sales", kLinks, "5, 41, 17, 1, 1, 0, 0"),
        Row("shipment_sales", kLinks, "6, 43, 17, 1, 5, 0, 0"),
    };
  }

  static std::vector<std::string> Expected() {
    const std::string sale = "2024-03-05|Соль|";
    const std::string paid = "|П-50|2024-03-06|";
    return {
        sale + "2" + paid + "20|RUB|0|ОСН|||||42",
        sale + "1" + paid + "10|RUB|0|ОСН|2024-01-20|З-16|1|RUB|41",
        sale + "1" + paid + "10|RUB|0|ОСН|2024-02-01|З-12|2|RUB|41",
        sale + "1" + paid + "10|RUB|0|ОСН|2024-02-01|З-12|3|RUB|41",
        sale + "1" + paid + "10|RUB|0|ОСН|2024-02-10|З-14|4|RUB|41",
        sale + "1" + paid + "10|RUB|0|ОСН|||||41",
        sale + "1" + paid + "10|RUB|0|ОСН|2024-02-10|З-14|7|RUB|40",
    };
  }
};

TEST_F(SalesLinkageTest, LotsComeOldestPurchaseFirstOnSQLite) {
  MakeShop(Shop());
  ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_EQ(DataRows("report.xlsx", 14), Expected());
}

TEST_F(SalesLinkageTest, LotsComeOldestPurchaseFirstOnFirebird) {
  FirebirdServer server;
  BREVAN_NEED_FIREBIRD(server);
  const std::string path = server.folder + "/databases/sales-linkage-" + std::to_string(getpid()) + ".fdb";
  std::string error;
  ASSERT_TRUE(CreateDialect1Database(server.Address(path), "SYSDBA", server.password, &error)) << error;
  CFireBirdDatabase database;
  CString message;
  bool filled = database.Connect(server.Address(path).c_str(), "SYSDBA", server.password.c_str(), message) &&
                FillShopDatabase(database, ShopDialect::Firebird, Shop(), &error);
  if (message.GetLength()) error = message.str();
  database.Disconnect();
  if (filled) {
    folder.Write("kesto.ini", "[General]\r\nNETWORK MODE=1\r\nFIREBIRD SERVER ADDRESS=" + server.host + "/" +
                                  server.port + "\r\nFIREBIRD DATABASE=" + path +
                                  "\r\nFIREBIRD LOGIN=SYSDBA\r\nFIREBIRD PASSWORD=" + server.password + "\r\n");
    ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 3, 1), Local(2024, 3, 31));
    EXPECT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
    if (result.outcome == ExportOutcome::Saved) {
      EXPECT_EQ(DataRows("report.xlsx", 14), Expected());
    }
  }
  DropDatabase(server.Address(path), "SYSDBA", server.password);
  ASSERT_TRUE(filled) << error;
}

// The shop's SQLite file through a database that counts the runs of the
// linkage statement, and fails its run when told to.
class CCountingDatabase : public CSQLiteDatabase {
 public:
  BOOL Prepare(const char* sql, CString& error, CAbstractRecordset** recordset) override {
    BOOL prepared = CSQLiteDatabase::Prepare(sql, error, recordset);
    if (prepared && std::string(sql).find("shipment_sales") != std::string::npos) linkage = *recordset;
    return prepared;
  }
  BOOL ExecutePrepared(CAbstractRecordset* recordset, CString& error) override {
    if (recordset == linkage) ++linkageRuns;
    if (recordset == linkage && failLinkage) {
      error = "disk I/O error";
      return FALSE;
    }
    return CSQLiteDatabase::ExecutePrepared(recordset, error);
  }

  CAbstractRecordset* linkage = nullptr;
  bool failLinkage = false;
  int linkageRuns = 0;
};

class CCountingSource : public CShopDatabaseSource {
 public:
  explicit CCountingSource(const std::string& file) : m_file(file) {}
  BOOL OpenShopDatabase(CString& error) override {
    m_database.reset(new CCountingDatabase());
    m_database->failLinkage = failLinkage;
    if (m_database->Connect(m_file.c_str(), "", "", error)) return TRUE;
    m_database.reset();
    return FALSE;
  }
  void CloseShopDatabase() override {
    if (!m_database) return;
    linkageRuns = m_database->linkageRuns;
    m_database->Disconnect();
    m_database.reset();
  }
  CAbstractDatabase* GetShopDatabase() override { return m_database.get(); }

  bool failLinkage = false;
  int linkageRuns = 0;  // of the last database, counted when it closed

 private:
  std::string m_file;
  std::unique_ptr<CCountingDatabase> m_database;
};

class SalesLinkageRunTest : public SalesLinkageTest {
 protected:
  ExportResult Run(CCountingSource& source) {
    SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_FROM), Local(2024, 1, 1));
    SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_TO), Local(2024, 12, 31));
    CPickerWindow from(GetDlgItem(dialog->m_hWnd, IDC_DATE_FROM)), to(GetDlgItem(dialog->m_hWnd, IDC_DATE_TO));
    desktop.saveAnswers.push_back(folder.Path("report.xlsx"));
    CSalesReport report;
    return RunExport(report, source, *dialog, from, to);
  }
};

// The generated shop's year: hundreds of sale lines, one run of the
// linkage.
TEST_F(SalesLinkageRunTest, TheLinkageRunsOncePerRun) {
  ShopOptions options;
  std::string error;
  ASSERT_TRUE(CreateSQLiteShop(folder.Path("kesto.db"), options, &error)) << error;
  CCountingSource source(folder.Path("kesto.db"));
  ExportResult result = Run(source);
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_GT(result.rows, 100);
  EXPECT_EQ(source.linkageRuns, 1);
}

TEST_F(SalesLinkageRunTest, ALinkageThatCannotRunEndsWithMessage7AndNothingSaved) {
  MakeShop(Shop());
  CCountingSource source(folder.Path("kesto.db"));
  source.failLinkage = true;
  WatchAsks();
  ExportResult result = Run(source);
  EXPECT_EQ(result.outcome, ExportOutcome::Failed);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "Не удалось запросить данные о привязке продаж к закупкам из базы данных: disk I/O error");
  EXPECT_TRUE(desktop.saveRequests.empty());
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].waitDepth, 0);
  EXPECT_EQ(asks[0].shopFilesOpen, 0);
  EXPECT_EQ(FolderEntries(), std::set<std::string>{"kesto.db"});
}

}  // namespace

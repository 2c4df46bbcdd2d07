// The run reads the shop inside one read transaction of its own: the
// report's statements and its query are prepared inside it, and it is
// over before the run lets go of the database, on the way to a saved file
// and on the way to a message alike (a connection closed in the middle of
// a transaction would leave the ending to whoever closes it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/sqlite_database.h"
#include "export/export_run.h"
#include "export/sales_report.h"
#include "tests/export/export_fixture.h"

namespace {

// The shop database as the run sees it, watched: whether a transaction
// was open when each statement was compiled (Prepare compiles through
// OpenRecordset here).
class CWatchedDatabase : public CSQLiteDatabase {
 public:
  BOOL OpenRecordset(const char* sql, CString& error, CAbstractRecordset** recordset) override {
    inTransactionAtPrepare.push_back(IsInTransaction() != FALSE);
    return CSQLiteDatabase::OpenRecordset(sql, error, recordset);
  }
  std::vector<bool> inTransactionAtPrepare;
};

class CWatchedSource : public CShopDatabaseSource {
 public:
  explicit CWatchedSource(std::string path) : m_path(std::move(path)) {}
  ~CWatchedSource() override { CloseShopDatabase(); }

  BOOL OpenShopDatabase(CString& error) override {
    m_pDatabase = new CWatchedDatabase();
    if (m_pDatabase->Connect(m_path.c_str(), "", "", error)) return TRUE;
    delete m_pDatabase;
    m_pDatabase = nullptr;
    return FALSE;
  }
  void CloseShopDatabase() override {
    if (!m_pDatabase) return;
    inTransactionAtClose.push_back(m_pDatabase->IsInTransaction() != FALSE);
    inTransactionAtPrepare = m_pDatabase->inTransactionAtPrepare;
    m_pDatabase->Disconnect();
    delete m_pDatabase;
    m_pDatabase = nullptr;
  }
  CAbstractDatabase* GetShopDatabase() override { return m_pDatabase; }

  std::vector<bool> inTransactionAtPrepare;
  std::vector<bool> inTransactionAtClose;

 private:
  std::string m_path;
  CWatchedDatabase* m_pDatabase = nullptr;
};

// A picker object over one of the dialog's picker windows, for calling the
// run directly; the dialog's own picker stays attached.
class CPickerWindow : public CDateTimeCtrl {
 public:
  explicit CPickerWindow(HWND window) { m_hWnd = window; }
  ~CPickerWindow() override { m_hWnd = nullptr; }
};

class ReadTransactionTest : public ExportTest {
 protected:
  // A paid sale line 21 in March 2024 with one link; `extra` follows.
  void MakeSaleShop(const std::vector<std::string>& extra = {}) {
    std::string day = std::to_string(Local(2024, 3, 5, 10));
    std::vector<std::string> rows = {
        Row("currencies", "id, currency_code", "1, 'RUB'"),
        Row("goods", "id, name, decimal_places", "1, 'Сыр', 3"),
        Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
            "10, " + day + ", 'З-1', NULL, 1, 1, 600, 600, 0"),
        Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
            "11, 10, 1, 60, 10, 0, 0, 0, 0"),
        Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
            "20, " + day + ", 'П-7', NULL, 1, -1, 500, 500, 0"),
        Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
            "21, 20, 1, 100, 5, 0, 0, 1, 0"),
        Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "30, 20, " + day + ", 500, 0"),
        Row("shipment_sales", "id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, is_production_buy",
            "40, 21, 11, 2, 60, 0, 0"),
    };
    rows.insert(rows.end(), extra.begin(), extra.end());
    MakeShop(rows);
  }

  ExportResult RunSales(CWatchedSource& source) {
    SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_FROM), Local(2024, 3, 1));
    SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_TO), Local(2024, 3, 31));
    CPickerWindow from(GetDlgItem(dialog->m_hWnd, IDC_DATE_FROM)), to(GetDlgItem(dialog->m_hWnd, IDC_DATE_TO));
    desktop.saveAnswers.push_back(folder.Path("report.xlsx"));
    CSalesReport report;
    return RunExport(report, source, *dialog, from, to);
  }
};

TEST_F(ReadTransactionTest, ASavedReportIsReadInOneTransactionEndedBeforeTheClose) {
  MakeSaleShop();
  CWatchedSource source(folder.Path("kesto.db"));
  ExportResult result = RunSales(source);

  EXPECT_EQ(result.outcome, ExportOutcome::Saved);
  EXPECT_EQ(result.rows, 2);
  // The linkage statement, then the main query.
  EXPECT_EQ(source.inTransactionAtPrepare, (std::vector<bool>{true, true}));
  EXPECT_EQ(source.inTransactionAtClose, std::vector<bool>{false});
}

TEST_F(ReadTransactionTest, AFailedQueryEndsTheTransactionBeforeTheClose) {
  MakeSaleShop({"DROP TABLE goods"});
  CWatchedSource source(folder.Path("kesto.db"));
  ExportResult result = RunSales(source);

  EXPECT_EQ(result.outcome, ExportOutcome::Failed);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "Не удалось выполнить запрос в базе данных: no such table: goods");
  EXPECT_EQ(source.inTransactionAtPrepare, (std::vector<bool>{true, true}));
  EXPECT_EQ(source.inTransactionAtClose, std::vector<bool>{false});
}

TEST_F(ReadTransactionTest, NoDataEndsTheTransactionBeforeTheClose) {
  MakeSaleShop({"UPDATE payments SET is_deleted=1"});
  CWatchedSource source(folder.Path("kesto.db"));
  ExportResult result = RunSales(source);

  EXPECT_EQ(result.outcome, ExportOutcome::NoData);
  EXPECT_EQ(source.inTransactionAtClose, std::vector<bool>{false});
}

}  // namespace

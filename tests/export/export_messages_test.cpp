// The messages of an export run and what the run has let go of when it
// shows them. Each case breaks one step for real: a shop file that is
// missing or locked by another process, a table the query needs that
// is gone, a spreadsheet server that is not registered or refuses a
// member, a cell text the sheet cannot hold, a stored value that makes
// SQLite fail a step in the middle of the rows.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "export/export_run.h"
#include "export/report_sheet.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch_object.h"
#include "tests/excel/fake_excel.h"
#include "tests/export/export_fixture.h"

namespace {

const char kNoData[] = "В указанный период в вашей базе данных не было информации для выгрузки в Excel";

// A text of 40000 characters: longer than a cell holds (32767).
std::string TooLongForACell() {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "0123456789";
  return text;
}

// A value expression that makes SQLite fail the step reading the row whose
// id is `id` ("integer overflow": the absolute value of the smallest
// 64-bit integer), and gives `column` on every other row. It depends on
// the row, so SQLite cannot work it out once before the rows.
std::string FailingAt(int id, const std::string& column) {
  return "CASE WHEN id=" + std::to_string(id) + " THEN abs(id-9223372036854775807-" + std::to_string(id + 1) +
         ") ELSE " + column + " END";
}

class ExportMessagesTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    m_liveBefore = CDispatchObject::LiveObjects();
  }
  void TearDown() override {
    if (m_locker > 0) {
      close(m_releaseLocker);
      waitpid(m_locker, nullptr, 0);
    }
    m_fakeRegistered.reset();
    ExportTest::TearDown();
  }

 public:
  // A shop with one row for each report in March 2024: a payment for a
  // purchase (supplier 1), a sale line 21 with one link to the purchase
  // line 11, an expense. `extra` follows the rows.
  void MakeMarchShop(const std::vector<std::string>& extra = {}) {
    std::string day = std::to_string(Local(2024, 3, 5, 10)), buyDay = std::to_string(Local(2024, 2, 1, 9));
    std::vector<std::string> rows = {
        Row("currencies", "id, currency_code", "1, 'RUB'"),
        Row("suppliers", "id, name", "1, 'Поставщик'"),
        Row("goods", "id, name, decimal_places", "1, 'Сыр', 3"),
        Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
            "10, " + buyDay + ", 'З-1', 1, 1, 1, 600, 600, 0"),
        Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
            "11, 10, 1, 60, 10, 0, 0, 0, 0"),
        Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "100, 10, " + day + ", 600, 0"),
        Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
            "20, " + day + ", 'П-7', NULL, 1, -1, 500, 500, 0"),
        Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
            "21, 20, 1, 100, 5, 0, 0, 1, 0"),
        Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "30, 20, " + day + ", 500, 0"),
        Row("shipment_sales", "id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, is_production_buy",
            "40, 21, 11, 2, 60, 0, 0"),
        Row("expenses",
            "id, expense_date, name, cost, currency_id, is_deleted, record_type, expense_type_id, payment_type",
            "1, " + day + ", 'Аренда', 1000, 1, 0, -1, 1, 0"),
    };
    rows.insert(rows.end(), extra.begin(), extra.end());
    MakeShop(rows);
  }

  // `count` more rows for each report, in March 2024 and newer than the
  // rows of MakeMarchShop: payments 1001.. of the purchase, sale lines
  // 1001.. of the sale (each with a rest row), expenses 1001.. .
  std::vector<std::string> More(int count) {
    std::string from = std::to_string(Local(2024, 3, 10)), n = std::to_string(count);
    std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + n + ") ";
    return {
        numbers + "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) "
                  "SELECT 1000+i, 10, " + from + "+i*60, 1, 0 FROM n",
        numbers + "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, "
                  "is_deleted) SELECT 1000+i, 20, 1, 1, 1, 0, 0, 0, 0 FROM n",
        numbers + "INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, "
                  "expense_type_id, payment_type) SELECT 1000+i, " + from + "+i*60, 'Расход', 1, 1, 0, -1, 1, 0 FROM n",
    };
  }

  // Another process takes the shop file for itself, as the shop program
  // writing to it would, until the test ends. (Another process, because
  // SQLite keeps a closed connection's file open while a connection of
  // the same process holds a lock on it.)
  void LockShop() {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      close(release[1]);
      sqlite3* db = nullptr;
      char locked = sqlite3_open(folder.Path("kesto.db").c_str(), &db) == SQLITE_OK &&
                            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK
                        ? 'y'
                        : 'n';
      if (write(ready[1], &locked, 1) == 1) {
        char end;
        while (read(release[0], &end, 1) > 0) {
        }
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    m_locker = pid;
    m_releaseLocker = release[1];
    char locked = 'n';
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    close(ready[0]);
    ASSERT_EQ(locked, 'y');
  }

  // The fake server under "Excel.Application" until the test ends.
  void UseFakeExcel() { m_fakeRegistered.reset(new FakeExcelRegistration(fake)); }

  FakeExcelServer fake;

 protected:
  long m_liveBefore = 0;
  pid_t m_locker = 0;
  int m_releaseLocker = -1;
  std::unique_ptr<FakeExcelRegistration> m_fakeRegistered;
};

struct Day {
  int year, month, day;
};

struct MessageCase {
  const char* name;
  int button;
  void (*arrange)(ExportMessagesTest& test);
  // The whole message; "{folder}" stands for the shop folder.
  std::string message;
  ExportOutcome outcome;
  // The progress notices before the message (rows written so far).
  std::vector<long> progress = {};
  Day from = {2024, 3, 1};
  Day to = {2024, 3, 31};
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class RunMessageTest : public ExportMessagesTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(RunMessageTest, OneMessageAfterEverythingIsLetGo) {
  const MessageCase& c = GetParam();
  c.arrange(*this);
  bool withShop = folder.Exists("kesto.db");
  int shopFilesBefore = ShopFilesOpen();
  WatchAsks();
  size_t fakeCallsAtAsk = 0;
  desktop.onAsk = [this, inner = desktop.onAsk, &fakeCallsAtAsk] {
    inner();
    fakeCallsAtAsk = fake.calls.size();
  };

  ExportResult result =
      Click(c.button, Local(c.from.year, c.from.month, c.from.day, 12), Local(c.to.year, c.to.month, c.to.day, 12));

  std::string expected = c.message;
  size_t at = expected.find("{folder}");
  if (at != std::string::npos) expected.replace(at, 8, folder.path());
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, expected);
  EXPECT_EQ(desktop.messages[0].type, 0u);
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_TRUE(desktop.saveRequests.empty());
  EXPECT_TRUE(desktop.openedDocuments.empty());
  EXPECT_EQ(desktop.progress, c.progress);

  // At the message: no wait cursor, no connection, no statement, no
  // progress notice.
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].waitDepth, 0);
  EXPECT_FALSE(asks[0].databaseHeld);
  EXPECT_EQ(asks[0].shopFilesOpen, shopFilesBefore);
  EXPECT_FALSE(asks[0].progressShown);
  // The workbook and Excel go after the message, Excel last.
  if (!fake.calls.empty()) {
    for (size_t i = 0; i < fakeCallsAtAsk; ++i) {
      EXPECT_NE(fake.calls[i], "Workbook.Close get false") << "the workbook closed before the message";
      EXPECT_NE(fake.calls[i], "Application.Quit method") << "Excel quit before the message";
    }
    EXPECT_EQ(fake.calls.back(), "Application.Quit method");
  }

  // Afterwards nothing is left: no file beside the shop, no automation
  // object, no connection.
  EXPECT_EQ(FolderEntries(), withShop ? std::set<std::string>{"kesto.db"} : std::set<std::string>{});
  EXPECT_EQ(CDispatchObject::LiveObjects(), m_liveBefore);
  EXPECT_EQ(desktop.waitDepth, 0);
  EXPECT_EQ(app.m_pDatabase, nullptr);
  EXPECT_EQ(ShopFilesOpen(), shopFilesBefore);
}

const int kPurchases = IDC_EXPORT_PURCHASE_PAYMENTS;
const int kSales = IDC_EXPORT_SALES;
const int kExpenses = IDC_EXPORT_OTHER_EXPENSES;

INSTANTIATE_TEST_SUITE_P(
    Cases, RunMessageTest,
    ::testing::Values(
        MessageCase{"no shop file", kPurchases, [](ExportMessagesTest&) {},
                    "Не удалось подключиться к базе данных: Database file \"{folder}/kesto.db\" does not exist",
                    ExportOutcome::Failed},
        MessageCase{"no spreadsheet server registered", kSales,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop();
                      UnregisterComClass(u"Excel.Application");
                    },
                    "Не удалось подключиться к программе Excel: Вызов функции CLSIDFromProgID() не удался",
                    ExportOutcome::Failed},
        MessageCase{"the server's name registered without a server", kPurchases,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop();
                      const CLSID uninstalled = {0x0BADC0DE, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
                      RegisterComClass(u"Excel.Application", uninstalled, nullptr);
                    },
                    "Не удалось подключиться к программе Excel: Программа Excel не установлена на этом компьютере "
                    "или не зарегистрирована (COM, OLE) как полагается",
                    ExportOutcome::Failed},
        MessageCase{"the server refuses a new workbook", kExpenses,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop();
                      t.UseFakeExcel();
                      t.fake.failInvoke["Add"] = E_OUTOFMEMORY;
                    },
                    "Не удалось создать новую рабочую книгу Excel: Failed to create a new Excel workbook: "
                    "Функция IDispatch::Invoke(\"Add\"=000000b5) вернула ошибку 0x8007000e (недостаточно памяти для "
                    "завершения операции)",
                    ExportOutcome::Failed},
        // The code of the server's exception, which the text does not show,
        // is what the note describes.
        MessageCase{"the server raises an exception for a new workbook", kExpenses,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop();
                      t.UseFakeExcel();
                      t.fake.raiseInvoke["Add"] = E_OUTOFMEMORY;
                    },
                    "Не удалось создать новую рабочую книгу Excel: Failed to create a new Excel workbook: "
                    "Функция IDispatch::Invoke(\"Add\"=000000b5) вернула ошибку 0x80020009 (недостаточно памяти для "
                    "завершения операции)",
                    ExportOutcome::Failed},
        MessageCase{"the server refuses a header title", kSales,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop();
                      t.UseFakeExcel();
                      t.fake.failInvoke["Value"] = E_FAIL;
                    },
                    "Не удалось создать заголовок таблицы в Excel: Не удалось записать диапазон использованных "
                    "ячеек Excel: Функция IDispatch::Invoke(\"Value\"=00000009) вернула ошибку 0x80004005",
                    ExportOutcome::Failed},
        MessageCase{"sales on a shop without shipment links", kSales,
                    [](ExportMessagesTest& t) { t.MakeMarchShop({"DROP TABLE shipment_sales"}); },
                    "Не удалось подготовить запрос к базе данных: no such table: shipment_sales",
                    ExportOutcome::Failed},
        MessageCase{"sales on a shop another connection holds", kSales,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop();
                      t.LockShop();
                    },
                    "Не удалось подготовить запрос к базе данных: database is locked", ExportOutcome::Failed},
        MessageCase{"purchases without the payments table", kPurchases,
                    [](ExportMessagesTest& t) { t.MakeMarchShop({"DROP TABLE payments"}); },
                    "Не удалось выполнить запрос в базе данных: no such table: payments", ExportOutcome::Failed},
        MessageCase{"expenses without the expenses table", kExpenses,
                    [](ExportMessagesTest& t) { t.MakeMarchShop({"DROP TABLE expenses"}); },
                    "Не удалось выполнить запрос в базе данных: no such table: expenses", ExportOutcome::Failed},
        // The linkage statement is prepared by then and must go too.
        MessageCase{"sales without the goods table", kSales,
                    [](ExportMessagesTest& t) { t.MakeMarchShop({"DROP TABLE goods"}); },
                    "Не удалось выполнить запрос в базе данных: no such table: goods", ExportOutcome::Failed},
        MessageCase{"purchases on a shop another connection holds", kPurchases,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop();
                      t.LockShop();
                    },
                    "Не удалось выполнить запрос в базе данных: database is locked", ExportOutcome::Failed},
        MessageCase{"sales: a link that cannot be read", kSales,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop({
                          Row("shipment_sales",
                              "id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, "
                              "is_production_buy",
                              "41, 21, 11, 1, 60, 0, 0"),
                          "ALTER TABLE shipment_sales RENAME TO shipment_stored",
                          "CREATE VIEW shipment_sales AS SELECT id, sell_item_id, buy_item_id, " +
                              FailingAt(41, "quantity") +
                              " AS quantity, buy_price, is_production_sell, is_production_buy FROM shipment_stored",
                      });
                    },
                    "Не удалось запросить данные о привязке продаж к закупкам из базы данных: integer overflow",
                    ExportOutcome::Failed},
        MessageCase{"purchases: a supplier name longer than a cell", kPurchases,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop({"UPDATE suppliers SET name='" + TooLongForACell() + "'"});
                    },
                    "Не удалось записать данные в таблицу Excel: Не удалось записать диапазон использованных ячеек Excel: "
                    "Функция IDispatch::Invoke(\"Value\"=00000006) вернула ошибку 0x8002000a "
                    "(ячейка C2, столбец «Поставщик», документ З-1)",
                    ExportOutcome::Failed},
        // A cell the server cannot write for a system reason: its place,
        // then what the code means.
        MessageCase{"purchases: a full disk at a supplier's cell", kPurchases,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop();
                      t.UseFakeExcel();
                      t.fake.raiseInvoke["Range(C2).Value"] = static_cast<HRESULT>(0x80070070);
                    },
                    "Не удалось записать данные в таблицу Excel: Не удалось записать диапазон использованных ячеек Excel: "
                    "Функция IDispatch::Invoke(\"Value\"=00000009) вернула ошибку 0x80020009 "
                    "(ячейка C2, столбец «Поставщик», документ З-1) (недостаточно места на диске)",
                    ExportOutcome::Failed},
        // After 70 rows and a progress notice: the notice ends before the
        // message.
        MessageCase{"sales: a good name longer than a cell after 70 rows", kSales,
                    [](ExportMessagesTest& t) {
                      std::vector<std::string> more = t.More(70);
                      more.push_back(Row("goods", "id, name, decimal_places", "2, '" + TooLongForACell() + "', 0"));
                      more.push_back("UPDATE waybill_items SET goods_id=2 WHERE id=21");
                      t.MakeMarchShop(more);
                    },
                    "Не удалось записать данные в таблицу Excel: Не удалось записать диапазон использованных ячеек Excel: "
                    "Функция IDispatch::Invoke(\"Value\"=00000006) вернула ошибку 0x8002000a "
                    "(ячейка B72, столбец «Наименование», документ П-7)",
                    ExportOutcome::Failed, {64}},
        // Stored dates before 1970 have no local date.
        MessageCase{"sales: a sale dated a second before 1970", kSales,
                    [](ExportMessagesTest& t) { t.MakeMarchShop({"UPDATE waybills SET waybill_date=-1 WHERE id=20"}); },
                    "Не удалось записать данные в таблицу Excel: дата -1 (секунд от 01.01.1970 UTC) в базе данных "
                    "не переводится в местную дату (ячейка A2, столбец «Дата продажи», документ П-7)",
                    ExportOutcome::Failed},
        MessageCase{"sales west of Greenwich: a purchase lot dated a day before 1970", kSales,
                    [](ExportMessagesTest& t) {
                      TimeZoneGuard::Use("America/New_York");  // AppTest puts the zone back
                      t.MakeMarchShop({"UPDATE waybills SET waybill_date=-86400 WHERE id=10"});
                    },
                    "Не удалось записать данные в таблицу Excel: дата -86400 (секунд от 01.01.1970 UTC) в базе "
                    "данных не переводится в местную дату (ячейка J2, столбец «Дата закупки», документ П-7)",
                    ExportOutcome::Failed},
        // A step of the main query that fails ends the rows: the rows so
        // far are not the period, and nothing is saved.
        MessageCase{"purchases: a supplier row SQLite cannot read", kPurchases,
                    [](ExportMessagesTest& t) {
                      t.MakeMarchShop({
                          Row("suppliers", "id, name", "2, 'Другой'"),
                          "UPDATE waybills SET contractor_id=2 WHERE id=10",
                          "ALTER TABLE suppliers RENAME TO suppliers_stored",
                          "CREATE VIEW suppliers AS SELECT id, " + FailingAt(2, "name") +
                              " AS name FROM suppliers_stored",
                      });
                    },
                    "Не удалось прочитать данные из базы данных: integer overflow", ExportOutcome::Failed},
        MessageCase{"sales: a sale line SQLite cannot read after 70 rows", kSales,
                    [](ExportMessagesTest& t) {
                      std::vector<std::string> more = t.More(70);
                      more.push_back(Row("goods", "id, name, decimal_places", "2, 'Масло', 0"));
                      more.push_back("UPDATE waybill_items SET goods_id=2 WHERE id=21");
                      more.push_back("ALTER TABLE goods RENAME TO goods_stored");
                      more.push_back("CREATE VIEW goods AS SELECT id, " + FailingAt(2, "name") +
                                     " AS name, decimal_places FROM goods_stored");
                      t.MakeMarchShop(more);
                    },
                    "Не удалось прочитать данные из базы данных: integer overflow", ExportOutcome::Failed, {64, 70}},
        // In Moscow the first of January 1970 begins before 1970 UTC.
        MessageCase{"purchases from a day that begins before 1970", kPurchases,
                    [](ExportMessagesTest& t) { t.MakeMarchShop(); },
                    "Не удалось выполнить запрос в базе данных: границы периода нельзя перевести в местное время",
                    ExportOutcome::Failed, {}, {1970, 1, 1}},
        // The linkage statement is prepared by then.
        MessageCase{"sales from a day that begins before 1970", kSales,
                    [](ExportMessagesTest& t) { t.MakeMarchShop(); },
                    "Не удалось выполнить запрос в базе данных: границы периода нельзя перевести в местное время",
                    ExportOutcome::Failed, {}, {1970, 1, 1}},
        MessageCase{"purchases: nothing in the period", kPurchases,
                    [](ExportMessagesTest& t) { t.MakeMarchShop({"DELETE FROM payments"}); }, kNoData,
                    ExportOutcome::NoData},
        MessageCase{"sales: nothing in the period", kSales,
                    [](ExportMessagesTest& t) { t.MakeMarchShop({"UPDATE payments SET is_deleted=1"}); }, kNoData,
                    ExportOutcome::NoData},
        MessageCase{"expenses: nothing in the period", kExpenses,
                    [](ExportMessagesTest& t) { t.MakeMarchShop({"UPDATE expenses SET record_type=1"}); }, kNoData,
                    ExportOutcome::NoData},
        MessageCase{"sales: a start after the end", kSales, [](ExportMessagesTest& t) { t.MakeMarchShop(); },
                    kNoData, ExportOutcome::NoData, {}, {2024, 3, 31}, {2024, 3, 1}}));

// A cancel in the progress notice ends the run at once: no message, no
// save dialog, everything let go.
class CancelledRunTest : public ExportMessagesTest, public ::testing::WithParamInterface<int> {};

TEST_P(CancelledRunTest, CancelInTheProgressNoticeLeavesNothing) {
  MakeMarchShop(More(70));
  desktop.cancelAtRows = 64;
  WatchAsks();
  ExportResult result = Click(GetParam(), Local(2024, 3, 1), Local(2024, 3, 31));

  EXPECT_EQ(result.outcome, ExportOutcome::Cancelled);
  EXPECT_EQ(desktop.progress, std::vector<long>{64});
  EXPECT_GE(desktop.progressEnded, 1);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(desktop.saveRequests.empty());
  EXPECT_TRUE(asks.empty());
  EXPECT_TRUE(desktop.openedDocuments.empty());
  EXPECT_EQ(desktop.waitDepth, 0);
  EXPECT_EQ(app.m_pDatabase, nullptr);
  EXPECT_EQ(ShopFilesOpen(), 0);
  EXPECT_EQ(FolderEntries(), std::set<std::string>{"kesto.db"});
  EXPECT_EQ(CDispatchObject::LiveObjects(), m_liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Reports, CancelledRunTest, ::testing::Values(kPurchases, kSales, kExpenses));

// One result row that asks for more rows than a sheet has: the first and
// the last row of the sheet get a cell, the rows between are only started
// (a million cells would take minutes), then one row more is asked for.
const ReportColumn kOneColumn[] = {{"Строка", 0}};

class CSheetFillingReport : public CExportReport {
 public:
  CSheetFillingReport() : CExportReport(kOneColumn, "SELECT 1", "Строки.xlsx") {}
  RowWriteResult WriteRows(CAbstractRecordset&, CReportSheet& sheet, CString& error) override {
    while (sheet.NextRow(error)) {
      int row = sheet.GetRowCount();
      if ((row == 1 || row == CReportSheet::kLastRow) && !sheet.SetText(0, "строка", error))
        return RowWriteResult::CellFailed;
    }
    return RowWriteResult::CellFailed;
  }
};

TEST_F(ExportMessagesTest, AReportLongerThanTheSheetEndsWithMessage8AndNothingSaved) {
  MakeShop({});
  SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_FROM), Local(2024, 3, 1));
  SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_TO), Local(2024, 3, 31));
  CPickerWindow from(GetDlgItem(dialog->m_hWnd, IDC_DATE_FROM)), to(GetDlgItem(dialog->m_hWnd, IDC_DATE_TO));
  desktop.saveAnswers.push_back(folder.Path("report.xlsx"));
  WatchAsks();
  CSheetFillingReport report;
  ExportResult result = RunExport(report, app, *dialog, from, to);

  EXPECT_EQ(result.outcome, ExportOutcome::Failed);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "Не удалось записать данные в таблицу Excel: в листе Excel не может быть больше 1048576 строк");
  EXPECT_TRUE(desktop.saveRequests.empty());
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].waitDepth, 0);
  EXPECT_FALSE(asks[0].databaseHeld);
  EXPECT_EQ(asks[0].shopFilesOpen, 0);
  EXPECT_EQ(FolderEntries(), std::set<std::string>{"kesto.db"});
  EXPECT_EQ(CDispatchObject::LiveObjects(), m_liveBefore);
}

// The sheet takes its last row (1,048,576 with the header) and refuses the
// next one before it is started.
TEST_F(ExportMessagesTest, TheSheetRefusesTheRowAfterItsLast) {
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error)) << error.GetString();
  ASSERT_TRUE(excel.NewWorkbook(error)) << error.GetString();
  CReportSheet sheet(excel);
  int started = 0;
  while (sheet.NextRow(error)) ++started;
  EXPECT_EQ(started, 1048575);
  EXPECT_EQ(sheet.GetRowCount(), 1048575);
  EXPECT_EQ(error, "в листе Excel не может быть больше 1048576 строк");
  EXPECT_TRUE(sheet.SetText(0, "последняя", error)) << error.GetString();
  EXPECT_FALSE(sheet.NextRow(error));
  EXPECT_EQ(sheet.GetRowCount(), 1048575);
  excel.CloseWorkbook(error);
}

}  // namespace

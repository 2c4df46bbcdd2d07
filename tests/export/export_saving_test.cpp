// The end of an export run: the save dialog, replacing a file that is
// already there, a save that fails, and opening the saved file. A failed
// or cancelled save leaves the folder as it was: the old file byte for
// byte, no temporary or aside file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "platform/com/dispatch_object.h"
#include "tests/common/components.h"
#include "tests/common/refusing_folder.h"
#include "tests/excel/fake_excel.h"
#include "tests/export/export_fixture.h"

namespace {

// Each test builds a small shop, presses an export button with a prepared answer for the save
// dialog, and then compares the outcome, the folder's entries and what the desktop recorded.
// MakeMarchShop comes before the click, because the reports read its rows. The fixture keeps the
// state of the program at each dialog or message in asks, and the Expect helpers judge that list
// together with desktop. Some tests first put obstacles at the chosen path: an old file, a folder,
// a link or a server that refuses SaveAs.
const char kOldBytes[] = "the accountant's earlier report\n";


class ExportSavingTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // Counted after the base SetUp, so dispatch objects that are already alive by then belong to
    // the baseline and are not taken for leaks of the export.
    m_liveBefore = CDispatchObject::LiveObjects();
    WatchAsks();
  }

  // Two payments for a purchase in March 2024.
  void MakeMarchShop() {
    // The time goes into the SQL as a decimal number, so the second payment's day + "+60" is a sum
    // that the database works out: the same date, one minute later.
    std::string day = std::to_string(Local(2024, 3, 5, 10));
    // The amounts agree with each other: the purchase line is 60 * 10 = 600, paid as 250 + 350,
    // and the sale line is 100 * 5 = 500, paid at once. Change one figure and its partners have to
    // follow.
    MakeShop({
        Row("currencies", "id, currency_code", "1, 'RUB'"),
        Row("suppliers", "id, name", "1, 'Поставщик'"),
        Row("goods", "id, name, decimal_places", "1, 'Сыр', 3"),
        Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
            "10, " + day + ", 'З-1', 1, 1, 1, 600, 600, 0"),
        Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
            "11, 10, 1, 60, 10, 0, 0, 0, 0"),
        Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "100, 10, " + day + ", 250, 0"),
        Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "101, 10, " + day + "+60, 350, 0"),
        Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
            "20, " + day + ", 'П-7', NULL, 1, -1, 500, 500, 0"),
        Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
            "21, 20, 1, 100, 5, 0, 0, 1, 0"),
        Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "30, 20, " + day + ", 500, 0"),
        Row("expenses",
            "id, expense_date, name, cost, currency_id, is_deleted, record_type, expense_type_id, payment_type",
            "1, " + day + ", 'Аренда', 1000, 1, 0, -1, 1, 0"),
    });
  }

  // The period takes in the shop's only day, 5 March. An empty saveAs stands for a cancelled save
  // dialog; other names are taken relative to the test's folder.
  ExportResult ExportPurchases(const std::string& saveAs) {
    return Click(IDC_EXPORT_PURCHASE_PAYMENTS, Local(2024, 3, 1), Local(2024, 3, 31), saveAs);
  }

  // Every ask so far came after the run let go of the database, the wait
  // cursor and the progress notice.
  void ExpectAsksAfterRelease() {
    // An empty list passes this loop unnoticed, so callers also check the size of asks.
    for (const AskMoment& ask : asks) {
      EXPECT_EQ(ask.waitDepth, 0);
      EXPECT_FALSE(ask.databaseHeld);
      EXPECT_EQ(ask.shopFilesOpen, 0);
      EXPECT_FALSE(ask.progressShown);
    }
    // The same state once more after the run, since something could be taken again after the last
    // ask.
    EXPECT_EQ(desktop.waitDepth, 0);
    EXPECT_EQ(app.m_pDatabase, nullptr);
    EXPECT_EQ(CDispatchObject::LiveObjects(), m_liveBefore);
  }

  // Expects exactly one save request, one message and two asks, so a test that exports more than
  // once has to clear all three lists between runs. A failed ASSERT here leaves only this helper;
  // the calling test goes on.
  void ExpectSaveFailed(const ExportResult& result, const std::string& message) {
    EXPECT_EQ(result.outcome, ExportOutcome::Failed);
    ASSERT_EQ(desktop.saveRequests.size(), 1u);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, message);
    // Type 0 is MB_OK: a plain box with one button and no icon.
    EXPECT_EQ(desktop.messages[0].type, 0u);
    EXPECT_TRUE(desktop.openedDocuments.empty());
    EXPECT_EQ(asks.size(), 2u);  // the save dialog, then the message
    ExpectAsksAfterRelease();
  }

  long m_liveBefore = 0;
};

struct SavedCase {
  const char* name;
  int button;
  const char* fileName;  // offered in the save dialog
  int rows;
  const char* firstTitle;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SavedCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }

class SavedReportTest : public ExportSavingTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedReportTest, SavedAfterTheDatabaseIsClosedThenOpened) {
  const SavedCase& c = GetParam();
  MakeMarchShop();
  // The answer differs from every name the dialog offers, so the path checked below can only come
  // from the answer and not from the suggestion.
  ExportResult result = Click(c.button, Local(2024, 3, 1), Local(2024, 3, 31), "отчёт.xlsx");

  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_EQ(result.path.str(), folder.Path("отчёт.xlsx"));
  EXPECT_EQ(result.rows, c.rows);
  EXPECT_TRUE(desktop.messages.empty());
  ASSERT_EQ(desktop.saveRequests.size(), 1u);
  EXPECT_EQ(desktop.saveRequests[0].fileName, c.fileName);
  EXPECT_EQ(desktop.saveRequests[0].defaultExtension, "xlsx") << "the dialog spells it as its file type does";
  EXPECT_EQ(desktop.saveRequests[0].filter, "Файлы Excel (*.xlsx)|*.xlsx|Все файлы (*.*)|*.*||");
  EXPECT_TRUE(desktop.saveRequests[0].overwritePrompt);
  EXPECT_EQ(asks.size(), 1u);
  ExpectAsksAfterRelease();
  EXPECT_EQ(desktop.openedDocuments, std::vector<std::string>{folder.Path("отчёт.xlsx")});
  // The whole set is compared, so a stray temporary file would fail the test too.
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"kesto.db", "отчёт.xlsx"}));
  // A text cell's description starts with s, a space and the quoted text, so four bytes surround
  // the title. Sizes are in UTF-8 bytes: "Дата оплаты" has 21, so 25 are compared. Including the
  // closing quote rejects a longer title, while the rest of the description is ignored.
  EXPECT_EQ(Read("отчёт.xlsx").cells["A1"].substr(0, 4 + std::string(c.firstTitle).size()),
            std::string("s \"") + c.firstTitle + "\"");
}

// The row counts follow from MakeMarchShop: two payments give two purchase rows, and the one sale
// line and the one expense give a row each.
INSTANTIATE_TEST_SUITE_P(Reports, SavedReportTest,
                         ::testing::Values(SavedCase{"purchases", IDC_EXPORT_PURCHASE_PAYMENTS, "Закупки.xlsx", 2,
                                                     "Дата оплаты"},
                                           SavedCase{"sales", IDC_EXPORT_SALES, "Продажи.xlsx", 1, "Дата продажи"},
                                           SavedCase{"expenses", IDC_EXPORT_OTHER_EXPENSES, "Прочие расходы.xlsx", 1,
                                                     "Дата оплаты"}));

TEST_F(ExportSavingTest, ANameWithoutExtensionGetsTheDefaultOne) {
  MakeMarchShop();
  ExportResult result = ExportPurchases("отчёт");
  ASSERT_EQ(result.outcome, ExportOutcome::Saved);
  EXPECT_EQ(result.path.str(), folder.Path("отчёт.xlsx"));
  EXPECT_EQ(desktop.openedDocuments, std::vector<std::string>{folder.Path("отчёт.xlsx")});
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"kesto.db", "отчёт.xlsx"}));
}

// The file is handed to its application; that it could not be opened is
// no failure of the export, but it is told, with the file and the reason.
TEST_F(ExportSavingTest, AFileThatCannotBeOpenedIsStillSavedAndSaysSo) {
  MakeMarchShop();
  desktop.openSucceeds = false;
  ExportResult result = ExportPurchases("report.xlsx");
  EXPECT_EQ(result.outcome, ExportOutcome::Saved);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "Файл «" + folder.Path("report.xlsx") +
                                          "» сохранён, но открыть его не удалось: нет программы, которая "
                                          "открывает такие файлы");
  EXPECT_EQ(desktop.messages[0].type, 0u);
  // The attempt is recorded even though it fails, which shows that the file was handed over once.
  EXPECT_EQ(desktop.openedDocuments, std::vector<std::string>{folder.Path("report.xlsx")});
}

TEST_F(ExportSavingTest, CancelledSaveDialogLeavesNothingAndSaysNothing) {
  MakeMarchShop();
  // An old file is put at a likely path so that a cancelled run which wrote or removed something
  // would show.
  folder.Write("report.xlsx", kOldBytes);
  ExportResult result = ExportPurchases("");

  EXPECT_EQ(result.outcome, ExportOutcome::Cancelled);
  EXPECT_EQ(desktop.saveRequests.size(), 1u);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(desktop.openedDocuments.empty());
  EXPECT_EQ(asks.size(), 1u);
  ExpectAsksAfterRelease();
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"kesto.db", "report.xlsx"}));
  EXPECT_EQ(folder.Read("report.xlsx"), kOldBytes);
}

TEST_F(ExportSavingTest, AnOldFileIsReplacedWithNothingLeftBeside) {
  MakeMarchShop();
  folder.Write("report.xlsx", kOldBytes);
  ExportResult result = ExportPurchases("report.xlsx");

  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"kesto.db", "report.xlsx"}));
  // Reading the workbook back proves that the old bytes are gone. The two rows look alike because
  // both payments belong to document З-1 and fall on the same date.
  EXPECT_EQ(DataRows("report.xlsx", 2), (std::vector<std::string>{"2024-03-05|З-1", "2024-03-05|З-1"}));
  EXPECT_EQ(desktop.openedDocuments, std::vector<std::string>{folder.Path("report.xlsx")});
}

// The command line's default answer is a bare name in the current folder.
TEST_F(ExportSavingTest, AnOldFileAtARelativePathIsReplaced) {
  MakeMarchShop();
  folder.Write("report.xlsx", kOldBytes);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  // The steps are done by hand because Click answers with a path inside the test's folder, and
  // this test needs the bare name to reach the export.
  SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_FROM), Local(2024, 3, 1));
  SetPickerTime(GetDlgItem(dialog->m_hWnd, IDC_DATE_TO), Local(2024, 3, 31));
  desktop.saveAnswers.push_back(std::string("report.xlsx"));
  DeliverButtonClick(GetDlgItem(dialog->m_hWnd, IDC_EXPORT_PURCHASE_PAYMENTS));
  // The current folder belongs to the whole process, so it is put back before the checks below,
  // which may leave the test early.
  ASSERT_EQ(chdir(here), 0);

  ASSERT_EQ(dialog->GetLastExport().outcome, ExportOutcome::Saved)
      << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  EXPECT_EQ(desktop.openedDocuments, std::vector<std::string>{"report.xlsx"});
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"kesto.db", "report.xlsx"}));
  EXPECT_EQ(DataRows("report.xlsx", 2).size(), 2u);
}

// The save over the old file fails: the old file was never touched. The
// server refuses SaveAs, after being told that it may replace the file.
TEST_F(ExportSavingTest, AFailedSaveLeavesTheOldFileAsItWas) {
  MakeMarchShop();
  folder.Write("report.xlsx", kOldBytes);
  FakeExcelServer fake;
  // Declared after the server, so it is destroyed first and the registration does not outlive the
  // object it refers to.
  FakeExcelRegistration registered(fake);
  fake.failInvoke["SaveAs"] = E_ACCESSDENIED;
  size_t callsAtMessage = 0;
  // The earlier handler is copied into inner and still called; without it asks would stay empty
  // and the count of two would fail. Each ask overwrites callsAtMessage, so after the save dialog
  // and the message it holds the number of calls made before the message.
  desktop.onAsk = [this, inner = desktop.onAsk, &callsAtMessage, &fake] {
    inner();
    callsAtMessage = fake.calls.size();
  };
  ExportResult result = ExportPurchases("report.xlsx");

  // The number after "SaveAs" is the server's dispatch id: 00000007 from the fake, 0000011c in the
  // tests that register no fake.
  ExpectSaveFailed(result,
                   "Не удалось сохранить файл Excel: Не удалось сохранить файл Excel: Функция "
                   "IDispatch::Invoke(\"SaveAs\"=00000007) вернула ошибку 0x80070005 (отказано в доступе: " +
                       folder.Path("report.xlsx") + ")");
  EXPECT_EQ(folder.Read("report.xlsx"), kOldBytes);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"kesto.db", "report.xlsx"}));
  std::vector<std::string> alerts;
  for (const std::string& call : fake.calls)
    if (call.find("DisplayAlerts") != std::string::npos) alerts.push_back(call);
  // Alerts go off for the save and come back on although SaveAs failed.
  EXPECT_EQ(alerts, (std::vector<std::string>{"Application.DisplayAlerts put 0", "Application.DisplayAlerts put 1"}));
  // The workbook closes before this message, Excel quits after it.
  std::vector<std::string> beforeMessage(fake.calls.begin(), fake.calls.begin() + callsAtMessage);
  EXPECT_EQ(beforeMessage.back(), "Workbook.Close get false");
  EXPECT_EQ(fake.calls.back(), "Application.Quit method");
  // Exactly one call follows the message, so the Quit checked above is the only thing left for
  // after it.
  EXPECT_EQ(callsAtMessage + 1, fake.calls.size());
}

TEST_F(ExportSavingTest, AMissingFolderIsMessage10) {
  MakeMarchShop();
  ExportResult result = ExportPurchases("missing/report.xlsx");
  // Code 0x80070003 is the Windows error "path not found", and the text names the absent folder,
  // not the file.
  ExpectSaveFailed(result,
                   "Не удалось сохранить файл Excel: Не удалось сохранить файл Excel: Функция "
                   "IDispatch::Invoke(\"SaveAs\"=0000011c) вернула ошибку 0x80070003 (системе не удаётся найти "
                   "указанный путь: " + folder.Path("missing") + ")");
  EXPECT_EQ(FolderEntries(), std::set<std::string>{"kesto.db"});
}

// A folder stands at the chosen path: it is left as it is.
TEST_F(ExportSavingTest, AFolderAtThePathIsMessage10AndStays) {
  MakeMarchShop();
  ASSERT_EQ(mkdir(folder.Path("report.xlsx").c_str(), 0755), 0);
  // A file inside shows that the folder was not emptied or replaced by another of the same name.
  folder.Write("report.xlsx/inside", kOldBytes);
  ExportResult result = ExportPurchases("report.xlsx");
  // There is no IDispatch::Invoke part here, so the reason does not come from an error code of
  // SaveAs.
  ExpectSaveFailed(result, "Не удалось сохранить файл Excel: File \"" + folder.Path("report.xlsx") +
                               "\" already exists");
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"kesto.db", "report.xlsx"}));
  EXPECT_EQ(FolderEntries("report.xlsx"), std::set<std::string>{"inside"});
  EXPECT_EQ(folder.Read("report.xlsx/inside"), kOldBytes);
}

// Whether a folder can be made to refuse files depends on the machine, so the refusal is tested
// first and its absence reported as a missing component. The do/while (0) makes the macro a single
// statement that takes a semicolon.
#define REQUIRE_REFUSING(refusing)                                                   \
  do {                                                                               \
    if (!(refusing).Refuses()) {                                                     \
      BREVAN_MISSING_COMPONENT("no folder here can be made read-only");            \
    }                                                                                \
  } while (0)

TEST_F(ExportSavingTest, AFolderThatRefusesFilesIsMessage10) {
  MakeMarchShop();
  ASSERT_EQ(mkdir(folder.Path("archive").c_str(), 0755), 0);
  // Needs the folder to exist already, and stays in force until the end of the test.
  CRefusingFolder refusing(folder.Path("archive"));
  REQUIRE_REFUSING(refusing);
  ExportResult result = ExportPurchases("archive/report.xlsx");
  ExpectSaveFailed(result,
                   "Не удалось сохранить файл Excel: Не удалось сохранить файл Excel: Функция "
                   "IDispatch::Invoke(\"SaveAs\"=0000011c) вернула ошибку 0x80070005 (отказано в доступе: " +
                       folder.Path("archive") + ")");
  EXPECT_TRUE(FolderEntries("archive").empty());
}

// The new file cannot be made beside the old one: the old file stays as it
// was.
TEST_F(ExportSavingTest, AnOldFileInAFolderThatRefusesFilesStays) {
  MakeMarchShop();
  ASSERT_EQ(mkdir(folder.Path("archive").c_str(), 0755), 0);
  // Has to come before the folder starts refusing, or the old file could not be created.
  folder.Write("archive/report.xlsx", kOldBytes);
  CRefusingFolder refusing(folder.Path("archive"));
  REQUIRE_REFUSING(refusing);
  ExportResult result = ExportPurchases("archive/report.xlsx");
  ExpectSaveFailed(result,
                   "Не удалось сохранить файл Excel: Не удалось сохранить файл Excel: Функция "
                   "IDispatch::Invoke(\"SaveAs\"=0000011c) вернула ошибку 0x80070005 (отказано в доступе: " +
                       folder.Path("archive") + ")");
  EXPECT_EQ(FolderEntries("archive"), std::set<std::string>{"report.xlsx"});
  EXPECT_EQ(folder.Read("archive/report.xlsx"), kOldBytes);
}

// Symptom: a save over the shop's database, agreed to in the save dialog,
// replaced it with the workbook. The shop's files are told by identity, so
// a link to one is refused as well.
TEST_F(ExportSavingTest, TheShopsOwnFilesAreNeverReplaced) {
  MakeMarchShop();
  std::string database = folder.Read("kesto.db");
  // The link has another name and the report's own extension, so comparing names or extensions
  // would not reveal the database behind it.
  ASSERT_EQ(symlink(folder.Path("kesto.db").c_str(), folder.Path("link.xlsx").c_str()), 0);
  for (const char* name : {"kesto.db", "link.xlsx"}) {
    // ExpectSaveFailed counts one request, one message and two asks, so what the previous name
    // left behind has to go.
    desktop.messages.clear();
    desktop.saveRequests.clear();
    asks.clear();
    ExportResult result = ExportPurchases(name);
    ExpectSaveFailed(result, "Не удалось сохранить файл Excel: файл \"" + folder.Path(name) +
                                 "\" — это файл программы магазина или её настроек, отчёт не записывается поверх него");
    // Compared inside EXPECT_TRUE so that a failure prints the name and not two whole databases.
    EXPECT_TRUE(folder.Read("kesto.db") == database) << name;
  }
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"kesto.db", "link.xlsx"}));
}

// A name as long as a file name may be (255 bytes) is replaced like any
// other.
TEST_F(ExportSavingTest, AnOldFileWithTheLongestNameIsReplaced) {
  MakeMarchShop();
  std::string name;
  while (name.size() < 250) name += "Отчёт ";
  // "Отчёт " is 11 bytes, so the loop stops at 23 copies, 253 bytes. Cutting to 250 drops the last
  // space and the two-byte "т", which keeps the UTF-8 whole, and the extension brings it to 255.
  name = name.substr(0, 250) + ".xlsx";
  ASSERT_EQ(name.size(), 255u);
  folder.Write(name, kOldBytes);
  // Makes sure that the file system takes such a name before the export is judged by it.
  ASSERT_EQ(folder.Read(name), kOldBytes);
  ExportResult result = ExportPurchases(name);

  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  // A temporary name formed by adding anything to this one would be over the limit, so the save
  // has to manage without that.
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"kesto.db", name}));
  EXPECT_EQ(DataRows(name, 2).size(), 2u);
}

}  // namespace

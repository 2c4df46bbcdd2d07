// Every failure text of CExcel and ExecExcelCommand, reached through the
// fake server or through the state of the object.
#include <unistd.h>

#include <gtest/gtest.h>

#include "excel/excel.h"
#include "excel/exec_excel_command.h"
#include "tests/excel/fake_excel.h"

namespace {

// Checks the exact error text and failure code that CExcel and ExecExcelCommand give for each way
// a step can fail. Most of it is a table: a MessageCase may prepare the fake server, then performs
// one operation that must fail, and ExcelMessageTest compares the resulting text. A text is built
// from the outside in, with the CExcel step first and the detail from ExecExcelCommand after it.
// The separate tests below the table cover what it can't express, such as buffer limits, files on
// disk and failure codes that change from call to call.
typedef FakeExcelServer Server;

// The unused server parameter gives this the signature of MessageCase::act, so it can stand in the
// table directly.
bool Start(CExcel& excel, Server&, CString& error) { return excel.StartExcel(error); }

// The second step runs only if the first succeeds, so the text left in error belongs to the step
// that failed first.
bool StartAndOpen(CExcel& excel, Server&, CString& error) {
  return excel.StartExcel(error) && excel.NewWorkbook(error);
}

// Opens a workbook with a server that works, then lets `member` fail.
bool OpenThenFail(CExcel& excel, Server& server, const char* member, CString& error) {
  // Set-up writes to its own string, so error stays untouched for the call under test.
  CString setupError;
  if (!excel.StartExcel(setupError) || !excel.NewWorkbook(setupError)) {
    // Returning true makes the caller's || skip the tested call and report success. The test then
    // fails on EXPECT_FALSE, and the text comparison shows why the set-up broke.
    error = "set-up failed: " + setupError;
    return true;
  }
  // Set after the workbook is open, so a member that is also used during set-up works there and
  // fails only in the tested call.
  server.failInvoke[member] = E_FAIL;
  return false;
}

// One row of the table. arrange may be null; when present it runs before the CExcel exists. act
// returns the operation's success, so every row must yield false. Both are plain function
// pointers: lambdas can't capture, and must return exactly bool, which is why a lone BOOL result
// is compared with FALSE.
struct MessageCase {
  const char* name;
  void (*arrange)(Server& server);
  bool (*act)(CExcel& excel, Server& server, CString& error);
  const char* expected;
};

// GoogleTest finds this by argument type and prints the case name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ExcelMessageTest : public FakeExcelTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ExcelMessageTest, ReportsTheFailedStep) {
  const MessageCase& c = GetParam();
  if (c.arrange) c.arrange(m_server);
  // Declared outside the block so that the text outlives the CExcel.
  CString error;
  {
    CExcel excel;
    EXPECT_FALSE(c.act(excel, m_server, error));
    m_server.failInvoke.clear();  // let the destructor shut the fake down
  }
  // The whole text is compared, so changing a message's wording, punctuation or number format
  // means changing its row too.
  EXPECT_STREQ(c.expected, error.GetString());
}


// Injected failures show their HRESULT in the text, E_FAIL as 0x80004005. The number after the
// member name is its DISPID as eight hex digits. The case names become part of the test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ExcelMessageTest,
    ::testing::Values(
        MessageCase{"ProgIdMissing", [](Server&) { UnregisterComClass(u"Excel.Application"); }, Start,
                    "Вызов функции CLSIDFromProgID() не удался"},
        MessageCase{"ServerMissing",
                    [](Server&) {
                      // The ProgID still resolves, but the class has an empty factory, so the
                      // start gets past CLSIDFromProgID and fails when the object is created.
                      RegisterComClass(u"Excel.Application", CLSID{0xFA4E0002, 0, 0, {0}}, ComClassFactory());
                    },
                    Start,
                    "Программа Excel не установлена на этом компьютере или не зарегистрирована (COM, OLE) как "
                    "полагается"},
        MessageCase{"Visible", [](Server& s) { s.failInvoke["Visible"] = E_FAIL; }, Start,
                    "Не удалось установить свойство Visible для MS Excel: "
                    "Функция IDispatch::Invoke(\"Visible\"=00000001) вернула ошибку 0x80004005"},
        MessageCase{"WorkbooksName", [](Server& s) { s.failNames["Workbooks"] = DISP_E_UNKNOWNNAME; }, Start,
                    "Не удалось получить ссылку на коллекцию Workbooks: "
                    "Функция IDispatch::GetIDsOfNames(\"Workbooks\") вернула ошибку 0x80020006"},
        MessageCase{"Workbooks", [](Server& s) { s.failInvoke["Workbooks"] = E_FAIL; }, Start,
                    "Не удалось получить ссылку на коллекцию Workbooks: "
                    "Функция IDispatch::Invoke(\"Workbooks\"=00000002) вернула ошибку 0x80004005"},
        MessageCase{"Add", [](Server& s) { s.failInvoke["Add"] = E_FAIL; }, StartAndOpen,
                    "Failed to create a new Excel workbook: "
                    "Функция IDispatch::Invoke(\"Add\"=000000b5) вернула ошибку 0x80004005"},
        MessageCase{"WorkbooksMissing", [](Server& s) { s.noObject.insert("Workbooks"); }, StartAndOpen,
                    "Failed to create a new Excel workbook: NULL IDispatch passed to ExecExcelCommand()"},
        MessageCase{"Worksheets", [](Server& s) { s.failInvoke["Worksheets"] = RPC_E_DISCONNECTED; },
                    StartAndOpen,
                    "Не удалось получить ссылку на коллекцию рабочих листов Excel: "
                    "Функция IDispatch::Invoke(\"Worksheets\"=00000005) вернула ошибку 0x80010108"},
        MessageCase{"ActiveSheet", [](Server& s) { s.failInvoke["ActiveSheet"] = E_FAIL; }, StartAndOpen,
                    "Не удалось получить ссылку на активный рабочий лист Excel: "
                    "Функция IDispatch::Invoke(\"ActiveSheet\"=00000003) вернула ошибку 0x80004005"},
        MessageCase{"CloseBeforeNewWorkbook", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // NewWorkbook closes the open workbook first and puts its own prefix before
                      // the complete CloseWorkbook text, giving three levels.
                      return OpenThenFail(excel, server, "Close", error) || excel.NewWorkbook(error);
                    },
                    "Failed to close already opened workbook: Не удалось закрыть файл Excel: "
                    "Функция IDispatch::Invoke(\"Close\"=00000006) вернула ошибку 0x80004005"},
        MessageCase{"Close", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      return OpenThenFail(excel, server, "Close", error) || excel.CloseWorkbook(error);
                    },
                    "Не удалось закрыть файл Excel: "
                    "Функция IDispatch::Invoke(\"Close\"=00000006) вернула ошибку 0x80004005"},
        MessageCase{"CloseInQuit", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // QuitExcel closes the workbook before quitting. Unlike NewWorkbook it
                      // passes the close error on without a prefix, so the text equals that of the
                      // Close case.
                      return OpenThenFail(excel, server, "Close", error) || excel.QuitExcel(error);
                    },
                    "Не удалось закрыть файл Excel: "
                    "Функция IDispatch::Invoke(\"Close\"=00000006) вернула ошибку 0x80004005"},
        MessageCase{"Quit", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // Close works here, so the failure comes from Quit itself. Its DISPID has
                      // the top bit set and is negative as a signed number, which pins unsigned
                      // hex output.
                      return OpenThenFail(excel, server, "Quit", error) || excel.QuitExcel(error);
                    },
                    "Не удалось откправить команду на закрытие Excel: "
                    "Функция IDispatch::Invoke(\"Quit\"=deadbeef) вернула ошибку 0x80004005"},
        MessageCase{"CellNotStarted", nullptr,
                    [](CExcel& excel, Server&, CString& error) { return excel.SetCellText(0, 1, "x", error) != FALSE; },
                    "Не удалось прочитать диапазон использованных ячеек Excel: Не запущен сервер Excel"},
        MessageCase{"CellNoWorkbook", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // A failed start returns true and so fails the test. With Excel running but
                      // no workbook open, the message differs from the one for a server that was
                      // not started.
                      return !Start(excel, server, error) || excel.SetCellText(0, 1, "x", error);
                    },
                    "Не удалось прочитать диапазон использованных ячеек Excel: Не открыта рабочая книга Excel"},
        MessageCase{"CellRange", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // The fake fails while the range is fetched, before any value is written.
                      // The middle part of the text comes from the shared range step and returns
                      // in HeaderRange and WidthRange.
                      return OpenThenFail(excel, server, "Range", error) || excel.SetCellText(0, 1, "x", error);
                    },
                    "Не удалось прочитать диапазон использованных ячеек Excel: "
                    "Не удалось получить ссылку на диапазон, содержащий ячейку Excel: "
                    "Функция IDispatch::Invoke(\"Range\"=00000008) вернула ошибку 0x80004005"},
        MessageCase{"CellValue", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // The range is fetched this time and the put fails, so the prefix speaks of
                      // writing instead of reading.
                      return OpenThenFail(excel, server, "Value", error) || excel.SetCellText(0, 1, "x", error);
                    },
                    "Не удалось записать диапазон использованных ячеек Excel: "
                    "Функция IDispatch::Invoke(\"Value\"=00000009) вернула ошибку 0x80004005"},
        MessageCase{"HeaderRange", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      return OpenThenFail(excel, server, "Range", error) || excel.FormatHeaderRow(5, error);
                    },
                    "Не удалось получить ссылку на указанный диапазо ячеек Excel: "
                    "Не удалось получить ссылку на диапазон, содержащий ячейку Excel: "
                    "Функция IDispatch::Invoke(\"Range\"=00000008) вернула ошибку 0x80004005"},
        MessageCase{"HeaderNotStarted", nullptr,
                    [](CExcel& excel, Server&, CString& error) { return excel.FormatHeaderRow(5, error) != FALSE; },
                    "Не удалось получить ссылку на указанный диапазо ячеек Excel: Не запущен сервер Excel"},
        MessageCase{"HeaderFont", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      return OpenThenFail(excel, server, "Font", error) || excel.FormatHeaderRow(5, error);
                    },
                    "Не удалось получить ссылку на шрифт диапазона ячеек Excel: "
                    "Функция IDispatch::Invoke(\"Font\"=0000000a) вернула ошибку 0x80004005"},
        MessageCase{"HeaderFontName", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // Name is the first font property to be set and Size the last. Both share
                      // one outer text, so only the member name inside tells which of them failed.
                      return OpenThenFail(excel, server, "Name", error) || excel.FormatHeaderRow(5, error);
                    },
                    "Не удалось установить свойство шрифта Excel: "
                    "Функция IDispatch::Invoke(\"Name\"=00000010) вернула ошибку 0x80004005"},
        MessageCase{"HeaderFontSize", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      return OpenThenFail(excel, server, "Size", error) || excel.FormatHeaderRow(5, error);
                    },
                    "Не удалось установить свойство шрифта Excel: "
                    "Функция IDispatch::Invoke(\"Size\"=00000016) вернула ошибку 0x80004005"},
        MessageCase{"WidthRange", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      return OpenThenFail(excel, server, "Range", error) || excel.SetColumnWidth(2, 3000, error);
                    },
                    "Failed to retrieve a pointer to the column range object: "
                    "Не удалось получить ссылку на диапазон, содержащий ячейку Excel: "
                    "Функция IDispatch::Invoke(\"Range\"=00000008) вернула ошибку 0x80004005"},
        MessageCase{"WidthNoWorkbook", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // The state check gives the same inner text as for a cell; only the prefix
                      // depends on the operation.
                      return !Start(excel, server, error) || excel.SetColumnWidth(2, 3000, error);
                    },
                    "Failed to retrieve a pointer to the column range object: Не открыта рабочая книга Excel"},
        MessageCase{"ColumnWidth", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      return OpenThenFail(excel, server, "ColumnWidth", error) ||
                             excel.SetColumnWidth(2, 3000, error);
                    },
                    "Failed to specify Excel column width: "
                    "Функция IDispatch::Invoke(\"ColumnWidth\"=0000000b) вернула ошибку 0x80004005"},
        MessageCase{"SaveNothing", nullptr,
                    [](CExcel& excel, Server&, CString& error) { return excel.SaveAs("", error) != FALSE; },
                    "Nothing to save"},
        MessageCase{"SaveNoName", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // With a workbook open the empty name is what fails. The SaveNothing case
                      // passes an empty name too but gets the other text, so the workbook is
                      // checked before the name.
                      return !StartAndOpen(excel, server, error) || excel.SaveAs("", error);
                    },
                    "The name of the file to save not specified"},
        MessageCase{"SaveAs", nullptr,
                    [](CExcel& excel, Server& server, CString& error) {
                      // The file must not exist, or SaveAs would refuse it before the injected
                      // failure is reached.
                      return OpenThenFail(excel, server, "SaveAs", error) ||
                             excel.SaveAs("/nonexistent-folder/Продажи.xlsx", error);
                    },
                    "Не удалось сохранить файл Excel: "
                    "Функция IDispatch::Invoke(\"SaveAs\"=00000007) вернула ошибку 0x80004005"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST_F(FakeExcelTest, NullObjectIsRefusedBeforeAnyCall) {
  CString error = "untouched";
  // The second nullptr is the object. No CExcel is needed, as the check comes before any use of
  // COM.
  EXPECT_FALSE(ExecExcelCommand(DISPATCH_METHOD, nullptr, nullptr, u"Quit", error, 0));
  EXPECT_STREQ("NULL IDispatch passed to ExecExcelCommand()", error.GetString());
}

// The 8-bit name lives in a buffer of 256 bytes: a longer name is left out
// of the text rather than cut or overrun.
TEST_F(FakeExcelTest, MemberNamesLongerThanTheBufferAreLeftOutOfTheText) {
  CExcel excel;  // keeps COM initialised while the fake is driven directly
  CString error;
  ASSERT_TRUE(excel.StartExcel(error));
  CLSID clsid;
  void* object = nullptr;
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"Excel.Application", &clsid));
  ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object));
  IDispatch* application = static_cast<IDispatch*>(object);
  // Each of these letters takes two bytes in UTF-8, so 127 of them and one "n" make 255 bytes, the
  // longest name that fits with its terminator.
  std::u16string fits(127, u'я');
  fits += u'n';  // 255 bytes and the terminator
  std::string fitsText;
  // The std::string constructor can only repeat a single char, so the two-byte letter is appended
  // in a loop.
  for (int i = 0; i < 127; ++i) fitsText += "я";
  fitsText += "n";
  const struct {
    std::u16string name;
    std::string shown;
  } cases[] = {
      {fits, fitsText},
      {std::u16string(128, u'я'), ""},  // 256 bytes and the terminator
      {std::u16string(1000, u'n'), ""},
  };
  for (const auto& c : cases) {
    error = "untouched";
    // The fake knows none of these names, so the call ends at GetIDsOfNames and never gets to
    // Invoke.
    EXPECT_FALSE(ExecExcelCommand(DISPATCH_METHOD, nullptr, application, c.name.c_str(), error, 0));
    // A name that doesn't fit leaves empty quotes, while the rest of the message and the code stay
    // complete.
    EXPECT_EQ("Функция IDispatch::GetIDsOfNames(\"" + c.shown + "\") вернула ошибку 0x80020006",
              std::string(error.GetString()))
        << c.name.size();
  }
  // This reference belongs to the test and is released here, since the fixture checks for objects
  // left alive.
  application->Release();
}

TEST_F(FakeExcelTest, SaveAsRefusesAnExistingFileWithoutAskingTheServer) {
  char path[] = "/tmp/brevan-exists-XXXXXX";
  // mkstemp creates the file and writes the final name over the X characters, so path has to be a
  // writable array.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Only the existence of the file matters, so the descriptor is not kept.
  close(fd);
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error)) << error.GetString();
  size_t callsBefore = m_server.calls.size();
  EXPECT_FALSE(excel.SaveAs(path, error));
  EXPECT_EQ(CString("File \"") + path + "\" already exists", error);
  // An unchanged count shows that the refusal is decided locally, before any COM call.
  EXPECT_EQ(callsBefore, m_server.calls.size());
  unlink(path);
}

TEST_F(FakeExcelTest, NoActiveSheetFailsWithoutTouchingTheText) {
  // The property get succeeds here but yields no object, unlike failInvoke, where the call itself
  // returns an error.
  m_server.noObject.insert("ActiveSheet");
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error));
  error = "earlier text";
  // No call failed, so there is no detail to report: the result is FALSE and the earlier text
  // stays. Callers can't take the string as proof of a new error.
  EXPECT_FALSE(excel.NewWorkbook(error));
  EXPECT_STREQ("earlier text", error.GetString());
  // After that failure SaveAs finds nothing to save, although Add itself had worked.
  EXPECT_FALSE(excel.SaveAs("/tmp/x.xlsx", error));
  EXPECT_STREQ("Nothing to save", error.GetString());
}

// The code of a failure travels beside its text: the call's HRESULT, or
// the code of the exception the server raised, which the text does not
// show; S_OK again after an operation that succeeds, and for a failure no
// call made.
TEST_F(FakeExcelTest, TheFailureCodeTravelsBesideTheText) {
  CExcel excel;
  CString error;
  m_server.failInvoke["Visible"] = static_cast<HRESULT>(0x80070005);
  EXPECT_FALSE(excel.StartExcel(error));
  EXPECT_EQ(excel.GetFailureCode(), static_cast<HRESULT>(0x80070005));
  EXPECT_FALSE(excel.SetCellText(0, 1, "x", error));
  // The code is reset although the operation failed, because the state check stopped it before any
  // call. S_OK therefore doesn't mean success; the return value has to be checked as well.
  EXPECT_EQ(excel.GetFailureCode(), S_OK) << "no workbook: no call failed";

  // A fresh object, since the first one never finished starting. Both use the same fake server, so
  // its failures are cleared first.
  CExcel second;
  m_server.failInvoke.clear();
  ASSERT_TRUE(second.StartExcel(error) && second.NewWorkbook(error)) << error.GetString();
  m_server.failNames["Value"] = DISP_E_UNKNOWNNAME;
  EXPECT_FALSE(second.SetCellText(0, 1, "x", error));
  // The name lookup failed, so the code comes from GetIDsOfNames and Invoke was not reached.
  EXPECT_EQ(second.GetFailureCode(), DISP_E_UNKNOWNNAME);
  m_server.failNames.clear();
  EXPECT_TRUE(second.SetCellText(0, 1, "x", error));
  EXPECT_EQ(second.GetFailureCode(), S_OK);

  // A key may name one object: column 1, row 1 is B2, so only that cell raises the exception.
  m_server.raiseInvoke["Range(B2).Value"] = static_cast<HRESULT>(0x80070070);
  EXPECT_FALSE(second.SetCellText(1, 1, "x", error));
  // The text shows 0x80020009, DISP_E_EXCEPTION, which says only that the server raised something.
  // GetFailureCode gives the server's own code instead, here 0x80070070.
  EXPECT_STREQ(error.GetString(),
               "Не удалось записать диапазон использованных ячеек Excel: "
               "Функция IDispatch::Invoke(\"Value\"=00000009) вернула ошибку 0x80020009");
  EXPECT_EQ(second.GetFailureCode(), static_cast<HRESULT>(0x80070070));

  // A bare member name works as a key too. SaveAs follows the same rule as the cell write: general
  // code in the text, specific one from GetFailureCode.
  m_server.raiseInvoke["SaveAs"] = static_cast<HRESULT>(0x80070003);
  EXPECT_FALSE(second.SaveAs("/nonexistent-folder/Продажи.xlsx", error));
  EXPECT_STREQ(error.GetString(),
               "Не удалось сохранить файл Excel: "
               "Функция IDispatch::Invoke(\"SaveAs\"=00000007) вернула ошибку 0x80020009");
  EXPECT_EQ(second.GetFailureCode(), static_cast<HRESULT>(0x80070003));
  m_server.raiseInvoke.clear();
}

}  // namespace

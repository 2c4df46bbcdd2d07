// What CExcel asks the server, in what order and with what values.
#include <gtest/gtest.h>

#include "excel/excel.h"
#include "excel/exec_excel_command.h"
#include "tests/excel/fake_excel.h"

namespace {

// Drives CExcel against a fake COM server and compares the calls the server recorded with literal
// lists, which pins their order, kind and values. Several tests open a workbook, empty
// m_server.calls and then look at one operation alone. Tests about shutdown keep the CExcel in an
// inner block, so that its destructor has run before the list is compared. Failures are injected
// by member name to show which calls are skipped and which are still sent after an error.
typedef std::vector<std::string> Calls;

// The using-declarations make these inherited members public so that tests can read them;
// behaviour is unchanged.
class CExcelProbe : public CExcel {
 public:
  using CExcel::m_pActiveSheet;
  using CExcel::m_pApplication;
  using CExcel::m_strFileName;
};

// Columns and rows count from zero. One and two letters name 26 + 26 * 26 = 702 columns, so index
// 701 is ZZ, the last before three letters.
TEST(CellNameTest, BuildsA1Addresses) {
  const struct {
    int column;
    int row;
    const char* name;
  } cases[] = {
      {0, 0, "A1"}, {25, 0, "Z1"}, {26, 0, "AA1"}, {27, 9, "AB10"}, {701, 0, "ZZ1"}, {13, 1048575, "N1048576"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.name, CExcel::CellName(c.column, c.row).GetString());
  // The argument is the index of the last column, not a count: 5 gives the six cells A to F, and 0
  // still gives a range.
  EXPECT_STREQ("A1:F1", CExcel::HeaderRowAddress(5).GetString());
  EXPECT_STREQ("A1:N1", CExcel::HeaderRowAddress(13).GetString());
  EXPECT_STREQ("A1:A1", CExcel::HeaderRowAddress(0).GetString());
}

TEST_F(FakeExcelTest, AnExportRunMakesTheseCallsInThisOrder) {
  {
    CExcelProbe excel;
    CString error;
    ASSERT_TRUE(excel.StartExcel(error)) << error.GetString();
    ASSERT_TRUE(excel.NewWorkbook(error)) << error.GetString();
    ASSERT_TRUE(excel.SetCellText(0, 0, "Дата", error)) << error.GetString();
    ASSERT_TRUE(excel.FormatHeaderRow(1, error)) << error.GetString();
    ASSERT_TRUE(excel.SetColumnWidth(1, 3000, error)) << error.GetString();
    // SaveAs refuses a file that already exists, so the path has to name none for the call to
    // reach the server.
    ASSERT_TRUE(excel.SaveAs("/nonexistent-folder/Закупки.xlsx", error)) << error.GetString();
    EXPECT_STREQ("/nonexistent-folder/Закупки.xlsx", excel.m_strFileName.GetString());
    ASSERT_TRUE(excel.CloseWorkbook(error)) << error.GetString();
    EXPECT_TRUE(excel.m_strFileName.IsEmpty());
  }
  // Compared after the block because Quit comes from the destructor. Close appears once, since the
  // explicit CloseWorkbook leaves the destructor no workbook to close.
  EXPECT_EQ((Calls{
                "Application.Visible put 0",
                "Application.Workbooks get",
                "Workbooks.Add method",
                "Workbook.Worksheets get",
                "Application.ActiveSheet get",
                "Worksheet.Range get \"A1\"",
                "Range(A1).Value put \"Дата\"",
                "Worksheet.Range get \"A1:B1\"",
                "Range(A1:B1).Font get",
                "Font.Name put \"Calibri\"",
                "Font.Bold put 1",
                "Font.Italic put 0",
                "Font.Underline put -4142",
                "Font.Strikethrough put 0",
                "Font.Color put 13107200",
                "Font.Size put 12",
                "Worksheet.Range get \"B1\"",
                "Range(B1).ColumnWidth put 13",
                "Workbook.SaveAs method \"/nonexistent-folder/Закупки.xlsx\"",
                "Workbook.Close get false",
                "Application.Quit method",
            }),
            m_server.calls);
  EXPECT_EQ(1, m_server.applicationsCreated);
}

TEST_F(FakeExcelTest, StartingTwiceStartsOneInstance) {
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error));
  ASSERT_TRUE(excel.StartExcel(error));
  EXPECT_EQ(1, m_server.applicationsCreated);
  // The second start reports success without sending anything, so each call appears once.
  EXPECT_EQ((Calls{"Application.Visible put 0", "Application.Workbooks get"}), m_server.calls);
}

TEST_F(FakeExcelTest, ClosingAndQuittingAFreshObjectCallsNothing) {
  CExcel excel;
  // A marker text: success must leave the caller's string as it was.
  CString error = "untouched";
  EXPECT_TRUE(excel.CloseWorkbook(error));
  EXPECT_TRUE(excel.QuitExcel(error));
  EXPECT_STREQ("untouched", error.GetString());
  EXPECT_TRUE(m_server.calls.empty());
}

TEST_F(FakeExcelTest, NewWorkbookClosesTheOpenOneFirst) {
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error));
  m_server.calls.clear();
  ASSERT_TRUE(excel.NewWorkbook(error)) << error.GetString();
  // The old workbook is closed before Add. The Workbooks collection is kept from StartExcel and
  // not requested again, while the sheet references are fetched anew.
  EXPECT_EQ((Calls{"Workbook.Close get false", "Workbooks.Add method", "Workbook.Worksheets get",
                   "Application.ActiveSheet get"}),
            m_server.calls);
}

TEST_F(FakeExcelTest, FailingAddRunsNoLaterStep) {
  m_server.failInvoke["Add"] = E_FAIL;
  {
    CExcelProbe excel;
    CString error;
    ASSERT_TRUE(excel.StartExcel(error));
    EXPECT_FALSE(excel.NewWorkbook(error));
    EXPECT_EQ(nullptr, excel.m_pActiveSheet);
    // A failed call is recorded too, so Add being last shows that neither Worksheets nor
    // ActiveSheet was requested.
    EXPECT_EQ("Workbooks.Add method", m_server.calls.back());
    m_server.calls.clear();
  }
  EXPECT_EQ((Calls{"Application.Quit method"}), m_server.calls);
}

TEST_F(FakeExcelTest, DestructorQuitsAHalfStartedInstance) {
  m_server.failInvoke["Workbooks"] = E_FAIL;
  {
    CExcelProbe excel;
    CString error;
    EXPECT_FALSE(excel.StartExcel(error));
    // The application pointer is kept even though the start failed; the destructor needs it to
    // send Quit.
    EXPECT_NE(nullptr, excel.m_pApplication);
    m_server.calls.clear();
  }
  EXPECT_EQ((Calls{"Application.Quit method"}), m_server.calls);
}

TEST_F(FakeExcelTest, DestructorAfterSaveClosesWithoutSavingAndQuits) {
  {
    CExcel excel;
    CString error;
    ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error));
    ASSERT_TRUE(excel.SaveAs("/nonexistent-folder/a.xlsx", error));
    m_server.calls.clear();
  }
  // Saving leaves the workbook open, so the destructor still has to close it, and does so before
  // quitting.
  EXPECT_EQ((Calls{"Workbook.Close get false", "Application.Quit method"}), m_server.calls);
}

TEST_F(FakeExcelTest, DestructorReleasesEverythingEvenWhenCloseAndQuitFail) {
  {
    CExcel excel;
    CString error;
    ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error));
    // Failures are set only now, so that they hit the destructor and not the set-up.
    m_server.failInvoke["Close"] = E_FAIL;
    m_server.failInvoke["Quit"] = E_FAIL;
  }
  // TearDown checks that no fake object is left alive.
  EXPECT_EQ("Workbook.Close get false", m_server.calls.back());
}

TEST_F(FakeExcelTest, LeadingEqualsSignNeverReachesTheServer) {
  // Exactly one equals sign is removed, and only as the very first character: "==1" becomes "=1",
  // while a leading space keeps " =x" whole.
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"=SUM(A1)", "\"SUM(A1)\""}, {"=", "\"\""}, {"==1", "\"=1\""}, {"", "\"\""},
      {"a=b", "\"a=b\""},          {" =x", "\" =x\""},
  };
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error));
  for (const auto& c : cases) {
    m_server.calls.clear();
    ASSERT_TRUE(excel.SetCellText(2, 4, c.text, error)) << error.GetString();
    EXPECT_EQ((Calls{"Worksheet.Range get \"C5\"", std::string("Range(C5).Value put ") + c.value}), m_server.calls)
        << c.text;
  }
}

TEST_F(FakeExcelTest, WidthsAreConvertedToColumnWidths) {
  const struct {
    int width;
    int columnWidth;
  } cases[] = {{2000, 8}, {3000, 13}, {4000, 17}, {5000, 22}, {10000, 44}, {226, 0}, {227, 1}, {0, 0}};
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error));
  for (const auto& c : cases) {
    m_server.calls.clear();
    ASSERT_TRUE(excel.SetColumnWidth(3, c.width, error)) << error.GetString();
    // The expected values equal the width divided by 227 with the fraction dropped: 4000 / 227 is
    // 17.6 and gives 17, 226 gives 0. The width is put through the column's cell in row 1, so
    // index 3 means D1.
    EXPECT_EQ((Calls{"Worksheet.Range get \"D1\"", "Range(D1).ColumnWidth put " + std::to_string(c.columnWidth)}),
              m_server.calls)
        << c.width;
  }
}

TEST_F(FakeExcelTest, ExecExcelCommandPassesArgumentsAsGiven) {
  CExcel excel;  // keeps COM initialised while the fake is driven directly
  CString error;
  ASSERT_TRUE(excel.StartExcel(error));
  void* object = nullptr;
  CLSID clsid;
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"Excel.Application", &clsid));
  ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object));
  IDispatch* application = static_cast<IDispatch*>(object);
  // Drops the calls StartExcel made, leaving only those sent directly below.
  m_server.calls.clear();

  VARIANT first, second;
  VariantInit(&first);
  VariantInit(&second);
  first.vt = VT_I4;
  first.lVal = 7;
  second.vt = VT_BSTR;
  second.bstrVal = SysAllocString(u"текст");
  // The number before the variants tells how many follow. IDispatch takes its arguments last to
  // first, so the expected 7 before the text guards the order in which they are packed.
  EXPECT_TRUE(ExecExcelCommand(DISPATCH_METHOD, nullptr, application, u"SaveAs", error, 2, first, second));
  EXPECT_TRUE(ExecExcelCommand(DISPATCH_PROPERTYPUT, nullptr, application, u"Visible", error, 1, first));
  // The caller still owns its arguments.
  EXPECT_EQ(5u, SysStringLen(second.bstrVal));
  SysFreeString(second.bstrVal);

  VARIANT result;
  VariantInit(&result);
  EXPECT_TRUE(ExecExcelCommand(DISPATCH_PROPERTYGET, &result, application, u"Workbooks", error, 0));
  EXPECT_EQ(VT_DISPATCH, result.vt);
  // The result holds a reference to the Workbooks object; without this clear it would stay alive
  // and fail the leak check in TearDown.
  VariantClear(&result);
  EXPECT_EQ((Calls{"Application.SaveAs method 7 \"текст\"", "Application.Visible put 7", "Application.Workbooks get"}),
            m_server.calls);
  application->Release();
}

}  // namespace

// CExcel against the real spreadsheet server; workbooks read back with
// openpyxl.
#include <clocale>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "excel/excel.h"
#include "excel/exec_excel_command.h"
#include "platform/spreadsheet/spool.h"
#include "platform/win32/codepage.h"
#include "platform/win32/user_folders.h"
#include "platform/com/dispatch_object.h"
#include "platform/spreadsheet/spreadsheet_server.h"
#include "tests/common/components.h"
#include "tests/common/locale_guard.h"
#include "tests/spreadsheet/server_session.h"
#include "tests/spreadsheet/workbook_reader.h"


namespace {

// The using-declarations republish two members of CExcel as public, so a test can read the stored
// file name and hand the application pointer to ExecExcelCommand.
class CExcelProbe : public CExcel {
 public:
  using CExcel::m_pApplication;
  using CExcel::m_strFileName;
};

// Each test works in a scratch folder of its own and is checked for leaks. A CExcel declared in a
// test body is destroyed when the body returns, before TearDown compares the object counts.
class ExcelWorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSpreadsheetServer();
    // The count is taken after the registration, so whatever registering might keep alive belongs
    // to the baseline and is not charged to the test.
    m_liveBefore = CDispatchObject::LiveObjects();
    ASSERT_FALSE(m_folder.Path().empty());
  }
  void TearDown() override {
    EXPECT_EQ(m_liveBefore, CDispatchObject::LiveObjects()) << "automation objects left alive";
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    // A failing stat for whatever reason counts as absent, including a parent that is missing or
    // is a plain file, as in the failing-save cases below.
    return stat(path.c_str(), &st) == 0;
  }

  CScratchFolder m_folder;
  long m_liveBefore = 0;
};

const char* const kHeader[] = {"Дата", "Номер документа", "Поставщик", "Сумма", "Количество", "Код"};
const int kWidths[] = {3000, 4000, 10000, 3000, 2000, 5000};
// The rows mix values that look alike but must be stored differently. In column B "000123" stays
// text to keep its zeros while "18" becomes a number; in column F 13 digits become a number, but
// 17 digits stay text because a double cannot hold them exactly. The leading "=" in the third row
// must not turn the name into a formula.
const char* const kRows[][6] = {
    {"15.03.2024", "000123", "ООО «Ромашка»", "30.51", "3", "4601234567890"},
    {"01.01.2024", "А-17", "ИП Сидоров", "-1250.00", "12", "00077"},
    {"29.02.2024", "18", "=ЗАО Вектор", "0.10", "0", "12345678901234567"},
};

TEST_F(ExcelWorkbookTest, AReportReadsBackAsWritten) {
  REQUIRE_WORKBOOK_READER();
  std::string path = m_folder.File("Закупки.xlsx");
  {
    // The inner block destroys the client before the workbook is read back, so the checks below
    // depend on the file alone.
    CExcelProbe excel;
    CString error;
    ASSERT_TRUE(excel.StartExcel(error)) << error.GetString();
    ASSERT_TRUE(excel.NewWorkbook(error)) << error.GetString();
    // SetCellText takes the column first and then the row, both counted from zero, so column 5 of
    // row 0 is F1.
    for (int column = 0; column < 6; ++column)
      ASSERT_TRUE(excel.SetCellText(column, 0, kHeader[column], error)) << error.GetString();
    // The 5 is the zero-based index of the last header column, not a count: F1 is expected in the
    // header font below.
    ASSERT_TRUE(excel.FormatHeaderRow(5, error)) << error.GetString();
    for (int column = 0; column < 6; ++column)
      ASSERT_TRUE(excel.SetColumnWidth(column, kWidths[column], error)) << error.GetString();
    // Row 0 holds the header, so kRows[0] goes to sheet row 2 and kRows[2] to sheet row 4.
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 6; ++column)
        ASSERT_TRUE(excel.SetCellText(column, row + 1, kRows[row][column], error)) << error.GetString();
    ASSERT_TRUE(excel.SaveAs(path.c_str(), error)) << error.GetString();
    // SaveAs keeps the name as the caller gave it, and CloseWorkbook clears it again.
    EXPECT_STREQ(path.c_str(), excel.m_strFileName.GetString());
    ASSERT_TRUE(excel.CloseWorkbook(error)) << error.GetString();
    EXPECT_TRUE(excel.m_strFileName.IsEmpty());
  }

  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  // The colour reads back as alpha, red, green and blue: FF is opaque and C8 is a blue of 200.
  const char* const header = " General Calibri/12/bold/color=FF0000C8";
  EXPECT_EQ(std::string("s \"Дата\"") + header, content.cells["A1"]);
  EXPECT_EQ(std::string("s \"Номер документа\"") + header, content.cells["B1"]);
  EXPECT_EQ(std::string("s \"Код\"") + header, content.cells["F1"]);
  // Each entry is the cell type, the value, the number format and the font. The text "30.51" comes
  // back as a number with two decimals, "3" as one without, and "15.03.2024" as a real date rather
  // than text.
  const std::map<std::string, std::string> expected = {
      {"A2", "d \"2024-03-15\" dd.mm.yyyy Calibri/11"},
      {"B2", "s \"000123\" General Calibri/11"},
      {"C2", "s \"ООО «Ромашка»\" General Calibri/11"},
      {"D2", "n 30.51 0.00 Calibri/11"},
      {"E2", "n 3 0 Calibri/11"},
      {"F2", "n 4601234567890 0 Calibri/11"},
      {"A3", "d \"2024-01-01\" dd.mm.yyyy Calibri/11"},
      {"B3", "s \"А-17\" General Calibri/11"},
      {"C3", "s \"ИП Сидоров\" General Calibri/11"},
      {"D3", "n -1250 0.00 Calibri/11"},
      {"F3", "s \"00077\" General Calibri/11"},
      {"A4", "d \"2024-02-29\" dd.mm.yyyy Calibri/11"},
      {"B4", "n 18 0 Calibri/11"},
      {"C4", "s \"ЗАО Вектор\" General Calibri/11"},
      {"D4", "n 0.1 0.00 Calibri/11"},
      {"E4", "n 0 0 Calibri/11"},
      {"F4", "s \"12345678901234567\" General Calibri/11"},
  };
  // Indexing with [] yields an empty string for a cell that is not in the workbook, so a missing
  // cell shows up as a mismatch under its address.
  for (const auto& cell : expected) EXPECT_EQ(cell.second, content.cells[cell.first]) << cell.first;
  // Widths 13, 17, 44, 13, 8, 22 characters, stored with the cell padding.
  const std::map<std::string, std::string> widths = {{"A", "13.7109"}, {"B", "17.7109"}, {"C", "44.7109"},
                                                     {"D", "13.7109"}, {"E", "8.71094"}, {"F", "22.7109"}};
  // The maps are compared whole, so a width stored for a further column fails the test too. The
  // added fraction is 182/256 = 0.7109375, shown here to six significant digits.
  EXPECT_EQ(widths, content.widths);
}

// The folder the caller names for the workbook's data reaches the instance
// as its DefaultFilePath, where the server spools; none named leaves the
// server's own default.
TEST_F(ExcelWorkbookTest, TheWorkFolderIsTheInstancesDefaultFilePath) {
  const std::string folder = m_folder.File("Отчёты");
  // The folder is named before StartExcel, because the checks expect the instance and the spooler
  // to have it as soon as StartExcel returns.
  CExcel::SetWorkFolder(folder.c_str());
  EXPECT_EQ(std::string(CExcel::WorkFolder()), folder);
  {
    CExcelProbe excel;
    CString error;
    ASSERT_TRUE(excel.StartExcel(error)) << error.GetString();
    EXPECT_EQ(spreadsheet::SpoolFolder(), folder);
    VARIANT result;
    VariantInit(&result);
    ASSERT_TRUE(ExecExcelCommand(DISPATCH_PROPERTYGET, &result, excel.m_pApplication, u"DefaultFilePath", error, 0))
        << error.GetString();
    ASSERT_EQ(result.vt, VT_BSTR);
    char text[4096];
    // The length is passed explicitly, so no terminating null is converted and the return value is
    // the exact byte count. The folder name is Cyrillic and takes two bytes a letter, so that
    // count is larger than the BSTR's length.
    int length = WideCharToMultiByte(CP_UTF8, 0, result.bstrVal, static_cast<int>(SysStringLen(result.bstrVal)),
                                     text, sizeof text, nullptr, nullptr);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), folder);
    VariantClear(&result);
  }
  // Both settings outlive the CExcel object, so they are reset here to keep later tests from
  // inheriting this test's folder.
  CExcel::SetWorkFolder("");
  spreadsheet::SetSpoolFolder("");
  EXPECT_EQ(std::string(CExcel::WorkFolder()), std::string(GetDefaultWorkFolder()));
}

TEST_F(ExcelWorkbookTest, SavingWhereNoFileCanBeWrittenFailsAndLeavesNothing) {
  // A regular file that the first case then uses as if it were a folder.
  FILE* file = fopen(m_folder.File("plain-file").c_str(), "w");
  ASSERT_NE(nullptr, file);
  fclose(file);
  const struct {
    std::string path;
    const char* code;
  } cases[] = {
      {m_folder.File("plain-file/Продажи.xlsx"), "0x80070003"},  // path not found
      {m_folder.File("no-such-folder/Продажи.xlsx"), "0x80070003"},
      {"/sys/Продажи.xlsx", "0x80070005"},  // access denied, also for root
  };
  for (const auto& c : cases) {
    // A new instance for each case keeps one failed save from influencing the next.
    CExcel excel;
    CString error;
    ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error)) << error.GetString();
    ASSERT_TRUE(excel.SetCellText(0, 0, "x", error));
    EXPECT_FALSE(excel.SaveAs(c.path.c_str(), error));
    // SaveAs puts its own sentence in front of the automation error, which names the member, its
    // DISPID in eight hex digits and the HRESULT. In these codes 8007 marks a Win32 error and the
    // last digits are its number, 3 or 5.
    EXPECT_EQ(CString("Не удалось сохранить файл Excel: Функция IDispatch::Invoke(\"SaveAs\"=0000011c) "
                      "вернула ошибку ") + c.code,
              error)
        << c.path;
    EXPECT_FALSE(Exists(c.path));
  }
  // Comparing the whole listing also catches a temporary file left behind by a failed save.
  EXPECT_EQ(std::vector<std::string>{"plain-file"}, m_folder.Entries());
}

// Symptom: SaveAs into a folder named in Windows-1251 (as the shop's
// Windows programs name theirs) failed with path not found: the server got
// the UTF-8 of the name instead of the bytes the client had found free.
TEST_F(ExcelWorkbookTest, SavesIntoAFolderNamedInWindows1251) {
  REQUIRE_WORKBOOK_READER();
  // These bytes are not valid UTF-8: CE would need a continuation byte after it, and F2 is not
  // one.
  std::string folder = m_folder.File("\xCE\xF2\xF7\xB8\xF2\xFB");  // "Отчёты"
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  // The path now mixes encodings, a Windows-1251 folder and a UTF-8 file name, so converting the
  // whole string from one code page would spoil one of the two parts.
  std::string path = folder + "/Продажи.xlsx";
  {
    CExcelProbe excel;
    CString error;
    ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error)) << error.GetString();
    ASSERT_TRUE(excel.SetCellText(0, 0, "Выручка", error)) << error.GetString();
    ASSERT_TRUE(excel.SaveAs(path.c_str(), error)) << error.GetString();
    EXPECT_STREQ(path.c_str(), excel.m_strFileName.GetString());
  }
  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_EQ("s \"Выручка\" General Calibri/11", content.cells["A1"]);
  // The original folder must be the sole entry; a second one would mean that the save had created
  // a folder under a converted name.
  EXPECT_EQ(std::vector<std::string>{"\xCE\xF2\xF7\xB8\xF2\xFB"}, m_folder.Entries());
}

TEST_F(ExcelWorkbookTest, AnExistingFileIsKeptAsItWas) {
  std::string path = m_folder.File("Продажи.xlsx");
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_NE(nullptr, file);
  fputs("keep me", file);
  fclose(file);
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error));
  EXPECT_FALSE(excel.SaveAs(path.c_str(), error));
  EXPECT_EQ(CString("File \"") + path.c_str() + "\" already exists", error);
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  // "keep me" is 7 bytes, as fputs writes no terminating null; another size would mean that the
  // refused save had touched the file.
  EXPECT_EQ(7, st.st_size);
}

TEST_F(ExcelWorkbookTest, CellsOutsideTheSheetAndOverlongTextsAreRefused) {
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error));
  // Counted from zero, 1048575 is sheet row 1048576, the last one an xlsx sheet has, and column 13
  // is N.
  EXPECT_TRUE(excel.SetCellText(13, 1048575, "last row", error)) << error.GetString();
  // One row further there is no such cell, so the call fails while fetching the range, before a
  // value is written. The message nests the three levels the error passed through.
  EXPECT_FALSE(excel.SetCellText(0, 1048576, "beyond", error));
  EXPECT_STREQ("Не удалось прочитать диапазон использованных ячеек Excel: "
               "Не удалось получить ссылку на диапазон, содержащий ячейку Excel: "
               "Функция IDispatch::Invoke(\"Range\"=000000c5) вернула ошибку 0x800a03ec",
               error.GetString());
  // A cell holds at most 32767 characters. Here the range is found and the put of Value is refused
  // with 0x8002000a, DISP_E_OVERFLOW.
  EXPECT_FALSE(excel.SetCellText(0, 1, CString('x', 32768), error));
  EXPECT_STREQ("Не удалось записать диапазон использованных ячеек Excel: "
               "Функция IDispatch::Invoke(\"Value\"=00000006) вернула ошибку 0x8002000a",
               error.GetString());
  // The same cell then takes a text of exactly the limit, which also shows that the instance stays
  // usable after a refused write.
  EXPECT_TRUE(excel.SetCellText(0, 1, CString('x', 32767), error)) << error.GetString();
}

TEST_F(ExcelWorkbookTest, NumbersAreWrittenTheSameUnderARussianLocale) {
  REQUIRE_WORKBOOK_READER();
  std::string path = m_folder.File("locale.xlsx");
  // The outcome and the error text are declared outside the block, so they can be checked after
  // the guard's scope has ended.
  BOOL saved;
  CString error;
  {
    // Russian uses a decimal comma, so number conversions that follow the C locale would read
    // "30.51" as 30 or write "30,51".
    LocaleGuard russian("ru_RU.UTF-8");
    if (!russian.ok()) BREVAN_MISSING_COMPONENT("the locale ru_RU.UTF-8 is missing (Debian locales-all)");
    CExcel excel;
    // The chain stops at the first step that fails, leaving that step's message in error for the
    // assertion below.
    saved = excel.StartExcel(error) && excel.NewWorkbook(error) && excel.SetCellText(0, 0, "30.51", error) &&
            excel.SetColumnWidth(0, 3000, error) && excel.SaveAs(path.c_str(), error);
  }
  ASSERT_TRUE(saved) << error.GetString();

  std::string sheet;
  ASSERT_TRUE(ReadWorkbookPart(path, "xl/worksheets/sheet1.xml", &sheet)) << sheet;
  // The raw XML is searched because it shows the separator exactly as written, for the cell value
  // as well as the column width.
  EXPECT_NE(std::string::npos, sheet.find("<v>30.51</v>")) << sheet;
  EXPECT_NE(std::string::npos, sheet.find("width=\"13.7109375\"")) << sheet;
  WorkbookContent content;
  std::string readError;
  ASSERT_TRUE(ReadWorkbook(path, &content, &readError)) << readError;
  EXPECT_EQ("n 30.51 0.00 Calibri/11", content.cells["A1"]);
}

}  // namespace

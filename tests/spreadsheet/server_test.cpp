// The spreadsheet server through raw automation calls, with the saved files
// read back by openpyxl.
#include <clocale>
#include <dirent.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "excel/excel.h"
#include "platform/com/dispatch_object.h"
#include "platform/spreadsheet/dispids.h"
#include "platform/spreadsheet/sheet_writer.h"
#include "platform/spreadsheet/spreadsheet_server.h"
#include "platform/win32/codepage.h"
#include "tests/common/components.h"
#include "tests/common/locale_guard.h"
#include "tests/spreadsheet/server_session.h"
#include "tests/spreadsheet/workbook_reader.h"
#include "tests/win32/in_child.h"
#include "tests/win32/umask_watch.h"

using namespace spreadsheet;

namespace {

VARIANT BoolValue(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST_F(ServerTest, StoresNumbersDatesAndTextsAsTheirTypes) {
  REQUIRE_WORKBOOK_READER();
  const struct {
    const char* cell;
    const char* text;
    const char* expected;
  } cases[] = {
      {"A1", "30.51", "n 30.51 0.00 Calibri/11"},
      {"A2", "-7", "n -7 0 Calibri/11"},
      {"A3", "123456789012345", "n 123456789012345 0 Calibri/11"},
      {"A4", "0.500", "n 0.5 0.000 Calibri/11"},
      {"A5", "15.03.2024", "d \"2024-03-15\" dd.mm.yyyy Calibri/11"},
      {"A6", "000123", "s \"000123\" General Calibri/11"},
      {"A7", "1234567890123456", "s \"1234567890123456\" General Calibri/11"},
      {"A8", "ООО «Ромашка»", "s \"ООО «Ромашка»\" General Calibri/11"},
      {"A9", "31.02.2024", "s \"31.02.2024\" General Calibri/11"},
      {"A10", "=SUM(A1:A2)", "s \"=SUM(A1:A2)\" General Calibri/11"},
      {"A11", "  padded  ", "s \"  padded  \" General Calibri/11"},
      {"A12", "_x0041_ stays", "s \"_x0041_ stays\" General Calibri/11"},
      {"A13", "😀 emoji", "s \"😀 emoji\" General Calibri/11"},
      // either side of the day that the date serials count in February 1900
      {"A14", "01.01.1900", "d \"1900-01-01\" dd.mm.yyyy Calibri/11"},
      {"A15", "28.02.1900", "d \"1900-02-28\" dd.mm.yyyy Calibri/11"},
      {"A16", "01.03.1900", "d \"1900-03-01\" dd.mm.yyyy Calibri/11"},
      {"A17", "180.00", "n 180 0.00 Calibri/11"},
      {"A18", "-0.00", "n 0 0.00 Calibri/11"},
  };
  for (const auto& c : cases) ASSERT_EQ(S_OK, PutValue(c.cell, Utf16(c.text))) << c.cell;
  std::string path = m_folder.File("types.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));

  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  for (const auto& c : cases) EXPECT_EQ(c.expected, content.cells[c.cell]) << c.cell << " from " << c.text;

  // The serials a spreadsheet gives these days, 60 being its 29.02.1900.
  std::string sheet;
  ASSERT_TRUE(ReadWorkbookPart(path, "xl/worksheets/sheet1.xml", &sheet)) << sheet;
  auto storedValue = [&sheet](const std::string& cell) {
    size_t at = sheet.find("<c r=\"" + cell + "\"");
    size_t v = sheet.find("<v>", at);
    if (at == std::string::npos || v == std::string::npos) return std::string("missing");
    return sheet.substr(v + 3, sheet.find("</v>", v) - v - 3);
  };
  EXPECT_EQ("1", storedValue("A14"));
  EXPECT_EQ("59", storedValue("A15"));
  EXPECT_EQ("61", storedValue("A16"));
  EXPECT_EQ("45366", storedValue("A5"));
}

TEST_F(ServerTest, FontAppliesToCellsWrittenBeforeAndAfter) {
  REQUIRE_WORKBOOK_READER();
  ASSERT_EQ(S_OK, PutValue("A1", u"Дата"));
  ASSERT_EQ(S_OK, PutValue("B1", u"12.50"));
  BSTR name = SysAllocString(u"Arial");
  ASSERT_EQ(S_OK, PutFont("A1:C1", u"Name", VariantFromBstr(name)));
  SysFreeString(name);
  ASSERT_EQ(S_OK, PutFont("A1:C1", u"Bold", VariantFromLong(1)));
  ASSERT_EQ(S_OK, PutFont("A1:C1", u"Color", VariantFromLong(0xC80000)));
  ASSERT_EQ(S_OK, PutFont("A1:C1", u"Size", VariantFromLong(12)));
  ASSERT_EQ(S_OK, PutFont("B1", u"Italic", BoolValue(true)));
  ASSERT_EQ(S_OK, PutFont("B1", u"Underline", VariantFromLong(2)));
  ASSERT_EQ(S_OK, PutFont("A1", u"Strikethrough", VariantFromLong(1)));
  ASSERT_EQ(S_OK, PutValue("C1", u"later"));
  ASSERT_EQ(S_OK, PutValue("D1", u"outside"));
  std::string path = m_folder.File("font.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));

  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_EQ("s \"Дата\" General Arial/12/bold/strike/color=FF0000C8", content.cells["A1"]);
  EXPECT_EQ("n 12.5 0.00 Arial/12/bold/italic/underline=single/color=FF0000C8", content.cells["B1"]);
  EXPECT_EQ("s \"later\" General Arial/12/bold/color=FF0000C8", content.cells["C1"]);
  EXPECT_EQ("s \"outside\" General Calibri/11", content.cells["D1"]);
}

// Symptom: turning a font setting off again on a written text cell failed
// with E_OUTOFMEMORY.
TEST_F(ServerTest, FontSetBackToTheDefaultOnWrittenCells) {
  REQUIRE_WORKBOOK_READER();
  ASSERT_EQ(S_OK, PutValue("A1", u"text"));
  ASSERT_EQ(S_OK, PutValue("B1", u"12.50"));
  ASSERT_EQ(S_OK, PutValue("C1", u"old"));
  ASSERT_EQ(S_OK, PutValue("C1", u""));  // a blank cell
  ASSERT_EQ(S_OK, PutFont("A1:C1", u"Italic", BoolValue(true)));
  ASSERT_EQ(S_OK, PutFont("A1:C1", u"Italic", BoolValue(false)));
  ASSERT_EQ(S_OK, PutValue("C1", u"later"));
  std::string path = m_folder.File("font-reset.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));

  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_EQ("s \"text\" General Calibri/11", content.cells["A1"]);
  EXPECT_EQ("n 12.5 0.00 Calibri/11", content.cells["B1"]);
  EXPECT_EQ("s \"later\" General Calibri/11", content.cells["C1"]);
}

TEST_F(ServerTest, ColumnWidthKeepsTheLastValuePerColumn) {
  REQUIRE_WORKBOOK_READER();
  ASSERT_EQ(S_OK, PutValue("A1", u"x"));
  ASSERT_EQ(S_OK, PutColumnWidth("A1", 8));
  ASSERT_EQ(S_OK, PutColumnWidth("A1", 13));
  ASSERT_EQ(S_OK, PutColumnWidth("C5:D9", 44));
  EXPECT_EQ(XL_E_OBJECT_DEFINED, PutColumnWidth("E1", 256));
  EXPECT_EQ(XL_E_OBJECT_DEFINED, PutColumnWidth("E1", -1));
  std::string path = m_folder.File("widths.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));

  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  // The file keeps the width with the cell padding of the default font:
  // 13 characters are stored as 13.7109375.
  EXPECT_EQ("13.7109", content.widths["A"]);
  EXPECT_EQ("44.7109", content.widths["C"]);
  EXPECT_EQ("44.7109", content.widths["D"]);
  EXPECT_EQ(0u, content.widths.count("B"));
  EXPECT_EQ(0u, content.widths.count("E"));
}

TEST_F(ServerTest, EmptyTextEmptiesTheCell) {
  REQUIRE_WORKBOOK_READER();
  ASSERT_EQ(S_OK, PutValue("A1", u"old"));
  ASSERT_EQ(S_OK, PutValue("A1", u""));
  ASSERT_EQ(S_OK, PutValue("A2", u""));
  ASSERT_EQ(S_OK, PutValue("A3", u"kept"));
  std::string path = m_folder.File("empty.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));

  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_EQ(0u, content.cells.count("A1"));
  EXPECT_EQ(0u, content.cells.count("A2"));
  EXPECT_EQ("s \"kept\" General Calibri/11", content.cells["A3"]);
}

TEST_F(ServerTest, TextsWithCharactersXmlCannotHoldStillGiveAFileThatOpens) {
  REQUIRE_WORKBOOK_READER();
  std::u16string text = u"a\x01" u"b\x0b" u"c\r" u"d\x1f" u"e";
  text += u'\0';
  text += u"f\xFFFE" u"g";
  text += static_cast<char16_t>(0xD800);  // unpaired surrogate
  ASSERT_EQ(S_OK, PutValue("A1", text));
  ASSERT_EQ(S_OK, PutValue("A2", u"tab\tand\nnew line"));
  std::string path = m_folder.File("control.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));

  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  // openpyxl shows the file format's _xHHHH_ spelling as it is.
  EXPECT_EQ("s \"a_x0001_b_x000B_c_x000D_d_x001F_e_x0000_f_xFFFE_g_xD800_\" General Calibri/11",
            content.cells["A1"]);
  EXPECT_EQ("s \"tab\\tand\\nnew line\" General Calibri/11", content.cells["A2"]);
}

TEST_F(ServerTest, NumbersIgnoreTheProcessLocale) {
  REQUIRE_WORKBOOK_READER();
  std::string path = m_folder.File("locale.xlsx");
  HRESULT written, saved;
  {
    LocaleGuard russian("ru_RU.UTF-8");
    if (!russian.ok()) BREVAN_MISSING_COMPONENT("the locale ru_RU.UTF-8 is missing (Debian locales-all)");
    written = PutValue("A1", u"30.51");
    saved = SaveAs(path);
  }
  ASSERT_EQ(S_OK, written);
  ASSERT_EQ(S_OK, saved);

  std::string sheet;
  ASSERT_TRUE(ReadWorkbookPart(path, "xl/worksheets/sheet1.xml", &sheet)) << sheet;
  EXPECT_NE(std::string::npos, sheet.find("<v>30.51</v>")) << sheet;
  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_EQ("n 30.51 0.00 Calibri/11", content.cells["A1"]);
}

TEST_F(ServerTest, RefusesRangesOutsideTheSheet) {
  IDispatch* range = nullptr;
  for (const char* address : {"XFE1", "A1048577", "A0", "A1:XFE2", "Лист1!A1", "R1C1"}) {
    EXPECT_EQ(XL_E_OBJECT_DEFINED, GetRange(address, &range)) << address;
  }
  ASSERT_EQ(S_OK, GetRange("XFD1048576", &range));
  range->Release();
  ASSERT_EQ(S_OK, PutValue("XFD1048576", u"last cell"));

  REQUIRE_WORKBOOK_READER();
  std::string path = m_folder.File("corner.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));
  std::string sheet;
  ASSERT_TRUE(ReadWorkbookPart(path, "xl/worksheets/sheet1.xml", &sheet)) << sheet;
  EXPECT_NE(std::string::npos, sheet.find("<c r=\"XFD1048576\" t=\"s\">")) << sheet;
}

TEST_F(ServerTest, RefusesTextsLongerThanACellHolds) {
  EXPECT_EQ(DISP_E_OVERFLOW, PutValue("A1", std::u16string(32768, u'я')));
  ASSERT_EQ(S_OK, PutValue("A2", std::u16string(32767, u'я')));

  REQUIRE_WORKBOOK_READER();
  std::string path = m_folder.File("long.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));
  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_EQ(0u, content.cells.count("A1"));
  std::string expected;
  for (int i = 0; i < 32767; ++i) expected += "я";
  EXPECT_EQ("s \"" + expected + "\" General Calibri/11", content.cells["A2"]);
}

TEST_F(ServerTest, RefusesFontValuesOutOfRange) {
  BSTR longName = SysAllocString(u"A font name of thirty-two chars!");
  EXPECT_EQ(XL_E_OBJECT_DEFINED, PutFont("A1", u"Name", VariantFromBstr(longName)));
  SysFreeString(longName);
  // Symptom: a font name with a character XML cannot carry was taken, and
  // the saved file did not open.
  for (const std::u16string& bad : {std::u16string(u"Arial\x01", 6), std::u16string(u"Ari\0al", 6),
                                    std::u16string(u"Arial\xFFFE"), std::u16string(1, char16_t(0xDC00))}) {
    BSTR name = SysAllocStringLen(bad.data(), static_cast<UINT>(bad.size()));
    EXPECT_EQ(XL_E_OBJECT_DEFINED, PutFont("A1", u"Name", VariantFromBstr(name))) << bad.size();
    SysFreeString(name);
  }
  BSTR name = SysAllocString(u"Шрифт 😀");
  EXPECT_EQ(S_OK, PutFont("A1", u"Name", VariantFromBstr(name)));
  SysFreeString(name);
  EXPECT_EQ(XL_E_OBJECT_DEFINED, PutFont("A1", u"Size", VariantFromLong(0)));
  EXPECT_EQ(XL_E_OBJECT_DEFINED, PutFont("A1", u"Size", VariantFromLong(410)));
  EXPECT_EQ(XL_E_OBJECT_DEFINED, PutFont("A1", u"Color", VariantFromLong(0x1000000)));
  EXPECT_EQ(XL_E_OBJECT_DEFINED, PutFont("A1", u"Underline", VariantFromLong(7)));
  EXPECT_EQ(DISP_E_TYPEMISMATCH, PutFont("A1", u"Bold", VariantFromBstr(nullptr)));
}

struct SaveFailureCase {
  const char* name;
  std::string (*path)(const CScratchFolder& folder);
  HRESULT expected;
};

void PrintTo(const SaveFailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureTest : public ServerTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailureTest, FailsWithTheReasonAndLeavesNothing) {
  const SaveFailureCase& c = GetParam();
  // A plain file where a folder is expected blocks the write even for root.
  FILE* file = fopen(m_folder.File("plain-file").c_str(), "w");
  ASSERT_NE(nullptr, file);
  fclose(file);
  ASSERT_EQ(S_OK, PutValue("A1", u"data"));

  std::string path = c.path(m_folder);
  EXPECT_EQ(c.expected, SaveAs(path)) << path;
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(std::vector<std::string>{"plain-file"}, m_folder.Entries());
  // The workbook is still open: it can be saved elsewhere.
  EXPECT_EQ(S_OK, SaveAs(m_folder.File("second try.xlsx")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveFailureTest,
    ::testing::Values(
        SaveFailureCase{"UnderAPlainFile",
                        [](const CScratchFolder& f) { return f.File("plain-file/out.xlsx"); },
                        HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        SaveFailureCase{"MissingFolder", [](const CScratchFolder& f) { return f.File("missing/out.xlsx"); },
                        HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        // sysfs refuses new files, also to root
        SaveFailureCase{"FolderThatRefusesFiles", [](const CScratchFolder&) { return std::string("/sys/out.xlsx"); },
                        HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)}),
    [](const ::testing::TestParamInfo<SaveFailureCase>& info) { return std::string(info.param.name); });

TEST_F(ServerTest, SaveAsLeavesOnlyTheFinishedFile) {
  ASSERT_EQ(S_OK, PutValue("A1", u"data"));
  std::string path = m_folder.File("Закупки.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));
  EXPECT_EQ(std::vector<std::string>{"Закупки.xlsx"}, m_folder.Entries());
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(0666 & ~mask), st.st_mode & 0777);
}

// Symptom: the writer read the umask by setting it to 0 and back, a moment
// in which another thread's new files got every permission.
TEST_F(ServerTest, SaveAsNeverTouchesTheUmask) {
  ASSERT_EQ(S_OK, PutValue("A1", u"data"));
  long watched = UmaskCalls();
  mode_t previous = umask(027);
  ASSERT_EQ(watched + 1, UmaskCalls()) << "umask is not watched in this program";
  long before = UmaskCalls();
  HRESULT hr = SaveAs(m_folder.File("mask.xlsx"));
  long calls = UmaskCalls() - before;
  umask(previous);
  ASSERT_EQ(S_OK, hr);
  EXPECT_EQ(0, calls);
  struct stat st;
  ASSERT_EQ(0, stat(m_folder.File("mask.xlsx").c_str(), &st));
  EXPECT_EQ(static_cast<mode_t>(0640), st.st_mode & 0777);
}

std::vector<std::string> EntriesOf(const std::string& folder) { return TempFolder::Entries(folder); }

class SaveCutShortTest : public ServerTest {
 protected:
  // A sheet whose part is some hundred kilobytes and compresses to a few.
  void FillSheet() {
    for (int row = 1; row <= 4000; ++row) {
      std::string n = std::to_string(row);
      ASSERT_EQ(S_OK, PutValue("A" + n, Utf16(n + ".25")));
      ASSERT_EQ(S_OK, PutValue("B" + n, u"15.03.2024"));
      ASSERT_EQ(S_OK, PutValue("C" + n, u"Поставщик"));
    }
  }
};

// Symptom: with the file-size limit below the sheet's part, libxlsxwriter
// cut the part short unnoticed and SaveAs answered S_OK with a workbook
// that does not open. The writer keeps no part uncompressed on the disk, so
// the limits lie inside the package itself, from its first part to its
// last byte.
TEST_F(SaveCutShortTest, AFileSizeLimitFailsTheSaveAndLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(FillSheet());
  std::string path = m_folder.File("Закупки.xlsx");
  // The size of the whole package, saved without a limit by a child of the
  // process that then saves with the limit, a moment before it: the time
  // stamp of docProps/core.xml, and with it the deflated size, is the same.
  auto wholeSize = [&]() -> rlim_t {
    std::string whole = RunInChild([&] {
      struct stat st;
      if (SaveAs(path) != S_OK || stat(path.c_str(), &st) != 0) return std::string("0");
      unlink(path.c_str());
      return std::to_string(st.st_size);
    });
    return static_cast<rlim_t>(std::stoll(whole));
  };
  ASSERT_GT(wholeSize(), 8 * 1024u) << "the sheet is meant to be larger than a few parts";
  const struct {
    const char* name;
    rlim_t (*limit)(rlim_t size);
  } cases[] = {
      {"inside the first part", [](rlim_t) -> rlim_t { return 100; }},
      {"below the package itself", [](rlim_t) -> rlim_t { return 4 * 1024; }},
      {"inside the sheet part", [](rlim_t size) { return size / 2; }},
      {"the end record's last byte", [](rlim_t size) { return size - 1; }},
  };
  for (const auto& c : cases) {
    // The child saves; the workbook of the test program stays unsaved.
    std::string answer = RunInChild([&] {
      rlim_t size = wholeSize();
      if (size == 0) return std::string("the whole package could not be saved");
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {c.limit(size), RLIM_INFINITY};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
      return std::to_string(SaveAs(path));
    });
    EXPECT_EQ(std::to_string(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)), answer) << c.name;
    EXPECT_TRUE(m_folder.Entries().empty()) << c.name;
  }
  // Without the limit the same workbook saves whole.
  REQUIRE_WORKBOOK_READER();
  ASSERT_EQ(S_OK, SaveAs(path));
  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_EQ("s \"Поставщик\" General Calibri/11", content.cells["C4000"]);
}

// Symptom: with the temporary folder full, libxlsxwriter cut the sheet's
// part short unnoticed and SaveAs answered S_OK. The child saves with /tmp
// a 16 KiB tmpfs of its own (a private mount namespace, which takes root),
// from the test's folder as its working folder, which the mount leaves
// reachable. It answers with the HRESULT and what is left in the folder of
// the path.
TEST_F(SaveCutShortTest, AFullTemporaryFolderFailsASaveThereAndNoOther) {
  BREVAN_REQUIRE_ROOT("a small file system of its own (mount)");
  ASSERT_NO_FATAL_FAILURE(FillSheet());
  auto saveWithSmallTmp = [&](const std::string& folder) {
    return RunInChild([&] {
      if (chdir(m_folder.Path().c_str()) != 0) return std::string("chdir failed");
      if (unshare(CLONE_NEWNS) != 0) return std::string("unshare failed: ") + std::strerror(errno);
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", "/tmp", "tmpfs", 0, "size=16k") != 0)
        return std::string("mount failed: ") + std::strerror(errno);
      if (mkdir("/tmp/out", 0755) != 0) return std::string("mkdir failed");
      HRESULT hr = SaveAs(folder + "/Закупки.xlsx");
      std::string left;
      for (const std::string& name : EntriesOf(folder)) left += " " + name;
      return std::to_string(hr) + " left:" + left;
    });
  };
  std::string answer = saveWithSmallTmp("/tmp/out");
  if (answer.rfind("unshare failed", 0) == 0 || answer.rfind("mount failed", 0) == 0) {
    BREVAN_MISSING_COMPONENT(answer);
  }
  EXPECT_EQ(std::to_string(HRESULT_FROM_WIN32(ERROR_DISK_FULL)) + " left:", answer);

  // A save to another file system keeps its temporary files there: the full
  // /tmp does not matter.
  EXPECT_EQ("0 left: Закупки.xlsx", saveWithSmallTmp("."));
  REQUIRE_WORKBOOK_READER();
  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(m_folder.File("Закупки.xlsx"), &content, &error)) << error;
  EXPECT_EQ("s \"Поставщик\" General Calibri/11", content.cells["C4000"]);
}

struct FolderCase {
  const char* name;
  std::string folder;
  std::string file;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class SaveFolderNameTest : public ServerTest, public ::testing::WithParamInterface<FolderCase> {
 protected:
  // SaveAs with the BSTR that a client makes from its 8-bit path (CP_ACP).
  HRESULT SaveAsAnsi(const std::string& path) {
    int n = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::u16string text(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &text[0], n);
    BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    HRESULT hr = CallMember(m_workbook, u"SaveAs", DISPATCH_METHOD, nullptr, {VariantFromBstr(bstr)});
    SysFreeString(bstr);
    return hr;
  }
};

// Symptom: a folder named in Windows-1251 was found by the client under its
// bytes, and the save went to the UTF-8 of its name, which does not exist.
TEST_P(SaveFolderNameTest, SavesUnderThePathBytesTheClientHeld) {
  REQUIRE_WORKBOOK_READER();
  const FolderCase& c = GetParam();
  std::string folder = m_folder.File(c.folder);
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  std::string path = folder + "/" + c.file;
  ASSERT_EQ(S_OK, PutValue("A1", u"Выручка"));
  ASSERT_EQ(S_OK, SaveAsAnsi(path));

  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_EQ("s \"Выручка\" General Calibri/11", content.cells["A1"]);
  EXPECT_EQ(std::vector<std::string>{c.file}, EntriesOf(folder));
  EXPECT_EQ(std::vector<std::string>{c.folder}, m_folder.Entries());
}

// "Отчёты" in Windows-1251; a UTF-8 file name after it is decoded as
// Windows-1251 too, as the whole path is not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveFolderNameTest,
    ::testing::Values(FolderCase{"LegacyFolderAsciiFile", "\xCE\xF2\xF7\xB8\xF2\xFB", "sales.xlsx"},
                      FolderCase{"LegacyFolderUtf8File", "\xCE\xF2\xF7\xB8\xF2\xFB", "Продажи.xlsx"},
                      FolderCase{"Utf8Folder", "Отчёты", "Продажи.xlsx"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// Both spellings exist: the UTF-8 one, the ANSI code page's own, is taken.
TEST_F(SaveFolderNameTest, TheUtf8FolderWinsWhenBothExist) {
  std::string legacy = m_folder.File("\xCE\xF2\xF7\xB8\xF2\xFB");
  std::string utf8 = m_folder.File("Отчёты");
  ASSERT_EQ(0, mkdir(legacy.c_str(), 0755));
  ASSERT_EQ(0, mkdir(utf8.c_str(), 0755));
  ASSERT_EQ(S_OK, PutValue("A1", u"x"));
  ASSERT_EQ(S_OK, SaveAsAnsi(utf8 + "/a.xlsx"));
  EXPECT_EQ(std::vector<std::string>{"a.xlsx"}, EntriesOf(utf8));
  EXPECT_TRUE(EntriesOf(legacy).empty());
}

TEST_F(ServerTest, SavedWorkbookCannotBeChangedAnyMore) {
  ASSERT_EQ(S_OK, PutValue("A1", u"data"));
  ASSERT_EQ(S_OK, SaveAs(m_folder.File("once.xlsx")));
  EXPECT_EQ(E_UNEXPECTED, PutValue("A2", u"late"));
  EXPECT_EQ(E_UNEXPECTED, SaveAs(m_folder.File("twice.xlsx")));
  EXPECT_EQ(S_OK, CloseWorkbook());
  EXPECT_EQ(std::vector<std::string>{"once.xlsx"}, m_folder.Entries());
}

TEST_F(ServerTest, CloseDiscardsAndDisconnectsTheWorkbook) {
  ASSERT_EQ(S_OK, PutValue("A1", u"data"));
  ASSERT_EQ(S_OK, CloseWorkbook());
  EXPECT_TRUE(m_folder.Entries().empty());
  IDispatch* range = nullptr;
  EXPECT_EQ(RPC_E_DISCONNECTED, GetRange("A1", &range));
  EXPECT_EQ(RPC_E_DISCONNECTED, SaveAs(m_folder.File("late.xlsx")));
  VARIANT result;
  ASSERT_EQ(S_OK, CallMember(m_application, u"ActiveSheet", DISPATCH_PROPERTYGET, &result));
  EXPECT_EQ(VT_DISPATCH, result.vt);
  EXPECT_EQ(nullptr, result.pdispVal);
}

TEST_F(ServerTest, CloseAskedToSaveAnUnsavedWorkbookRefusesAndKeepsItOpen) {
  ASSERT_EQ(S_OK, PutValue("A1", u"data"));
  // A hidden instance has no file name to save under.
  EXPECT_EQ(E_NOTIMPL, CallMember(m_workbook, u"Close", DISPATCH_METHOD, nullptr, {BoolValue(true)}));
  EXPECT_EQ(S_OK, PutValue("A2", u"still open"));
  ASSERT_EQ(S_OK, SaveAs(m_folder.File("saved.xlsx")));
  EXPECT_EQ(S_OK, CallMember(m_workbook, u"Close", DISPATCH_METHOD, nullptr, {BoolValue(true)}));
  EXPECT_EQ(RPC_E_DISCONNECTED, PutValue("A3", u"closed"));
  EXPECT_EQ(std::vector<std::string>{"saved.xlsx"}, m_folder.Entries());
}

TEST_F(ServerTest, CloseWithoutArgumentsDiscards) {
  ASSERT_EQ(S_OK, PutValue("A1", u"data"));
  EXPECT_EQ(S_OK, CallMember(m_workbook, u"Close", DISPATCH_METHOD, nullptr));
  EXPECT_EQ(RPC_E_DISCONNECTED, PutValue("A1", u"closed"));
  EXPECT_TRUE(m_folder.Entries().empty());
}

TEST_F(ServerTest, ActiveSheetBelongsToTheWorkbookAddedLast) {
  REQUIRE_WORKBOOK_READER();
  VARIANT second;
  ASSERT_EQ(S_OK, CallMember(m_workbooks, u"Add", DISPATCH_METHOD, &second));
  VARIANT sheet;
  ASSERT_EQ(S_OK, CallMember(m_application, u"ActiveSheet", DISPATCH_PROPERTYGET, &sheet));
  std::swap(m_sheet, sheet.pdispVal);
  ASSERT_EQ(S_OK, PutValue("A1", u"second"));
  std::swap(m_sheet, sheet.pdispVal);
  ASSERT_EQ(S_OK, PutValue("A1", u"first"));
  ASSERT_EQ(S_OK, SaveAs(m_folder.File("first.xlsx")));
  sheet.pdispVal->Release();
  second.pdispVal->Release();  // Quit discards it

  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(m_folder.File("first.xlsx"), &content, &error)) << error;
  EXPECT_EQ("s \"first\" General Calibri/11", content.cells["A1"]);
  EXPECT_EQ(std::vector<std::string>{"first.xlsx"}, m_folder.Entries());
}

TEST_F(ServerTest, QuitEndsTheInstance) {
  ASSERT_EQ(S_OK, CallMember(m_application, u"Quit", DISPATCH_METHOD, nullptr));
  VARIANT result;
  EXPECT_EQ(RPC_E_DISCONNECTED, CallMember(m_application, u"Workbooks", DISPATCH_PROPERTYGET, &result));
  EXPECT_EQ(RPC_E_DISCONNECTED, CallMember(m_workbooks, u"Add", DISPATCH_METHOD, &result));
  EXPECT_EQ(RPC_E_DISCONNECTED, PutValue("A1", u"late"));
  EXPECT_TRUE(m_folder.Entries().empty());
  m_sheet->Release();
  m_workbook->Release();
  m_workbooks->Release();
  m_application->Release();
  m_sheet = m_workbook = m_workbooks = m_application = nullptr;
}

TEST_F(ServerTest, MembersResolveByNameWithoutRegardToCase) {
  DISPID id;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(u"aCtIvEsHeEt")};
  EXPECT_EQ(S_OK, m_application->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  names[0] = const_cast<LPOLESTR>(u"Cells");
  EXPECT_EQ(DISP_E_UNKNOWNNAME, m_sheet->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  EXPECT_EQ(DISPID_UNKNOWN, id);
  // A put-only property does not answer a get.
  IDispatch* range;
  ASSERT_EQ(S_OK, GetRange("A1", &range));
  VARIANT result;
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, CallMember(range, u"Value", DISPATCH_PROPERTYGET, &result));
  range->Release();
}

// Rows stream out: a cell above a row that has been written out is refused,
// and so is a font on such a row; widths can still be set at the end.
TEST_F(ServerTest, RowsWrittenOutCanNoLongerChange) {
  ASSERT_EQ(S_OK, PutValue("A1", u"header"));
  ASSERT_EQ(S_OK, PutValue("A3", u"third"));  // writes out row 1
  ASSERT_EQ(S_OK, PutValue("A2", u"second"));  // rows between stay open until a later row comes
  ASSERT_EQ(S_OK, PutValue("B2", u"second too"));
  ASSERT_EQ(S_OK, PutValue("A4", u"fourth"));  // writes out rows 2 and 3
  const struct {
    const char* address;
    bool font;
  } refused[] = {{"A1", false}, {"B2", false}, {"A3", false}, {"A1", true}, {"A3:B5", true}};
  for (const auto& c : refused) {
    HRESULT hr = c.font ? PutFont(c.address, u"Bold", VariantFromLong(1)) : PutValue(c.address, u"late");
    EXPECT_EQ(XL_E_ROW_WRITTEN_OUT, hr) << c.address << (c.font ? " font" : " value");
  }
  EXPECT_EQ(S_OK, PutFont("A4:B4", u"Bold", VariantFromLong(1)));
  EXPECT_EQ(S_OK, PutValue("B4", u"beside"));
  EXPECT_EQ(S_OK, PutColumnWidth("A1", 20));

  REQUIRE_WORKBOOK_READER();
  std::string path = m_folder.File("rows.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));
  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  const std::map<std::string, std::string> expected = {
      {"A1", "s \"header\" General Calibri/11"},          {"A2", "s \"second\" General Calibri/11"},
      {"B2", "s \"second too\" General Calibri/11"},      {"A3", "s \"third\" General Calibri/11"},
      {"A4", "s \"fourth\" General Calibri/11/bold"},     {"B4", "s \"beside\" General Calibri/11/bold"}};
  EXPECT_EQ(expected, content.cells);
  EXPECT_EQ("20.7109", content.widths["A"]);
}

// A failed save leaves the workbook as it was: rows still open can change.
TEST_F(ServerTest, AFailedSaveKeepsTheRowsNotWrittenOut) {
  ASSERT_EQ(S_OK, PutValue("A1", u"first"));
  ASSERT_EQ(S_OK, PutValue("A2", u"second"));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), SaveAs(m_folder.File("missing/out.xlsx")));
  ASSERT_EQ(S_OK, PutValue("B2", u"after"));
  ASSERT_EQ(S_OK, PutValue("A3", u"third"));

  REQUIRE_WORKBOOK_READER();
  std::string path = m_folder.File("again.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));
  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_EQ("s \"after\" General Calibri/11", content.cells["B2"]);
  EXPECT_EQ("s \"third\" General Calibri/11", content.cells["A3"]);
  EXPECT_EQ(4u, content.cells.size());
}

// The parts a loader of the accounting system opens unconditionally are
// there even in an empty workbook.
TEST_F(ServerTest, AnEmptyWorkbookStillHasSharedStringsAndStyles) {
  REQUIRE_WORKBOOK_READER();
  std::string path = m_folder.File("empty-book.xlsx");
  ASSERT_EQ(S_OK, SaveAs(path));
  for (const char* part : {"xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml"}) {
    std::string text;
    EXPECT_TRUE(ReadWorkbookPart(path, part, &text)) << part << ": " << text;
  }
  WorkbookContent content;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
  EXPECT_TRUE(content.cells.empty());
}

// Through CExcel the refusal reads as the failed "Value" call with its code.
TEST(ExcelRowOrderTest, ACellAboveARowWrittenOutFailsWithItsText) {
  RegisterSpreadsheetServer();
  CExcel excel;
  CString error;
  ASSERT_TRUE(excel.StartExcel(error) && excel.NewWorkbook(error)) << error.GetString();
  ASSERT_TRUE(excel.SetCellText(0, 0, "header", error)) << error.GetString();
  ASSERT_TRUE(excel.SetCellText(0, 1, "first row", error)) << error.GetString();
  EXPECT_FALSE(excel.SetCellText(1, 0, "late", error));
  EXPECT_STREQ("Не удалось записать диапазон использованных ячеек Excel: "
               "Функция IDispatch::Invoke(\"Value\"=00000006) вернула ошибку 0x8000000e",
               error.GetString());
  EXPECT_FALSE(excel.FormatHeaderRow(1, error));
  EXPECT_NE(std::string::npos, std::string(error.GetString()).find("0x8000000e")) << error.GetString();
  EXPECT_TRUE(excel.SetColumnWidth(0, 3000, error)) << error.GetString();
  EXPECT_TRUE(excel.CloseWorkbook(error)) << error.GetString();
}

}  // namespace

/*
 * Checks where the program's folder is found, how text is appended to files, and how texts are
 * split, converted and formatted. The folder override is state of the whole process, so the tests
 * that set it clear it with a null pointer before they end. One test copies this very executable
 * into a deep folder and runs it; a static initializer in the copy sees an environment variable,
 * prints the folder and exits before main, and the parent reads that output through a pipe.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win32/files.h"
#include "support/file_helpers.h"
#include "support/program_folder.h"
#include "support/split_text.h"
#include "support/text_helpers.h"
#include "support/utf8.h"
#include "tests/common/temp_folder.h"

// Works on the text alone, so the paths need not exist. A name without a slash comes back whole.
TEST(ProgramFolder, IsEverythingBeforeTheLastSlash) {
  struct Case {
    const char* module;
    const char* folder;
  } cases[] = {
      {"/a/b/app", "/a/b"},
      {"/app", ""},  // the settings file then becomes "/kesto.ini"
      {"app", "app"},
      {"/opt/Магазин/brevan", "/opt/Магазин"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramFolderOf(c.module), c.folder) << c.module;
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessEntryNamedAnother) {
  char self[4096];
  GetModuleFileNameA(nullptr, self, sizeof self);
  // The distance from the start to the last slash is the folder's length: for "/a/b/app" it is 4,
  // which leaves "/a/b".
  std::string folder(self, std::strrchr(self, '/') - self);
  EXPECT_EQ(GetProgramFolder(), folder.c_str());
  SetProgramFolderOverride("/srv/shop");
  EXPECT_EQ(GetProgramFolder(), "/srv/shop");
  SetProgramFolderOverride(nullptr);
  EXPECT_EQ(GetProgramFolder(), folder.c_str());
}

namespace {
// A copy of this test program started with BREVAN_PRINT_PROGRAM_FOLDER set
// prints its program folder and ends before any test runs.
const bool kPrintedProgramFolder = [] {
  // An ordinary run leaves here with false. Only the variable's presence counts, not its value.
  if (!std::getenv("BREVAN_PRINT_PROGRAM_FOLDER")) return false;
  std::fputs(GetProgramFolder().GetString(), stdout);
  // _exit does not flush stdio's buffers, so without this the text would never reach the pipe.
  std::fflush(stdout);
  _exit(0);
}();

// Gives an empty text if the pipe cannot be opened. The command's exit status is dropped, so a
// failed command shows only in its output.
std::string OutputOf(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[512];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  pclose(pipe);
  return out;
}
}  // namespace

// A Linux path may be longer than the 260 characters that are room enough on
// Windows; a cut path would give a wrong folder and a wrong kesto.ini.
TEST(ProgramFolder, AFolderLongerThanMaxPathIsReadWhole) {
  TempFolder folder;
  std::string deep = folder.path();
  // Four names of 90 characters with their slashes add 364, which passes 260 whatever the
  // temporary path's length.
  for (int i = 0; i < 4; ++i) deep += "/" + std::string(90, static_cast<char>('a' + i));
  ASSERT_GT(deep.size(), static_cast<size_t>(MAX_PATH));
  std::filesystem::create_directories(deep);
  char self[4096];
  ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  std::filesystem::copy_file(self, deep + "/brevan");
  ASSERT_EQ(chmod((deep + "/brevan").c_str(), 0755), 0);
  EXPECT_FALSE(kPrintedProgramFolder);
  // The shell sets the variable for the copy alone. The copy prints no line end, so the output
  // must equal the path exactly.
  EXPECT_EQ(OutputOf("BREVAN_PRINT_PROGRAM_FOLDER=1 '" + deep + "/brevan'"), deep);
}

// The CR LF goes in front of a text when the file already holds one, so the file never ends with a
// separator. The first call creates the file.
TEST(FileHelpers, AppendSeparatesTextsWithCrLf) {
  TempFolder folder;
  std::string path = folder.Path("out.txt");
  EXPECT_FALSE(FileExists(path.c_str()));
  for (const char* text : {"x", "y", "z"}) EXPECT_TRUE(AppendTextToFile(path.c_str(), text));
  EXPECT_EQ(folder.Read("out.txt"), "x\r\ny\r\nz");
  EXPECT_TRUE(FileExists(path.c_str()));
  EXPECT_TRUE(FileExists(folder.path().c_str()));  // a folder counts as existing
}

// A missing parent folder is not created, and a parent that is a plain file keeps its content.
TEST(FileHelpers, AppendFailsWithoutAFileToWrite) {
  TempFolder folder;
  EXPECT_FALSE(AppendTextToFile(folder.Path("missing/out.txt").c_str(), "x"));
  EXPECT_FALSE(AppendTextToFile(folder.path().c_str(), "x"));  // a folder cannot be written as a file
  folder.Write("plain", "p");
  EXPECT_FALSE(AppendTextToFile(folder.Path("plain/out.txt").c_str(), "x"));
  EXPECT_EQ(folder.Read("plain"), "p");
}

// A separator ends a piece, so "a;b;" gives two pieces, ";" one empty piece and "" none. Quotes
// and blanks stay in the pieces, a doubled quote does not end the quoted part, and the separator
// '\0' splits at both comma and semicolon.
TEST(SplitText, PiecesBetweenSeparatorsOutsideQuotes) {
  struct Case {
    const char* text;
    char separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a;b;", ';', {"a", "b"}},
      {"a;;b", ';', {"a", "", "b"}},
      {"x='1;2';y", ';', {"x='1;2'", "y"}},
      {"", ';', {}},
      {";", ';', {""}},
      {"s='it''s; fine';t", ';', {"s='it''s; fine'", "t"}},
      {"a,b;c", '\0', {"a", "b", "c"}},
      {"a,b;c", ';', {"a,b", "c"}},
      {" a ; b ", ';', {" a ", " b "}},
  };
  for (const Case& c : cases) {
    CStringArray parts;
    // Pieces are added behind what the array already holds, hence the offset of one below.
    parts.Add("kept");
    SplitText(c.text, parts, c.separator, '\'');
    ASSERT_EQ(parts.GetSize(), static_cast<INT_PTR>(c.pieces.size()) + 1) << c.text;
    EXPECT_EQ(parts[0], "kept");
    for (size_t i = 0; i < c.pieces.size(); ++i)
      EXPECT_EQ(parts[static_cast<INT_PTR>(i) + 1], c.pieces[i].c_str()) << c.text << " piece " << i;
  }
}

TEST(Utf8, AnsiTextBecomesUtf8WithItsSize) {
  // An arbitrary mark, to show that a null text leaves the size untouched.
  int size = -7;
  EXPECT_EQ(AnsiToUtf8(nullptr, &size), nullptr);
  EXPECT_EQ(size, -7);

  // Text that is already UTF-8 passes unchanged, while the Windows-1251 bytes are converted: 7
  // bytes become 14, and the size is 15.
  struct Case {
    const char* ansi;
    const char* utf8;
  } cases[] = {
      {"kesto.db", "kesto.db"},
      {"/home/Магазин/kesto.db", "/home/Магазин/kesto.db"},
      {"\xCC\xE0\xE3\xE0\xE7\xE8\xED", "Магазин"},  // a Windows-1251 name
      {"", ""},
  };
  for (const Case& c : cases) {
    char* converted = AnsiToUtf8(c.ansi, &size);
    ASSERT_NE(converted, nullptr);
    EXPECT_STREQ(converted, c.utf8);
    // The size counts the closing zero, so an empty text gives 1.
    EXPECT_EQ(size, static_cast<int>(std::strlen(c.utf8)) + 1);
    // The caller owns the returned array and frees it with delete[].
    delete[] converted;
  }
  char* wide = WideToUtf8(u"Ёж", &size);
  EXPECT_STREQ(wide, "Ёж");
  // Two letters of two bytes each, and the closing zero.
  EXPECT_EQ(size, 5);
  delete[] wide;
}

TEST(TextHelpers, IntToTextIsPlainDecimal) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-1), "-1");
  EXPECT_EQ(IntToText(1704056400), "1704056400");
  // The smallest int is written as a difference because 2147483648 itself does not fit an int.
  EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
}

TEST(TextHelpers, VersionTextShowsThreeOfTheFourNumbers) {
  // This test program embeds the product version 2.5.17.3.
  EXPECT_EQ(GetVersionText(), "2.5.17");
  // The shop folder named at entry does not change whose version is read.
  SetProgramFolderOverride("/nonexistent");
  EXPECT_EQ(GetVersionText(), "2.5.17");
  SetProgramFolderOverride(nullptr);
}

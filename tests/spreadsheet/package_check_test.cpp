// CheckPackage on workbooks the server saved, whole and damaged on purpose:
// cut, with a byte changed, and repacked by Python's zipfile with a part
// cut short or left out (a well-formed archive, as a full disk leaves it).
#include "tests/spreadsheet/package_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/spreadsheet/server_session.h"
#include "tests/spreadsheet/workbook_reader.h"

using spreadsheet::CheckPackage;
using spreadsheet::PackageCheck;

namespace {

// A file that cannot be opened gives a result that is not whole and has a problem text, so a test
// reports it like any other damage.
PackageCheck CheckFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    PackageCheck missing;
    missing.problem = "cannot open " + path;
    return missing;
  }
  PackageCheck check = CheckPackage(fd);
  close(fd);
  return check;
}

class PackageCheckTest : public ServerTest {
 protected:
  // Fills 300 rows with a number and a Cyrillic text each, then saves once. The tests work from
  // that file or from its bytes in memory.
  void SetUp() override {
    ServerTest::SetUp();
    for (int row = 1; row <= 300; ++row) {
      std::string n = std::to_string(row);
      ASSERT_EQ(S_OK, PutValue("A" + n, Utf16(n + ".5")));
      ASSERT_EQ(S_OK, PutValue("B" + n, u"Поставщик " + Utf16(n)));
    }
    m_saved = m_folder.File("saved.xlsx");
    ASSERT_EQ(S_OK, SaveAs(m_saved));
    m_bytes = TempFolder::ReadFile(m_saved);
    // Makes sure the file is long enough for the cuts below to differ from one another; half of it
    // is still over the 22 bytes of an end record.
    ASSERT_GT(m_bytes.size(), 1000u);
  }

  std::string m_saved;
  std::string m_bytes;
};

TEST_F(PackageCheckTest, ASavedWorkbookIsWhole) {
  PackageCheck check = CheckFile(m_saved);
  EXPECT_TRUE(check.whole) << check.problem;
  EXPECT_EQ("", check.problem);
}

// Asserts only that some problem is named, not which one: the check that trips depends on where
// the cut or the changed byte falls.
TEST_F(PackageCheckTest, ACutOrChangedFileIsNotWhole) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"the first ten bytes", m_bytes.substr(0, 10)},
      {"half", m_bytes.substr(0, m_bytes.size() / 2)},
      {"without its last byte", m_bytes.substr(0, m_bytes.size() - 1)},
      {"a byte changed in the middle", [&] {
         std::string b = m_bytes;
         // XOR with a nonzero constant changes the byte whatever its value was, so this case
         // cannot leave the file as it was.
         b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x5A);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    m_folder.Write("damaged.xlsx", c.bytes);
    PackageCheck check = CheckFile(m_folder.File("damaged.xlsx"));
    EXPECT_FALSE(check.whole) << c.name;
    EXPECT_NE("", check.problem) << c.name;
  }
}

// Here the exact problem text and size are compared. The unchanged repack is the control: it shows
// that a failure in the other cases comes from the cut or the drop and not from repacking.
TEST_F(PackageCheckTest, AWellFormedArchiveWithAPartCutOrMissingIsNotWhole) {
  REQUIRE_WORKBOOK_READER();
  std::string sheet;
  // The part's real length is needed to place the cuts. A cut to half must be reported with
  // cutPartSize equal to sheet.size() / 2, the length that the repacked archive's directory gives.
  ASSERT_TRUE(ReadWorkbookPart(m_saved, "xl/worksheets/sheet1.xml", &sheet)) << sheet;
  const struct {
    const char* name;
    std::string options;
    bool whole;
    std::string problem;
    // Stays 0 where a part is left out, because no remaining part is cut.
    uint64_t cutPartSize;
  } cases[] = {
      {"repacked as it is", "", true, "", 0},
      {"sheet cut in half", "--cut xl/worksheets/sheet1.xml " + std::to_string(sheet.size() / 2), false,
       "xl/worksheets/sheet1.xml is cut short before the end of its root element", sheet.size() / 2},
      {"sheet without its last byte", "--cut xl/worksheets/sheet1.xml " + std::to_string(sheet.size() - 1), false,
       "xl/worksheets/sheet1.xml is cut short before the end of its root element", sheet.size() - 1},
      {"styles left out", "--drop xl/styles.xml", false,
       "xl/styles.xml is named in [Content_Types].xml but missing", 0},
      {"content types left out", "--drop '[Content_Types].xml'", false, "[Content_Types].xml is missing", 0},
  };
  for (const auto& c : cases) {
    // The same path serves every case, while the source stays m_saved, so damage does not build up
    // from one case to the next.
    std::string path = m_folder.File("repacked.xlsx");
    std::string error;
    ASSERT_TRUE(RepackWorkbook(m_saved, path, c.options, &error)) << c.name << ": " << error;
    PackageCheck check = CheckFile(path);
    EXPECT_EQ(c.whole, check.whole) << c.name;
    EXPECT_EQ(c.problem, check.problem) << c.name;
    EXPECT_EQ(c.cutPartSize, check.cutPartSize) << c.name;
  }
}

}  // namespace

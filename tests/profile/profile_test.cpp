// The private-profile functions over real files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/lasterror.h"
#include "platform/win32/profile.h"
#include "tests/common/temp_folder.h"
#include "tests/win32/umask_watch.h"

namespace {

// The table below reads this text, so a changed line can change several expected values. "Twice"
// and "twice", like [General] and [general], differ only in case: together they check that names
// match without regard to case and that the first match wins.
const char kIni[] =
    "; the shop's settings\r\n"
    "Orphan=before any section\r\n"
    "[General]\r\n"
    "  NETWORK MODE  =   1  \r\n"
    "Empty=\r\n"
    "Quoted=\"a b\"\r\n"
    "HalfQuoted='x\r\n"
    "SingleQuoted= 'a b' \r\n"
    "MixedQuotes=\"a'\r\n"
    "NoEquals\r\n"
    ";Hidden=comment\r\n"
    "Long=abcdefghij\r\n"
    "Cyrillic=Люмора\r\n"
    "Emoji=ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80\r\n"
    "Legacy=\xC6\xE5\xB8\xB8\xB8\xB8\xB8\r\n"  // Windows-1251 bytes, not UTF-8
    "Twice=first\r\n"
    "twice=second\r\n"
    "[Other]\r\n"
    "Key=other\r\n"
    "[general]\r\n"
    "Late=second section of the same name\r\n";

struct ReadCase {
  const char* name;
  const char* section;
  const char* key;
  const char* defaultValue;
  // Passed on as the buffer size, which counts the terminating null: a size of 5 leaves room for 4
  // bytes of text.
  DWORD size;
  // The text as UTF-8. Its length in bytes is also the expected return value, so a row does not
  // state the count separately.
  const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, GivesValueOrDefault) {
  TempFolder folder;
  folder.Write("kesto.ini", kIni);
  const ReadCase& c = GetParam();
  char buffer[64];
  // With the buffer filled beforehand, a result that was not written, or was written without its
  // terminating null, cannot pass for the expected text.
  std::memset(buffer, 'x', sizeof buffer);
  DWORD n = GetPrivateProfileStringA(c.section, c.key, c.defaultValue, buffer, c.size,
                                     folder.Path("kesto.ini").c_str());
  EXPECT_STREQ(buffer, c.expected);
  // The returned count leaves out the terminating null and describes the text after any cut, so
  // "abcdefghij" read with size 5 gives 4, not 10.
  EXPECT_EQ(n, std::strlen(c.expected));
}

// Cuts are counted in bytes of the UTF-8 result. With size 6 there is room for 5 bytes: "ab" takes
// 2 and the first emoji needs 4 more, so "ab" alone remains. The seven Windows-1251 bytes of
// "Legacy" become 14 bytes of UTF-8; at size 6 the first two letters take 4 bytes and a third
// would need 6. Case names become part of the test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(ReadCase{"SectionAndKeyIgnoreCaseValueTrimmed", "general", "network mode", "0", 64, "1"},
                      ReadCase{"EmptyValueIsNotTheDefault", "General", "Empty", "dflt", 64, ""},
                      ReadCase{"PairOfQuotesDropped", "General", "Quoted", "", 64, "a b"},
                      ReadCase{"UnpairedQuoteStays", "General", "HalfQuoted", "", 64, "'x"},
                      ReadCase{"PairOfSingleQuotesDropped", "General", "SingleQuoted", "", 64, "a b"},
                      ReadCase{"UnequalQuotesStay", "General", "MixedQuotes", "", 64, "\"a'"},
                      ReadCase{"MissingKey", "General", "Absent", "Lumora", 64, "Lumora"},
                      ReadCase{"NullDefaultIsEmpty", "General", "Absent", nullptr, 64, ""},
                      ReadCase{"MissingSection", "Nowhere", "Key", "d", 64, "d"},
                      ReadCase{"KeyOfAnotherSection", "General", "Key", "d", 64, "d"},
                      ReadCase{"LineWithoutEqualsHoldsNothing", "General", "NoEquals", "d", 64, "d"},
                      ReadCase{"CommentHoldsNothing", "General", "Hidden", "d", 64, "d"},
                      ReadCase{"KeyBeforeAnySection", "General", "Orphan", "d", 64, "d"},
                      ReadCase{"FirstOfEqualKeysWins", "General", "TWICE", "", 64, "first"},
                      ReadCase{"FirstOfEqualSectionsWins", "General", "Late", "d", 64, "d"},
                      ReadCase{"SizeLimitCutsValue", "General", "Long", "", 5, "abcd"},
                      ReadCase{"SizeLimitCutsDefault", "General", "Absent", "Lumora", 4, "Lum"},
                      // Six Cyrillic letters are 12 bytes; 5 bytes fit two letters, not half a third.
                      ReadCase{"CutKeepsWholeCharacters", "General", "Cyrillic", "", 6, "Лю"},
                      // A value that is not UTF-8 is Windows-1251: its letters come as
                      // UTF-8 ("Жеёёёёё"), cut at a whole character.
                      ReadCase{"LegacyBytesAreTheirLetters", "General", "Legacy", "", 100, "Жеёёёёё"},
                      ReadCase{"CutOfLegacyLettersKeepsWholeCharacters", "General", "Legacy", "", 6, "Же"},
                      ReadCase{"CutBeforeAFourByteCharacter", "General", "Emoji", "", 6, "ab"},
                      ReadCase{"SizeOneGivesEmpty", "General", "Long", "", 1, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A file that does not exist acts like a missing key. The string read returns 1, the length of the
// default "0", and the integer read hands back its own default, -1, once the unsigned result is
// cast to int.
TEST(ProfileReadFile, MissingFileGivesDefault) {
  TempFolder folder;
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileStringA("General", "NETWORK MODE", "0", buffer, sizeof buffer,
                                     folder.Path("none.ini").c_str()),
            1u);
  EXPECT_STREQ(buffer, "0");
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("General", "Date start", -1, folder.Path("none.ini").c_str())), -1);
}

TEST(ProfileReadFile, LongValueCutAt254ForABufferOf255) {
  // The value has 300 characters and the size passed is 255, one less than the array, so 254
  // characters and the null are expected. The cut must follow the size argument and not the real
  // size of the buffer.
  TempFolder folder;
  std::string value(300, 'p');
  folder.Write("kesto.ini", "[General]\nFIREBIRD PASSWORD=" + value + "\n");
  char buffer[256];
  DWORD n = GetPrivateProfileStringA("General", "FIREBIRD PASSWORD", "", buffer, 255, folder.Path("kesto.ini").c_str());
  EXPECT_EQ(n, 254u);
  EXPECT_EQ(std::string(buffer), value.substr(0, 254));
}

struct IntCase {
  const char* value;  // null: the key is missing
  int expected;
};

// A null value is printed as "(missing)", because streaming a null char pointer is undefined
// behaviour.
void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << (c.value ? c.value : "(missing)") << '"'; }

class ProfileInt : public ::testing::TestWithParam<IntCase> {};

// The default is -1, which tells "no value" from "no digits": an empty value or a missing key
// gives -1, while "abc" and "-" give 0. Reading stops at the first character that is not a digit,
// so "123abc" gives 123.
TEST_P(ProfileInt, ReadsLeadingDigits) {
  TempFolder folder;
  const IntCase& c = GetParam();
  // A null value leaves the key line out, whereas an empty one still writes "Date start=" with
  // nothing after it. Both are expected to end in the default.
  folder.Write("export1c.ini", c.value ? std::string("[General]\nDate start=") + c.value + "\n" : "[General]\n");
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("General", "Date start", -1, folder.Path("export1c.ini").c_str())),
            c.expected)
      << (c.value ? c.value : "(missing)");
}

// The results wrap at 32 bits: 4294967295 is 2^32 - 1 and comes back as -1, and 2147483648 is 2^31
// and comes back as INT32_MIN. The cast to int in the test makes the unsigned result comparable
// with these.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileInt,
                         ::testing::Values(IntCase{"1704067200", 1704067200}, IntCase{"-1", -1},
                                           IntCase{"+7", 7}, IntCase{"123abc", 123}, IntCase{"abc", 0},
                                           IntCase{"-", 0}, IntCase{"  42  ", 42}, IntCase{"", -1},
                                           IntCase{nullptr, -1},
                                           // Kept modulo 2^32, as a 32-bit value.
                                           IntCase{"4294967295", -1}, IntCase{"2147483648", INT32_MIN}));

// Writes, each followed by the whole file it leaves, byte for byte, and by
// what a read of the key then gives.
struct WriteStep {
  const char* section;
  const char* key;    // null: the whole section goes
  const char* value;  // null: the key goes
  // Compared with the complete file, line ends included, so a change to an unrelated line fails
  // the step as well.
  const char* after;
};

struct WriteCase {
  const char* name;
  const char* before;  // null: no file yet
  // The steps run in order on the same file, so the text expected after one step is the starting
  // text of the next.
  std::vector<WriteStep> steps;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrites, LeaveTheFileAsWritten) {
  const WriteCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.Path("export1c.ini");
  // With no starting text the file is not created here, which leaves it to the first write to
  // create it.
  if (c.before) folder.Write("export1c.ini", c.before);
  for (const WriteStep& step : c.steps) {
    EXPECT_TRUE(WritePrivateProfileStringA(step.section, step.key, step.value, path.c_str()));
    EXPECT_EQ(folder.Read("export1c.ini"), step.after);
    // A step that removes a whole section names no key, so there is no single value to read back.
    if (!step.key) continue;
    char read[256];
    GetPrivateProfileStringA(step.section, step.key, "(none)", read, sizeof read, path.c_str());
    // A removed key must give the default "(none)". That text differs from an empty string, so a
    // key left behind with an empty value would be noticed.
    EXPECT_STREQ(read, step.value ? step.value : "(none)");
  }
}

// New lines take the line end the file already uses: "\n" files gain "\n", and a newly created
// file gets CR LF. A replaced line is rewritten with the key as the caller spelled it and without
// spaces around the equals sign, so "Date start = 5" becomes "date START=1704067200", while the
// same key under [Z] stays. An added key goes before the blank line that ends its section, and a
// last line without a line end is given one before a new section follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrites,
    ::testing::Values(
        WriteCase{"ReplacesValueAndKeepsEveryOtherLine",
                  "; mine\r\n[General]\r\nDate start = 5\r\nOther=x\r\n[Z]\r\nDate start=9\r\n",
                  {{"General", "date START", "1704067200",
                    "; mine\r\n[General]\r\ndate START=1704067200\r\nOther=x\r\n[Z]\r\nDate start=9\r\n"}}},
        WriteCase{"AddsKeyAfterTheSectionsLastKey",
                  "[General]\nDate start=1\n\n[Z]\nk=v",
                  {{"General", "Date stop", "2", "[General]\nDate start=1\nDate stop=2\n\n[Z]\nk=v"}}},
        WriteCase{"AddsSectionToAFileWithoutALastLineEnd",
                  "[Z]\nk=v",
                  {{"General", "Date stop", "2", "[Z]\nk=v\n[General]\nDate stop=2\n"}}},
        WriteCase{"CreatesFileWithCrLfLines",
                  nullptr,
                  {{"General", "Date start", "-5", "[General]\r\nDate start=-5\r\n"},
                   {"General", "Date stop", "7", "[General]\r\nDate start=-5\r\nDate stop=7\r\n"}}},
        WriteCase{"NullValueRemovesKeyNullKeyRemovesSection",
                  "[A]\nx=1\ny=2\n[B]\nz=3\n",
                  {{"A", "x", nullptr, "[A]\ny=2\n[B]\nz=3\n"}, {"a", nullptr, nullptr, "[B]\nz=3\n"}}}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(ProfileWrite, FolderThatIsAFileFailsAndCreatesNothing) {
  // A path under a regular file cannot be written, even by root.
  TempFolder folder;
  folder.Write("plain", "not a folder");
  // Clearing the error first means that the code checked below was set by this call and is not
  // left from an earlier one.
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("General", "Date start", "1", folder.Path("plain/export1c.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(folder.Read("plain"), "not a folder");
}

TEST(ProfileWrite, FailedWriteLeavesTheOldFileIntact) {
  // A file-size limit makes the new file's write fail (for root too).
  TempFolder folder;
  // The padding brings the file to 235 bytes, and the replacement is just as long, since "1"
  // becomes "2". Both are well over the 64-byte limit set below, so the new contents cannot be
  // written in full.
  std::string old = "[General]\r\nDate start=1\r\nPadding=" + std::string(200, 'p') + "\r\n";
  folder.Write("export1c.ini", old);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding the limit raises SIGXFSZ, whose default action ends the process. With the signal
  // ignored, the write fails with an error that the writer can report.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft limit again without special rights.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  BOOL ok = WritePrivateProfileStringA("General", "Date start", "2", folder.Path("export1c.ini").c_str());
  // The limit is lifted before the signal handling is restored and before the checks run, so that
  // neither this process's later file output nor the reading of the result meets the small limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(folder.Read("export1c.ini"), old);
  // No half-written file is left beside it.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"export1c.ini"});
}

// Symptom: the writer read the umask by setting it to 0 and back, a moment
// in which another thread's new files got every permission.
TEST(ProfileWrite, NewFileGetsWhatTheUmaskLeavesWithoutTouchingIt) {
  TempFolder folder;
  std::string path = folder.Path("export1c.ini");
  long watched = UmaskCalls();
  // This call is counted too, and the next check uses that to prove the counter works. Without it,
  // a count of 0 at the end could simply mean that nothing was being counted.
  mode_t previous = umask(027);
  ASSERT_EQ(watched + 1, UmaskCalls()) << "umask is not watched in this program";
  long before = UmaskCalls();
  BOOL created = WritePrivateProfileStringA("General", "Date start", "1", path.c_str());
  BOOL replaced = WritePrivateProfileStringA("General", "Date stop", "2", path.c_str());
  // Taken before the umask is put back, since that call would be counted as well. The two writes
  // between the readings, one creating the file and one replacing it, must add nothing.
  long calls = UmaskCalls() - before;
  umask(previous);
  EXPECT_TRUE(created);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(calls, 0);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // A new file starts from 0666, and the umask 027 removes group write and all rights of others:
  // 0666 & ~027 = 0640. The second write must keep that mode.
  EXPECT_EQ(st.st_mode & 0777, static_cast<mode_t>(0640));
}

TEST(ProfileWrite, ReplacementKeepsTheOldFilesMode) {
  TempFolder folder;
  folder.Write("export1c.ini", "[General]\r\nDate start=1\r\n");
  std::string path = folder.Path("export1c.ini");
  // chmod is not subject to the umask, so the mode is exactly 0604. The common umasks 022 and 027
  // would give a new file 0644 or 0640, so a replacement that took its mode from the umask would
  // show.
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  EXPECT_TRUE(WritePrivateProfileStringA("General", "Date start", "2", path.c_str()));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, static_cast<mode_t>(0604));
}

TEST(ProfileWrite, MissingFolderFailsWithPathNotFound) {
  TempFolder folder;
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("General", "Date start", "1", folder.Path("gone/export1c.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The writer may create the file but not the folder above it.
  EXPECT_FALSE(folder.Exists("gone"));
}

// Symptom: a read that failed part-way was taken for the end of the file,
// and the write put back a file holding only what was read.
TEST(ProfileWrite, FailedReadOfTheOldFileLeavesItAsItWas) {
  const struct {
    const char* name;
    const char* target;  // what export1c.ini links to; empty: the test folder
    DWORD error;         // 0: whatever the system gives
  } cases[] = {
      {"a folder, read gives EISDIR", "", ERROR_ACCESS_DENIED},
      {"process memory at 0, read gives EIO", "/proc/self/mem", 0},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    // The folder's path is known only once this round's TempFolder exists, so the table cannot
    // hold it and the target is settled here.
    std::string target = *c.target ? c.target : folder.path();
    std::string path = folder.Path("export1c.ini");
    // Through the link, an ordinary file name leads to something that exists but cannot be read,
    // which is a different case from a missing file.
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << c.name;
    char buffer[16];
    // The reader treats the failed read like a missing key and gives the default; 4 is the length
    // of "none".
    EXPECT_EQ(GetPrivateProfileStringA("General", "Date start", "none", buffer, sizeof buffer, path.c_str()), 4u)
        << c.name;
    // Reset for each case, because the second one checks merely that some error was set.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(WritePrivateProfileStringA("General", "Date start", "1", path.c_str())) << c.name;
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    } else {
      EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << c.name;
    }
    // The link is still the link, and nothing was left beside it.
    char link[4096];
    ssize_t n = readlink(path.c_str(), link, sizeof link);
    // readlink does not add a terminating null, so the string is built from the returned length. A
    // failure gives an empty string, which does not match the target; this also catches a link
    // that was replaced by a regular file.
    EXPECT_EQ(std::string(link, n > 0 ? static_cast<size_t>(n) : 0), target) << c.name;
    EXPECT_EQ(folder.Entries().size(), 1u) << c.name;
  }
}

}  // namespace

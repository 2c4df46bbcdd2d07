/*
 * Checks the conversions between bytes and UTF-16 against fixed pairs, then the sizes and error
 * codes of the calls themselves and the switch of the character locale. ToWide and ToUtf8 make the
 * usual two calls, one for the size and one for the text, and the conversion cases compare what
 * they return.
 */
#include "platform/win32/codepage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>

#include "platform/win32/lasterror.h"

namespace {
std::u16string ToWide(UINT codePage, const std::string& bytes) {
  int n = MultiByteToWideChar(codePage, 0, bytes.c_str(), -1, nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  // EXPECT and not ASSERT, which works only in functions that return void.
  EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.c_str(), -1, &out[0], n), n);
  out.pop_back();  // the terminator, counted with length -1
  return out;
}

std::string ToUtf8(const std::u16string& wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &out[0], n, nullptr, nullptr), n);
  out.pop_back();
  return out;
}
}  // namespace

TEST(CodePage, AnsiDecodesUtf8OrWholeStringAsWindows1251) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"ascii", "Hello", u"Hello"},
      {"utf-8 Cyrillic", "Молоко", u"Молоко"},
      {"utf-8 four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      // "Молоко" in Windows-1251: not valid UTF-8, so all of it is 1251.
      {"windows-1251", "\xCC\xEE\xEB\xEE\xEA\xEE", u"Молоко"},
      {"1251 with ascii", "\xB9 12, \xA8\xEB\xEA\xE0", u"№ 12, Ёлка"},
      // One invalid byte makes the whole text 1251, valid pairs included.
      {"mixed", "\xD0\x9C\xFF", u"Рњя"},
      {"overlong slash", "\xC0\xAF", u"АЇ"},
      {"encoded surrogate", "\xED\xA0\x80", u"н\u00A0Ђ"},
  };
  // In the mixed case D0 9C alone would be "М" in UTF-8, but FF is never valid there, so the three
  // bytes are read as Р, њ and я.
  for (const Case& c : cases) EXPECT_EQ(ToWide(CP_ACP, c.bytes), c.wide) << c.name;
}

TEST(CodePage, Utf8CodePageReplacesInvalidBytes) {
  // The literal is split because a "b" right after \xFF would be read as one more hex digit.
  EXPECT_EQ(ToWide(CP_UTF8, "a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(ToWide(CP_UTF8, "Ёж"), u"Ёж");
}

TEST(CodePage, WideToUtf8RoundTripsAndReplacesLoneSurrogates) {
  EXPECT_EQ(ToUtf8(u"Сумма оплаты №1"), "Сумма оплаты №1");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  std::u16string lone = u"a";
  lone += static_cast<char16_t>(0xD800);
  lone += u"b";
  EXPECT_EQ(ToUtf8(lone), "a\xEF\xBF\xBD" "b");
}

TEST(CodePage, SizesFollowWin32) {
  // Length -1 counts the terminator; an explicit length does not add one.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Ёж", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Ёж", 4, nullptr, 0), 2);
  // Two letters of two bytes each and the terminator: 2 * 2 + 1 = 5.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Ёж", -1, nullptr, 0, nullptr, nullptr), 5);
  char16_t small[2];
  SetLastError(0);
  // "abc" needs four units with its terminator, and small holds two.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, TheCharacterLocaleBecomesUtf8AndTheNumericOneStays) {
  // The locale belongs to the whole process: the test starts from "C" so that there is something
  // to change, and goes back to it at the end.
  std::setlocale(LC_ALL, "C");
  ASSERT_STRNE(nl_langinfo(CODESET), "UTF-8");
  EXPECT_TRUE(UseAnsiCodePageForCharacterLocale());
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_TRUE(UseAnsiCodePageForCharacterLocale());  // already UTF-8: kept
  std::setlocale(LC_ALL, "C");
}

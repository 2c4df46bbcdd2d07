/*
 * Pins down how CString and CStringArray behave at their edges: growth, empty and null text,
 * positions past the end and indexes outside the array. Each test builds its own values and shares
 * none with the others, so their order does not matter.
 */
#include "platform/win32/cstring.h"

#include <gtest/gtest.h>

#include "platform/win32/collections.h"

TEST(CString, FormatGrowsPastItsSmallBuffer) {
  CString s;
  s.Format("%s-%d", std::string(1000, 'x').c_str(), 42);
  EXPECT_EQ(s.GetLength(), 1003);
  EXPECT_EQ(s.Right(3), "-42");
  // 2.25 is exact in binary, so the tie goes to the even digit, 2.2, which is padded with zeros to
  // five characters.
  s.AppendFormat("/%05.1f", 2.25);
  EXPECT_EQ(s.Right(6), "/002.2");
}

TEST(CString, ReplaceCountsAndHandlesGrowth) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
    int count;
  } cases[] = {
      {"a\"b\"", "\"", "\"\"", "a\"\"b\"\"", 2},
      {"line\r\nnext", "\r", "\\r", "line\\r\nnext", 1},
      {"aaa", "aa", "b", "ba", 1},
      {"none", "x", "y", "none", 0},
      {"", "x", "y", "", 0},
      {"abc", "", "y", "abc", 0},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    // The search goes from left to right and on past what was put in: in "aaa" the first two
    // letters become "b" and one "a" is left, and a quote that became two is not doubled again.
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_EQ(s, c.expected) << c.text;
  }
}

TEST(CString, CompareWithAndWithoutCase) {
  EXPECT_EQ(CString("QUANTITY").CompareNoCase("quantity"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
  EXPECT_NE(CString("QUANTITY").Compare("quantity"), 0);
  // Non-ASCII bytes compare as bytes, case is only folded for A-Z.
  EXPECT_NE(CString("Б").CompareNoCase("б"), 0);
  EXPECT_TRUE(CString("x") == "x");
  EXPECT_TRUE("y" != CString("x"));
}

TEST(CString, TrimMidLeftLower) {
  CString s(" \t value \r\n");
  EXPECT_EQ(s.Trim(), "value");
  CString blank("   ");
  EXPECT_TRUE(blank.Trim().IsEmpty());
  CString word("abcdef");
  EXPECT_EQ(word.Mid(2), "cdef");
  EXPECT_EQ(word.Mid(2, 2), "cd");
  // A start past the end gives empty text, and a count that is too large is cut: from 4 only "ef"
  // remains.
  EXPECT_EQ(word.Mid(10), "");
  EXPECT_EQ(word.Mid(4, 10), "ef");
  EXPECT_EQ(word.Left(3), "abc");
  EXPECT_EQ(word.Left(30), "abcdef");
  EXPECT_EQ(word.Right(2), "ef");
  CString mixed("Double Precision");
  EXPECT_EQ(mixed.MakeLower(), "double precision");
  EXPECT_EQ(CString("x") + "y" + CString("z") + '!', "xyz!");
  EXPECT_EQ(CString("a;b").Find(';'), 1);
  EXPECT_EQ(CString("a/b/c").ReverseFind('/'), 3);
}

TEST(CString, NullTextIsEmpty) {
  CString s(static_cast<const char*>(nullptr));
  EXPECT_TRUE(s.IsEmpty());
  s = static_cast<const char*>(nullptr);
  // EXPECT_STREQ tells a null pointer from empty text, so the conversion has to yield a real
  // pointer.
  EXPECT_STREQ(s, "");
}

TEST(CArray, AddsInOrderAndRemovesAll) {
  CStringArray names;
  names.Add("one");
  names.Add(CString("two"));
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(names[1], "two");
  names.RemoveAll();
  EXPECT_EQ(names.GetSize(), 0);
  EXPECT_THROW(names.GetAt(0), std::out_of_range);
}

TEST(CArray, RemoveAtTakesOutTheItemsOrThrowsForAnIndexOutside) {
  CStringArray names;
  for (const char* name : {"a", "b", "c", "d"}) names.Add(name);
  names.RemoveAt(1, 2);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(names[1], "d");
  EXPECT_THROW(names.RemoveAt(2), std::out_of_range);
  // Index 1 is inside, but 1 + 2 = 3 passes the size of 2, so the call throws and "d" stays too.
  EXPECT_THROW(names.RemoveAt(1, 2), std::out_of_range);
  EXPECT_THROW(names.RemoveAt(-1), std::out_of_range);
  EXPECT_EQ(names.GetSize(), 2);
}

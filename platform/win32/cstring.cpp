/*
 * Edits, searches, compares and formats the bytes of m_str, the one std::string behind a CString.
 * Format and AppendFormat build their text through FormatV, Left and the one-argument Mid end in
 * the two-argument Mid, and the trims without arguments pass on kWhitespace. Positions and lengths
 * count bytes, so Mid, Left or Right can cut a letter of several UTF-8 bytes in two. After
 * GetBuffer has widened the string, it keeps that length until ReleaseBuffer sets the real one.
 */
#include "platform/win32/cstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
const char kWhitespace[] = " \t\r\n\v\f";

// Plain ranges, not the locale's tolower: bytes from 0x80 up pass unchanged, so UTF-8 sequences
// stay whole.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

int CString::Compare(const char* text) const {
  int r = std::strcmp(m_str.c_str(), text ? text : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* text) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
  // Bytes compare unsigned, as in strcmp. Folding to lower case affects the order too: "A" against
  // "_" is 97 against 95 and gives 1, where Compare sees 65 and gives -1.
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
    unsigned char cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

void CString::FormatV(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf uses up the list it is given, so it gets the copy and `args` stays good
  // for the second pass.
  va_copy(copy, args);
  char small[256];
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) {
    m_str.clear();
    return;
  }
  // `needed` leaves out the terminator: 255 bytes still fit in `small`, 256 take the second pass
  // with 257 bytes of room.
  if (static_cast<size_t>(needed) < sizeof small) {
    m_str.assign(small, static_cast<size_t>(needed));
    return;
  }
  std::vector<char> big(static_cast<size_t>(needed) + 1);
  std::vsnprintf(big.data(), big.size(), format, args);
  m_str.assign(big.data(), static_cast<size_t>(needed));
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  CString tail;
  va_list args;
  va_start(args, format);
  // Built apart from m_str, so an argument may point into this string's own text.
  tail.FormatV(format, args);
  va_end(args);
  m_str += tail.m_str;
}

int CString::Replace(const char* oldText, const char* newText) {
  if (!oldText || !*oldText) return 0;
  const std::string from(oldText), to(newText ? newText : "");
  std::string out;
  int count = 0;
  size_t pos = 0;
  for (;;) {
    size_t hit = m_str.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(m_str, pos, hit - pos);
    out += to;
    // The search goes on behind the hit and does not look into text just put in: "aaa" with "aa"
    // replaced by "a" gives "aa", count 1.
    pos = hit + from.size();
    ++count;
  }
  if (count) {
    out.append(m_str, pos, std::string::npos);
    m_str.swap(out);
  }
  return count;
}

int CString::Replace(char oldCh, char newCh) {
  int count = 0;
  for (char& c : m_str) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

int CString::Remove(char ch) {
  size_t before = m_str.size();
  m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
  return static_cast<int>(before - m_str.size());
}

int CString::Find(const char* sub, int start) const {
  if (start < 0 || static_cast<size_t>(start) > m_str.size() || !sub) return -1;
  size_t hit = m_str.find(sub, static_cast<size_t>(start));
  return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

int CString::Find(char ch, int start) const {
  if (start < 0 || static_cast<size_t>(start) >= m_str.size()) return -1;
  size_t hit = m_str.find(ch, static_cast<size_t>(start));
  return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

int CString::ReverseFind(char ch) const {
  size_t hit = m_str.rfind(ch);
  return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // A negative start becomes 0 without shortening the count: Mid(-2, 3) of "abcdef" is "abc". A
  // count past the end is cut by substr.
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= GetLength()) return CString();
  return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  if (count >= GetLength()) return *this;
  return CString(m_str.substr(m_str.size() - static_cast<size_t>(count)));
}

CString& CString::Trim() { return Trim(kWhitespace); }
CString& CString::TrimLeft() { return TrimLeft(kWhitespace); }
CString& CString::TrimRight() { return TrimRight(kWhitespace); }

CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft(const char* chars) {
  size_t first = m_str.find_first_not_of(chars);
  if (first == std::string::npos) m_str.clear();
  else m_str.erase(0, first);
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  size_t last = m_str.find_last_not_of(chars);
  if (last == std::string::npos) m_str.clear();
  else m_str.erase(last + 1);
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : m_str) c = AsciiLower(c);
  return *this;
}

CString& CString::MakeUpper() {
  for (char& c : m_str) c = AsciiUpper(c);
  return *this;
}

char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_str.resize(static_cast<size_t>(minLength));
  return &m_str[0];
}

void CString::ReleaseBuffer(int newLength) {
  // GetBuffer(10) on "abc" fills up with zero bytes, so after "hello" is written there the first
  // zero is at 5, the new length.
  if (newLength < 0) newLength = static_cast<int>(std::strlen(m_str.c_str()));
  m_str.resize(static_cast<size_t>(newLength));
}

// CString: the framework's 8-bit string, holding bytes in the ANSI code page
// (UTF-8 on this platform). Only the operations the system uses are here.
// Unlike the original, a CString cannot be passed straight to a printf-style
// "%s": pass (LPCSTR)s or s.GetString().
#pragma once

#include <cstdarg>
#include <string>

#include "platform/win32/types.h"

class CString {
 public:
  CString() = default;
  CString(const char* text) : m_str(text ? text : "") {}  // NOLINT: implicit as in MFC
  CString(const char* text, int length) : m_str(text ? std::string(text, static_cast<size_t>(length)) : std::string()) {}
  CString(char ch, int repeat = 1) : m_str(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}
  explicit CString(const std::string& text) : m_str(text) {}

  int GetLength() const { return static_cast<int>(m_str.size()); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  const char* GetString() const { return m_str.c_str(); }
  operator const char*() const { return m_str.c_str(); }  // NOLINT: LPCSTR conversion as in MFC
  const std::string& str() const { return m_str; }

  char GetAt(int index) const { return m_str.at(static_cast<size_t>(index)); }
  void SetAt(int index, char ch) { m_str.at(static_cast<size_t>(index)) = ch; }
  char operator[](int index) const { return GetAt(index); }

  CString& operator=(const char* text) { m_str = text ? text : ""; return *this; }
  CString& operator=(char ch) { m_str.assign(1, ch); return *this; }
  CString& operator+=(const CString& other) { m_str += other.m_str; return *this; }
  CString& operator+=(const char* text) { if (text) m_str += text; return *this; }
  CString& operator+=(char ch) { m_str += ch; return *this; }
  void Append(const char* text, int length) { m_str.append(text, static_cast<size_t>(length)); }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
  friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
  friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
  friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
  friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

  // Byte-wise comparison: <0, 0 or >0.
  int Compare(const char* text) const;
  // Comparison ignoring the case of ASCII letters (8-bit text, as the
  // framework's comparison in the C locale).
  int CompareNoCase(const char* text) const;

  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
  friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Replaces every occurrence; returns how many were replaced.
  int Replace(const char* oldText, const char* newText);
  int Replace(char oldCh, char newCh);
  int Remove(char ch);

  int Find(const char* sub, int start = 0) const;
  int Find(char ch, int start = 0) const;
  int ReverseFind(char ch) const;

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;

  // Whitespace is blank, tab, CR, LF, VT, FF.
  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim(const char* chars);
  CString& TrimLeft(const char* chars);
  CString& TrimRight(const char* chars);

  CString& MakeLower();
  CString& MakeUpper();

  // Raw buffer access as in MFC: GetBuffer gives room for at least minLength
  // bytes plus a terminator; ReleaseBuffer(-1) takes the length up to the
  // first zero byte.
  char* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::string m_str;
};

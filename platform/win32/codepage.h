// Code-page conversions between 8-bit text and UTF-16.
//
// CP_ACP, the ANSI code page, is UTF-8 here, with one rule for legacy data:
// a string that is not valid UTF-8 as a whole is decoded as Windows-1251,
// the code page that shop databases written on Windows hold. CP_UTF8 decodes
// strict UTF-8, putting U+FFFD in place of each invalid sequence.
// Converting to either code page produces UTF-8; an unpaired surrogate
// becomes U+FFFD.
//
// Lengths follow Win32: a length of -1 means "zero-terminated, terminator
// included in the count"; an output size of 0 asks for the size needed.
// A buffer that is too small gives 0 with ERROR_INSUFFICIENT_BUFFER.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/types.h"

#define CP_ACP 0
#define CP_UTF8 65001

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteStr, int multiByteLength,
                        LPWSTR wideCharStr, int wideCharLength);

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideCharStr, int wideCharLength,
                        LPSTR multiByteStr, int multiByteLength, LPCSTR defaultChar,
                        BOOL* usedDefaultChar);

// A path's own bytes across a conversion: a file name is bytes here, and
// two byte strings give one text through CP_ACP (its UTF-8 and, when it is
// not UTF-8, its Windows-1251), so the text alone cannot say which one was
// given. Whoever turns a path into a text for a call that will turn it back
// (a BSTR for the spreadsheet server's SaveAs) notes the bytes first, on the
// same thread; the one that turns it back asks for them: TRUE with `bytes`
// when the path noted last on this thread gives exactly that text.
void NotePathBytes(LPCSTR path);
BOOL NotedPathBytes(const char16_t* text, size_t length, std::string* bytes);

// Makes the C library's character locale (LC_CTYPE) UTF-8, as the ANSI code
// page is, keeping a UTF-8 locale already in force. Libraries that convert
// texts through the C library (the Firebird client reads database file names
// this way) otherwise refuse every non-ASCII byte in the "C" locale. Program
// entry calls it; the numeric locale is left alone. TRUE when LC_CTYPE is
// UTF-8 afterwards.
BOOL UseAnsiCodePageForCharacterLocale();

// The one UTF-8 encoder of the platform: writes the bytes of a code point
// (below 0x110000, no surrogate) at `out`, which has room for 4; returns
// how many it wrote. WideCharToMultiByte and the cell texts' own conversion
// both use it.
inline size_t PutUtf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

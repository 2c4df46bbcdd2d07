/*
 * Converts text to UTF-8, with UTF-16 as the middle step for ANSI input.
 */
#include "support/utf8.h"

#include <cstring>

#include "platform/win32/codepage.h"

char* WideToUtf8(const WCHAR* text, int* size) {
  if (!text) return nullptr;
  // Length -1 counts the terminating zero too: "abc" needs 4 bytes.
  int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // A failed conversion gives an empty string of size 1, not null.
  char* result = new char[needed > 0 ? needed : 1]();
  if (needed > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, result, needed, nullptr, nullptr);
  if (size) *size = needed > 0 ? needed : 1;
  return result;
}

char* AnsiToUtf8(const char* text, int* size) {
  if (!text) return nullptr;
  int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  WCHAR* wide = new WCHAR[needed > 0 ? needed : 1]();
  if (needed > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, wide, needed);
  char* result = WideToUtf8(wide, size);
  delete[] wide;
  return result;
}

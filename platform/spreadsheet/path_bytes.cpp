#include "platform/spreadsheet/path_bytes.h"

#include "platform/spreadsheet/utf8_text.h"
#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

namespace spreadsheet {

namespace {

// The folder of the path stands.
bool FolderExists(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return FolderExistsAt(folder.c_str()) != FALSE;
}

// The text's Windows-1251 bytes, found through the ANSI conversion itself
// (a single byte above 0x7F is never UTF-8, so it decodes as
// Windows-1251); false when a character has none or when CP_ACP would not
// give the text back from them.
bool LegacyBytes(const char16_t* text, size_t length, std::string* bytes) {
  char16_t decoded[128];
  for (int b = 0x80; b <= 0xFF; ++b) {
    char c = static_cast<char>(b);
    if (MultiByteToWideChar(CP_ACP, 0, &c, 1, &decoded[b - 0x80], 1) != 1) return false;
  }
  bytes->clear();
  bool high = false;
  for (size_t i = 0; i < length; ++i) {
    char16_t unit = text[i];
    if (unit < 0x80) {
      *bytes += static_cast<char>(unit);
      continue;
    }
    int b = 0;
    while (b < 128 && decoded[b] != unit) ++b;
    if (b == 128) return false;
    *bytes += static_cast<char>(0x80 + b);
    high = true;
  }
  if (!high) return false;
  std::u16string back(length, u'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, bytes->data(), static_cast<int>(bytes->size()), &back[0],
                              static_cast<int>(length));
  return n == static_cast<int>(length) && back.compare(0, length, text, length) == 0;
}

}  // namespace

std::string PathBytes(const char16_t* path, size_t length) {
  // The caller's own bytes, when it noted them.
  std::string noted;
  if (NotedPathBytes(path, length, &noted)) return noted;
  std::string utf8 = Utf8FromUtf16(path, length);
  if (FolderExists(utf8)) return utf8;
  std::string legacy;
  if (LegacyBytes(path, length, &legacy) && FolderExists(legacy)) return legacy;
  return utf8;
}

}  // namespace spreadsheet

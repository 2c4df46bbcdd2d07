#include "platform/spreadsheet/utf8_text.h"

#include <cstdint>

#include "platform/win32/codepage.h"

namespace spreadsheet {

namespace {

inline bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The file format's one spelling of a UTF-16 unit, _xHHHH_: 7 bytes at `p`.
const size_t kEscapeBytes = 7;
void PutEscape(char* p, uint32_t unit) {
  static const char kHex[] = "0123456789ABCDEF";
  p[0] = '_';
  p[1] = 'x';
  p[2] = kHex[(unit >> 12) & 15];
  p[3] = kHex[(unit >> 8) & 15];
  p[4] = kHex[(unit >> 4) & 15];
  p[5] = kHex[unit & 15];
  p[6] = '_';
}

}  // namespace

std::string Utf8FromUtf16(const char16_t* text, size_t length) {
  if (length == 0) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &utf8[0], size, nullptr, nullptr);
  return utf8;
}

// Its own encoder rather than WideCharToMultiByte: it runs for every cell,
// into a reused buffer, and escapes as it goes. The bytes are made in a
// buffer on the stack and appended in pieces, so no unit costs a call.
void CellTextUtf8(const char16_t* s, size_t n, std::string* result) {
  std::string& out = *result;
  out.clear();
  const size_t kPiece = 512;
  const size_t kMaxUnitBytes = kEscapeBytes;  // a pair of surrogates makes 4 of two units
  char piece[kPiece];
  size_t used = 0;
  auto escape = [&](uint32_t unit) {
    PutEscape(piece + used, unit);
    used += kEscapeBytes;
  };
  for (size_t i = 0; i < n; ++i) {
    if (used > kPiece - kMaxUnitBytes) {
      out.append(piece, used);
      used = 0;
    }
    uint32_t c = s[i];
    if (c < 0x80) {
      if (c == 0) {
        escape(0);
      } else if (c == '_' && i + 6 < n && s[i + 1] == u'x' && IsHexDigit(s[i + 2]) &&
                 IsHexDigit(s[i + 3]) && IsHexDigit(s[i + 4]) && IsHexDigit(s[i + 5]) &&
                 s[i + 6] == u'_') {
        escape('_');
      } else {
        piece[used++] = static_cast<char>(c);
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
        ++i;
        used += PutUtf8(piece + used, cp);
      } else {
        escape(c);
      }
    } else if (c == 0xFFFE || c == 0xFFFF) {
      escape(c);
    } else {
      used += PutUtf8(piece + used, c);
    }
  }
  out.append(piece, used);
}

void AppendXmlText(const char* s, size_t n, std::string* out) {
  size_t plain = 0;  // start of the bytes not appended yet
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '&' && c != '<' && c != '>') continue;
    if (c == '\t' || c == '\n') continue;
    out->append(s + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '&': out->append("&amp;", 5); break;
      case '<': out->append("&lt;", 4); break;
      case '>': out->append("&gt;", 4); break;
      default: {
        char escaped[kEscapeBytes];
        PutEscape(escaped, c);
        out->append(escaped, kEscapeBytes);
      }
    }
  }
  out->append(s + plain, n - plain);
}

bool HasOuterSpace(const char* s, size_t n) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  return n > 0 && (space(s[0]) || space(s[n - 1]));
}

}  // namespace spreadsheet

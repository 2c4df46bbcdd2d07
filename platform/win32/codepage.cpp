/*
 * Converts between 8-bit text and UTF-16 under the Win32 calling rules. Both public conversions
 * check their arguments, work out the length and hand the text to DecodeInto or EncodeUtf8;
 * CopyOut then applies the rules for size queries and short buffers, except where decoding can go
 * straight to the caller's buffer. A second part remembers one path per thread and recognises its
 * text by decoding the bytes again with the same decoder.
 */
#include "platform/win32/codepage.h"

#include <clocale>
#include <cstring>
#include <string>

#include "platform/win32/lasterror.h"

namespace {

// Windows-1251, bytes 0x80 to 0xFF. 0x98 is unassigned; like Windows we map
// it to U+0098 so that no byte is lost.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is
// not a valid sequence (overlong forms, surrogates and values above
// U+10FFFF are invalid).
size_t DecodeUtf8(const unsigned char* s, size_t n, size_t i, char32_t* out) {
  unsigned char c = s[i];
  if (c < 0x80) {
    *out = c;
    return 1;
  }
  size_t len;
  char32_t cp;
  // The lead byte fixes the length. C0 and C1 could only start overlong forms, bytes from F5 up
  // would exceed U+10FFFF, and 80 to BF are continuation bytes, so none of them may lead.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > n) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  // Two-byte forms need no overlong check, since a lead of at least C2 already gives 0x80 or more.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  *out = cp;
  return len;
}

// Decodes n bytes into `out`, which has room for n units (no byte sequence
// gives more units than it has bytes); returns the units written. In the
// ANSI code page a text that is not valid UTF-8 is Windows-1251 as a whole;
// in UTF-8 each invalid byte becomes U+FFFD.
size_t DecodeInto(UINT codePage, const unsigned char* s, size_t n, char16_t* out) {
  size_t units = 0;
  for (size_t i = 0; i < n;) {
    char32_t cp;
    size_t len = DecodeUtf8(s, n, i, &cp);
    if (len == 0) {
      if (codePage == CP_ACP) {
        // One bad sequence anywhere restarts the whole text from its first byte, overwriting the
        // units decoded so far. The result is one unit per byte, hence n.
        for (size_t k = 0; k < n; ++k) out[k] = s[k] < 0x80 ? static_cast<char16_t>(s[k]) : kCp1251High[s[k] - 0x80];
        return n;
      }
      out[units++] = u'\uFFFD';
      // Only one byte is skipped, so the next is tried as a new lead: E2 41 gives U+FFFD and then
      // "A", and a cut-off E2 82 gives two U+FFFD.
      i += 1;
      continue;
    }
    if (cp >= 0x10000) {
      // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D
      // and lower ten bits DE00.
      cp -= 0x10000;
      out[units++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[units++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[units++] = static_cast<char16_t>(cp);
    }
    i += len;
  }
  return units;
}

std::string EncodeUtf8(const char16_t* s, size_t n) {
  std::string out;
  out.reserve(n * 2);
  char bytes[4];
  for (size_t i = 0; i < n; ++i) {
    char32_t cp = s[i];
    // A high surrogate counts as a pair only with a low one right after it inside the text; the
    // extra increment then skips the second half. Any other surrogate is replaced below.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    out.append(bytes, PutUtf8(bytes, cp));
  }
  return out;
}

template <class Out>
int CopyOut(const Out& result, typename Out::value_type* buffer, int size) {
  int needed = static_cast<int>(result.size());
  // A size query returns before the buffer is touched, so the buffer may be null here. A buffer
  // that is too short is left unwritten.
  if (size == 0) return needed;
  if (needed > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < needed; ++i) buffer[i] = result[static_cast<size_t>(i)];
  return needed;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, LPCSTR multiByteStr, int multiByteLength,
                        LPWSTR wideCharStr, int wideCharLength) {
  if ((codePage != CP_ACP && codePage != CP_UTF8) || !multiByteStr || multiByteLength == 0 ||
      multiByteLength < -1 || wideCharLength < 0 || (wideCharLength > 0 && !wideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(multiByteStr);
  bool terminated = multiByteLength == -1;
  size_t n = terminated ? std::char_traits<char>::length(multiByteStr) : static_cast<size_t>(multiByteLength);
  // A buffer that holds a unit per byte takes the text directly.
  if (static_cast<size_t>(wideCharLength) >= n + (terminated ? 1 : 0)) {
    size_t units = DecodeInto(codePage, s, n, wideCharStr);
    if (terminated) wideCharStr[units++] = u'\0';
    return static_cast<int>(units);
  }
  std::u16string result(n, u'\0');
  result.resize(DecodeInto(codePage, s, n, &result[0]));
  if (terminated) result += u'\0';
  return CopyOut(result, wideCharStr, wideCharLength);
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR wideCharStr, int wideCharLength,
                        LPSTR multiByteStr, int multiByteLength, LPCSTR /*defaultChar*/,
                        BOOL* usedDefaultChar) {
  if ((codePage != CP_ACP && codePage != CP_UTF8) || !wideCharStr || wideCharLength == 0 ||
      wideCharLength < -1 || multiByteLength < 0 || (multiByteLength > 0 && !multiByteStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // UTF-8 can encode every code point, so no default character is used; replaced surrogates are
  // not reported here.
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  bool terminated = wideCharLength == -1;
  size_t n = terminated ? std::char_traits<char16_t>::length(wideCharStr) : static_cast<size_t>(wideCharLength);
  std::string result = EncodeUtf8(wideCharStr, n);
  if (terminated) result += '\0';
  return CopyOut(result, multiByteStr, multiByteLength);
}
namespace {
thread_local std::string t_notedPath;
// Kept apart from the string so that a noted empty path differs from none; noting null clears it.
thread_local bool t_pathNoted = false;
}  // namespace

void NotePathBytes(LPCSTR path) {
  t_pathNoted = path != nullptr;
  t_notedPath = path ? path : "";
}

BOOL NotedPathBytes(const char16_t* text, size_t length, std::string* bytes) {
  // A path with fewer bytes than the text has units cannot have produced it.
  if (!t_pathNoted || t_notedPath.size() < length) return FALSE;
  // No byte gives more than one unit.
  std::u16string decoded(t_notedPath.size(), u'\0');
  decoded.resize(DecodeInto(CP_ACP, reinterpret_cast<const unsigned char*>(t_notedPath.data()), t_notedPath.size(),
                            &decoded[0]));
  if (decoded.size() != length || decoded.compare(0, length, text, length) != 0) return FALSE;
  *bytes = t_notedPath;
  // The note is not used up: it answers until the next NotePathBytes on this thread.
  return TRUE;
}

#include "platform/win32/profile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

namespace {

// One line of the file as read, with its own line ending, so that a write
// gives back every line it does not touch byte for byte.
struct Line {
  std::string text;    // without the line ending
  std::string ending;  // "\r\n", "\n" or "" (last line without one)
};

std::string Trim(const std::string& s) {
  size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  std::string bt = Trim(std::string(b, n));
  if (a.size() != bt.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(bt[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The section name of a "[name]" line, or false for any other line.
bool SectionName(const std::string& text, std::string* name) {
  std::string t = Trim(text);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// The key and value of a "key=value" line, or false for any other line.
bool KeyValue(const std::string& text, std::string* key, std::string* value) {
  std::string t = Trim(text);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  *value = Trim(t.substr(eq + 1));
  // A value in a pair of equal quotes is read without them, as Windows does.
  if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') && value->back() == value->front()) {
    *value = value->substr(1, value->size() - 2);
  }
  return true;
}

// How a settings file holds its text, as the Windows profile functions
// tell it: a byte-order mark makes it UTF-16 (little or big end first) or
// UTF-8; without one it is 8-bit text in the ANSI code page (here each
// value UTF-8, else Windows-1251 as a whole).
enum class TextForm { Bytes, Utf8WithMark, Utf16Le, Utf16Be };

TextForm FormOf(const std::string& data) {
  auto starts = [&](const char* mark, size_t n) { return data.size() >= n && data.compare(0, n, mark, n) == 0; };
  if (starts("\xFF\xFE", 2)) return TextForm::Utf16Le;
  if (starts("\xFE\xFF", 2)) return TextForm::Utf16Be;
  if (starts("\xEF\xBB\xBF", 3)) return TextForm::Utf8WithMark;
  return TextForm::Bytes;
}

// The file's text without its mark: UTF-8 for a marked file (an unpaired
// surrogate, or an odd last byte, gives U+FFFD), the bytes themselves for
// an 8-bit one, whose lines a write keeps byte for byte.
std::string TextOf(const std::string& data, TextForm form) {
  if (form == TextForm::Bytes) return data;
  if (form == TextForm::Utf8WithMark) return data.substr(3);
  const bool little = form == TextForm::Utf16Le;
  std::string text;
  auto unit = [&](size_t i) {
    const unsigned char a = static_cast<unsigned char>(data[i]), b = static_cast<unsigned char>(data[i + 1]);
    return static_cast<char32_t>(little ? a | (b << 8) : (a << 8) | b);
  };
  char out[4];
  size_t i = 2;
  for (; i + 1 < data.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < data.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    text.append(out, PutUtf8(out, cp));
  }
  if (i < data.size()) text.append(out, PutUtf8(out, 0xFFFD));
  return text;
}

// The file's bytes for `text` in its own form, with its mark.
std::string BytesOf(const std::string& text, TextForm form) {
  if (form == TextForm::Bytes) return text;
  if (form == TextForm::Utf8WithMark) return "\xEF\xBB\xBF" + text;
  const int n = text.empty() ? 0 : ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  const bool little = form == TextForm::Utf16Le;
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : wide) {
    const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

// A value of an 8-bit file as the ANSI code page reads it: UTF-8 stays,
// anything else is Windows-1251.
std::string AnsiValue(const std::string& value) {
  if (value.empty()) return value;
  const int n = ::MultiByteToWideChar(CP_ACP, 0, value.data(), static_cast<int>(value.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, value.data(), static_cast<int>(value.size()), &wide[0], n);
  const int m = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(m), '\0');
  if (m > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &text[0], m, nullptr, nullptr);
  return text;
}

// Splits the text into lines, each with its own ending: CR LF, LF, or a CR
// alone, as files saved on old Macintosh systems end their lines.
std::vector<Line> SplitLines(const std::string& data) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find_first_of("\r\n", start);
    Line line;
    if (end == std::string::npos) {
      line.text = data.substr(start);
      start = data.size();
    } else {
      line.text = data.substr(start, end - start);
      line.ending = data.compare(end, 2, "\r\n") == 0 ? "\r\n" : data.substr(end, 1);
      start = end + line.ending.size();
    }
    lines.push_back(line);
  }
  return lines;
}

// Finds the value; false when the section or the key is missing.
bool FindValue(const std::vector<Line>& lines, const char* section, const char* key, std::string* value) {
  bool inSection = false;
  bool seenSection = false;
  for (const Line& line : lines) {
    std::string name, k, v;
    if (SectionName(line.text, &name)) {
      if (inSection) return false;  // the first section of that name has ended
      inSection = !seenSection && EqualNoCase(name, section);
      seenSection = seenSection || inSection;
      continue;
    }
    if (inSection && KeyValue(line.text, &k, &v) && EqualNoCase(k, key)) {
      *value = v;
      return true;
    }
  }
  return false;
}

// Length of the longest prefix of text (at most limit bytes) that does not
// end inside a UTF-8 sequence. Only a well-formed sequence across the cut
// moves it back: legacy Windows-1251 bytes are kept up to the limit.
size_t CutAtCharacter(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text.size();
  auto continuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
  // A sequence is at most four bytes: its lead lies at most three before the cut.
  for (size_t back = 1; back <= 3 && back <= limit; ++back) {
    size_t lead = limit - back;
    if (continuation(lead)) continue;
    unsigned char c = static_cast<unsigned char>(text[lead]);
    size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
    if (length <= back) return limit;
    for (size_t i = lead + 1; i < lead + length; ++i) {
      if (i >= text.size() || !continuation(i)) return limit;
    }
    return lead;
  }
  return limit;
}

BOOL Fail(int err) {
  SetLastError(Win32ErrorFromErrno(err));
  return FALSE;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::string value = defaultValue ? defaultValue : "";
  std::string data, found;
  int err = 0;
  if (section && key && fileName && ReadWholeFile(fileName, &data, &err)) {
    const TextForm form = FormOf(data);
    if (FindValue(SplitLines(TextOf(data, form)), section, key, &found))
      value = form == TextForm::Bytes ? AnsiValue(found) : found;
  }
  size_t n = CutAtCharacter(value, size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  char text[64];
  if (GetPrivateProfileStringA(section, key, "", text, sizeof text, fileName) == 0) {
    return static_cast<UINT>(defaultValue);
  }
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  UINT result = 0;
  for (; *p >= '0' && *p <= '9'; ++p) result = result * 10u + static_cast<UINT>(*p - '0');
  return negative ? 0u - result : result;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section || !fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string old;
  int err = 0;
  bool existed = ReadWholeFile(fileName, &old, &err);
  if (!existed && err != ENOENT) return Fail(err);
  // The file keeps its form: a marked file is edited as its text and
  // written back with its mark, an 8-bit one line by line as its bytes.
  const TextForm form = FormOf(old);
  std::vector<Line> lines = SplitLines(TextOf(old, form));

  // The file's own line ending for new lines; CR LF in a new file, as the
  // shop's Windows programs write theirs.
  std::string eol = "\r\n";
  for (const Line& line : lines) {
    if (!line.ending.empty()) {
      eol = line.ending;
      break;
    }
  }

  // Locate the first section of that name: its header and its last key line.
  size_t header = std::string::npos, end = lines.size(), lastKey = std::string::npos, keyLine = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, k, v;
    if (SectionName(lines[i].text, &name)) {
      if (header != std::string::npos) {
        end = i;
        break;
      }
      if (EqualNoCase(name, section)) header = i;
      continue;
    }
    if (header != std::string::npos && KeyValue(lines[i].text, &k, &v)) {
      lastKey = i;
      if (key && keyLine == std::string::npos && EqualNoCase(k, key)) keyLine = i;
    }
  }

  auto newLine = [&](const std::string& text) { return Line{text, eol}; };
  if (!key) {
    if (header != std::string::npos) lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
  } else if (!value) {
    if (keyLine != std::string::npos) lines.erase(lines.begin() + static_cast<long>(keyLine));
  } else {
    std::string text = Trim(key) + "=" + value;
    if (keyLine != std::string::npos) {
      lines[keyLine].text = text;
    } else if (header != std::string::npos) {
      size_t at = (lastKey != std::string::npos ? lastKey : header) + 1;
      if (lines[at - 1].ending.empty()) lines[at - 1].ending = eol;
      lines.insert(lines.begin() + static_cast<long>(at), newLine(text));
    } else {
      if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = eol;
      lines.push_back(newLine("[" + Trim(section) + "]"));
      lines.push_back(newLine(text));
    }
  }

  std::string text;
  for (const Line& line : lines) text += line.text + line.ending;
  const std::string data = BytesOf(text, form);

  // A new file keeps the old one's mode; a first one gets what the umask
  // leaves of 0666, as any new file.
  CFileReplacement file;
  return file.Create(fileName, ExistingFile::Replace) && file.Write(data.data(), data.size()) && file.Commit();
}

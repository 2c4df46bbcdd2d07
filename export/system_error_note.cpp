#include "export/system_error_note.h"

#include <cstdint>
#include <string>

#include "platform/win32/file_io.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/path_text.h"

namespace {

// The Win32 code an HRESULT carries (HRESULT_FROM_WIN32: a failure of
// facility 7); -1 for any other code.
long Win32CodeOf(HRESULT code) {
  const uint32_t bits = static_cast<uint32_t>(code);
  if ((bits & 0xFFFF0000u) != 0x80070000u) return -1;
  return static_cast<long>(bits & 0xFFFFu);
}

// The description as a part of a sentence: first letter small, no full stop.
std::string InSentence(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  unsigned char first = text.size() >= 2 ? static_cast<unsigned char>(text[0]) : 0;
  unsigned char second = first ? static_cast<unsigned char>(text[1]) : 0;
  if (first == 0xD0 && second >= 0x90 && second <= 0x9F) {  // А..П
    text[1] = static_cast<char>(second + 0x20);
  } else if (first == 0xD0 && second >= 0xA0 && second <= 0xAF) {  // Р..Я
    text[0] = static_cast<char>(0xD1);
    text[1] = static_cast<char>(second - 0x20);
  } else if (first == 0xD0 && second == 0x81) {  // Ё
    text[0] = static_cast<char>(0xD1);
    text[1] = static_cast<char>(0x91);
  }
  return text;
}

// The folder of `path`, or the path itself when it has none.
std::string FolderOf(const std::string& path) {
  size_t slash = LastPathSeparator(path);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string PathConcerned(long code, const std::string& path) {
  if (path.empty()) return path;
  std::string folder = FolderOf(path);
  if (code == ERROR_PATH_NOT_FOUND) return folder;
  // A file cannot be made in a folder closed to this user.
  if (code == ERROR_ACCESS_DENIED && !FolderTakesNewFiles(folder.c_str())) return folder;
  return path;
}

}  // namespace

CString WithSystemErrorNote(const CString& message, HRESULT failure, const CString& path) {
  long code = Win32CodeOf(failure);
  if (code < 0) return message;
  // A code the system has no description for gets no note.
  const char* description = SystemErrorText(static_cast<DWORD>(code));
  if (code != ERROR_INVALID_PARAMETER && description == std::string(SystemErrorText(ERROR_INVALID_PARAMETER)))
    return message;
  std::string note = InSentence(description);
  std::string concerned = PathConcerned(code, path.GetString());
  if (!concerned.empty()) note += ": " + concerned;
  return message + " (" + note.c_str() + ")";
}

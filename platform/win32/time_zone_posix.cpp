/*
 * Decides whether TZ can be honoured, trying the cheap answers first, then a zone file, then the
 * POSIX rule syntax.
 */
#include "platform/win32/time_zone.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// A POSIX rule: a zone name of three or more letters, or one in angle
// brackets, followed by its offset from UTC.
bool IsPosixRule(const std::string& value) {
  size_t end = 0;
  if (!value.empty() && value[0] == '<') {
    // For "<+03>" the bracket is found at 4, the least that leaves three characters inside.
    end = value.find('>');
    if (end == std::string::npos || end < 4) return false;
    ++end;
  } else {
    while (end < value.size() && std::isalpha(static_cast<unsigned char>(value[end]))) ++end;
    if (end < 3) return false;
  }
  // In "MSK-3" the letters end at 3, the sign moves end to 4, and a digit must stand there.
  if (end < value.size() && (value[end] == '+' || value[end] == '-')) ++end;
  return end < value.size() && std::isdigit(static_cast<unsigned char>(value[end]));
}

}  // namespace

BOOL IsTimeZoneKnown(CString* zone, CString* file) {
  const char* tz = std::getenv("TZ");
  if (!tz || !*tz) return TRUE;
  std::string value = tz[0] == ':' ? tz + 1 : tz;
  if (value.empty() || value == "UTC" || value == "GMT") return TRUE;
  const char* folder = std::getenv("TZDIR");
  std::string path = value[0] == '/' ? value : std::string(folder && *folder ? folder : "/usr/share/zoneinfo") + "/" + value;
  struct stat found;
  // A folder such as "Europe" exists but is not a regular file, so it does not count.
  if (stat(path.c_str(), &found) == 0 && S_ISREG(found.st_mode)) return TRUE;
  // A leading colon asks for a file, so such a value is not tried as a rule.
  if (tz[0] != ':' && IsPosixRule(value)) return TRUE;
  if (zone) *zone = tz;
  if (file) *file = path.c_str();
  return FALSE;
}

/*
 * Cuts text in a single pass, with a flag that turns separators inside quotes into ordinary
 * characters.
 */
#include "support/split_text.h"

#include <cstring>

void SplitText(const char* text, CStringArray& parts, char separator, char quote) {
  if (!text) return;
  const int length = static_cast<int>(std::strlen(text));
  int start = 0;
  bool inQuotes = false;
  for (int i = 0; i < length; ++i) {
    const char c = text[i];
    bool split = !inQuotes && (separator != '\0' ? c == separator : (c == ',' || c == ';'));
    if (split) {
      parts.Add(CString(text + start, i - start));
      start = i + 1;
    }
    // An unclosed quote keeps the whole rest in one piece.
    if (c == quote) inQuotes = !inQuotes;
  }
  // "a,,b," gives "a", "" and "b".
  if (start < length) parts.Add(CString(text + start, length - start));
}

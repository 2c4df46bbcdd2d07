// The C library's character locale as UTF-8, the ANSI code page here.
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <initializer_list>

#include "platform/win32/codepage.h"

BOOL UseAnsiCodePageForCharacterLocale() {
  auto isUtf8 = [] { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; };
  if (isUtf8()) return TRUE;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) && isUtf8()) return TRUE;
  }
  return FALSE;
}

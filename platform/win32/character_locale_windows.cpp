// On Windows every text crosses to the system as UTF-16 through the W
// functions, and the Firebird client is given UTF-8 names: no C library
// locale decides a conversion, so the one in force stays.
#include "platform/win32/codepage.h"

BOOL UseAnsiCodePageForCharacterLocale() { return TRUE; }

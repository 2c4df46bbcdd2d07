#include "platform/win32/time_zone.h"

// Windows takes the zone from the system's settings; TZ plays no part.
BOOL IsTimeZoneKnown(CString*, CString*) { return TRUE; }

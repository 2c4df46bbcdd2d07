// Whether the time zone that local time is to follow is one this machine
// knows. The C library takes a zone it cannot find (TZ=Europe/Moscow
// without the zone files of tzdata) silently for UTC, so that every
// period's day bounds would be hours off; callers refuse to run instead.
#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// TRUE when TZ is unset or empty (the machine's own zone), names a zone
// file that exists (under $TZDIR, else /usr/share/zoneinfo, or an absolute
// path), is a POSIX rule such as "MSK-3" or "<+03>-3", or is "UTC" or
// "GMT". Otherwise FALSE, with `zone` set to TZ's value and `file` to the
// zone file that was looked for. Windows takes its zone from the system,
// not from TZ: always TRUE there.
BOOL IsTimeZoneKnown(CString* zone, CString* file);

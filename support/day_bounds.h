#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/localtime.h"

// The first and the last moment of the local day that holds t: the
// earliest moment whose local date is that day, and the moment before the
// next day's first. On an ordinary day local 00:00:00 and 23:59:59; on a
// day whose clocks jump at midnight, the moments the clock really shows, so
// that one-day periods side by side hold every moment once. Both throw
// _com_error: E_FAIL when t has no local calendar date (before 1970, past
// year 3000), E_INVALIDARG when the bound lies outside that range.
__time64_t StartOfDay(__time64_t t);
__time64_t EndOfDay(__time64_t t);

// Local date of t as dd.mm.yyyy; throws _com_error(E_INVALIDARG) when t has
// no local calendar date.
CString DateToText(__time64_t t);

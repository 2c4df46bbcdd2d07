#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/localtime.h"

// Local 00:00:00 and 23:59:59 of the day that holds t, daylight saving
// decided by the conversion. Both throw _com_error: E_FAIL when t has no
// local calendar date (before 1970, past year 3000), E_INVALIDARG when the
// day's bound cannot be converted back.
__time64_t StartOfDay(__time64_t t);
__time64_t EndOfDay(__time64_t t);

// Local date of t as dd.mm.yyyy; throws _com_error(E_INVALIDARG) when t has
// no local calendar date.
CString DateToText(__time64_t t);

// The texts that database values become in the report cells. Numbers are
// written as the printf-style conversion writes them in the classic locale
// (a point, no grouping, a leading minus), whatever the process locale is.
#pragma once

#include "platform/win32/cstring.h"

// Two digits after the point: 1234.5 gives "1234.50", -0.001 gives "-0.00".
// The cents are rounded half away from zero on the value's 15-significant-
// digit decimal form, as an accountant and a spreadsheet's ROUND do: 2.675
// (stored as 2.67499999...) gives "2.68", -0.125 gives "-0.13".
CString FormatMoney(double value);
// `decimals` digits after the point (0: no point at all). A count outside
// 0..15 uses the nearest of 0 and 15. The count never rounds the quantity
// to another value: when it would change it by more than 1e-9, the text has
// the fewest decimals that change it by no more than that, at most fifteen
// significant digits (2.5 of a good counted in whole units gives "2.5").
CString FormatQuantity(int decimals, double value);
// The local calendar date of a stored moment (seconds since 1970 UTC) as
// dd.mm.yyyy. Throws _com_error (E_INVALIDARG) for a moment the local-time
// conversion refuses, as DateToText does.
CString FormatDate(int seconds);
// The short name of a taxation-system code; empty for an unknown code.
CString TaxModeName(int code);

#pragma once

#include "platform/win32/cstring.h"

// Decimal text of n ("%d").
CString IntToText(int n);

// The running program's product version as "major.minor.patch"; "0.0.0"
// when the program file carries no version.
CString GetVersionText();

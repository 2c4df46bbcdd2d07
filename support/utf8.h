#pragma once

#include "platform/win32/types.h"

// New UTF-8 copies of 8-bit (ANSI code page) or UTF-16 text, released by the
// caller with delete[]. Null text gives null and leaves `size` untouched;
// otherwise `size`, when given, receives the byte count including the
// terminating zero.
char* AnsiToUtf8(const char* text, int* size = nullptr);
char* WideToUtf8(const WCHAR* text, int* size = nullptr);

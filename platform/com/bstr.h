// BSTR: a length-prefixed UTF-16 text that automation calls carry. The
// pointer addresses the first character; the 32-bit byte length sits just
// before it and a zero character follows the text, which may itself hold
// zeros. A null BSTR reads as the empty text.
#pragma once

#include "platform/com/com_types.h"

typedef OLECHAR* BSTR;

// A copy of a zero-terminated text; null for a null text or no memory.
BSTR SysAllocString(const OLECHAR* text);
// A text of `length` characters, copied from `text` or, when it is null,
// left uninitialised for the caller to fill (the terminator is set).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Makes *bstr a text of `length` characters, copied from `text` or, when it
// is null, left for the caller to fill (the terminator is set); the block
// is resized in place when it can be. `text` must not lie inside *bstr.
// FALSE on no memory (*bstr kept).
BOOL SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length);
void SysFreeString(BSTR bstr);
// Length in characters, without the terminator; 0 for null.
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

#pragma once

#include "platform/win32/collections.h"

// Appends the pieces of `text` between separators outside quotes to `parts`
// (not cleared first). A zero separator splits at both "," and ";". Empty
// pieces between two separators are kept, an empty rest is not; quote
// characters stay in the pieces and nothing is trimmed.
void SplitText(const char* text, CStringArray& parts, char separator, char quote);

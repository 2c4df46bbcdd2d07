// The file-system path that a path given to "SaveAs" names.
//
// Callers convert their 8-bit paths with CP_ACP, which decodes valid UTF-8
// as UTF-8 and anything else whole as Windows-1251, and file names here are
// bytes. So a text reaches the server the same from two byte strings: its
// UTF-8 and, when it is all Windows-1251 characters, its Windows-1251 form.
// A folder named in Windows-1251 by a shop's Windows programs exists only
// under the second.
#pragma once

#include <cstddef>
#include <string>

namespace spreadsheet {

// The bytes the caller noted for this very text (NotePathBytes); else the
// UTF-8 of the path, unless its folder does not exist and the folder of
// the Windows-1251 form does (a form that CP_ACP gives this very text for):
// then that form, the bytes the caller held. When both folders exist the
// UTF-8 one wins, as the ANSI code page is UTF-8.
std::string PathBytes(const char16_t* path, size_t length);

}  // namespace spreadsheet

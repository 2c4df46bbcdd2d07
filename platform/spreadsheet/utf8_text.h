// UTF-16 texts of the automation calls as the UTF-8 that goes into the file
// and to the file system.
#pragma once

#include <cstddef>
#include <string>

namespace spreadsheet {

// Plain conversion (names, paths); an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(const char16_t* text, size_t length);

// A cell's text as the shared-strings part holds it. The file format spells
// a UTF-16 unit as _xHHHH_, so a text that holds such a sequence itself gets
// its "_" spelled _x005F_, and units that XML cannot carry (NUL, unpaired
// surrogates, U+FFFE, U+FFFF) are written as _xHHHH_; AppendXmlText spells
// the other control characters the same way when the part is written.
// `out` is replaced; callers reuse one buffer for every cell.
void CellTextUtf8(const char16_t* text, size_t length, std::string* out);

// Appends a text of CellTextUtf8 as XML element content: "&", "<" and ">"
// as entities, the control characters other than tab and line feed as
// _xHHHH_ (XML 1.0 cannot carry them, and a reader turns a raw carriage
// return into a line feed).
void AppendXmlText(const char* text, size_t length, std::string* out);

// TRUE when the text begins or ends with white space, which an element
// keeps only with xml:space="preserve".
bool HasOuterSpace(const char* text, size_t length);

}  // namespace spreadsheet

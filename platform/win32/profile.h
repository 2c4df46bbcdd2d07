// Private-profile (ini) files: the Windows functions the system reads its
// settings with and writes its period back through.
//
// Sections and keys match without regard to ASCII case; values are trimmed
// of surrounding blanks and tabs, and lose a pair of equal quotes around
// them ("a b" reads as a b). A file is read afresh on every call. Lines
// before the first section, comment lines (";" first) and lines without
// "=" hold no value. The first of several equal sections or keys wins.
//
// A file is read as Windows reads it: with a byte-order mark as UTF-16
// (either byte order) or UTF-8, without one as 8-bit text in the ANSI code
// page (each value UTF-8, else Windows-1251 as a whole); lines end with
// CR LF, LF or a CR alone. Values come back as UTF-8. A write keeps the
// file's form.
#pragma once

#include "platform/win32/types.h"

// Copies the value of `key` in `section`, or `defaultValue` (null: empty)
// when the file, the section or the key is missing, into `buffer`. At most
// size - 1 bytes are copied, never ending inside a UTF-8 character, and a
// terminator follows. Returns the number of bytes copied without it.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName);

// The value of `key` as a decimal integer: an optional sign, then the
// digits up to the first other character (none: 0), kept modulo 2^32.
// `defaultValue` when the key is missing or its value is empty.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// Sets `key` in `section` to `value`, adding the section and key when
// missing; a null value removes the key, a null key the whole section.
// Every other line stays byte for byte. The new contents go to a new file
// beside the old one, which then replaces it by rename (CFileReplacement),
// so a failed write leaves the old file as it was: FALSE with the last error
// set. An old file that cannot be read to its end is a failure too, never
// taken for a shorter file.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

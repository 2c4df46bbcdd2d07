// The settings that hold for the whole process, made in one place at the
// start of main, whatever the command:
//   - LC_NUMERIC is "C": every number a library prints or parses uses a
//     point;
//   - LC_CTYPE is UTF-8, as the ANSI code page is (the Firebird client
//     reads database paths through it);
//   - the "Excel.Application" server is registered, so that CExcel finds it;
//   - the system's failures come back to the calls that meet them
//     (SetProcessErrorMode): a write to a closed pipe or beyond the
//     file-size limit fails with its error, which the program reports,
//     instead of ending it without a word, and a closed standard handle is
//     taken by the null device, so that no file the program opens later
//     becomes its stdout.
// Made once: the toolkit, which takes the person's locale when it starts,
// keeps the two categories above as it found them (platform/ui/wx_desktop).
// The program's own numbers do not rely on LC_NUMERIC
// (support/classic_numbers.h); the libraries it calls may.
#pragma once

#include "platform/win32/types.h"

// TRUE when every setting took effect.
BOOL ApplyProcessSettings();

// The settings that hold for the whole process, made in one place at the
// start of main, whatever the command:
//   - LC_NUMERIC is "C": every number a library prints or parses uses a
//     point;
//   - LC_CTYPE is UTF-8, as the ANSI code page is (the Firebird client
//     reads database paths through it);
//   - the "Excel.Application" server is registered, so that CExcel finds it;
//   - SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or beyond
//     the file-size limit fails with its error (EPIPE, EFBIG), which the
//     program reports, instead of ending it without a word;
//   - a standard descriptor (0, 1, 2) that was closed is taken by
//     /dev/null opened for reading only, so that no file the program opens
//     later becomes its stdout, and a write to it still fails.
// Made once: the toolkit, which takes the person's locale when it starts,
// keeps the two categories above as it found them (platform/ui/wx_desktop).
// The program's own numbers do not rely on LC_NUMERIC
// (support/classic_numbers.h); the libraries it calls may.
#pragma once

#include "platform/win32/types.h"

// TRUE when every setting took effect.
BOOL ApplyProcessSettings();

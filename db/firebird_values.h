// The readings of one fetched Firebird value, by the column's stored type
// code (the type after the recordset's changes, nullable bit included), as
// the recordset's getters give them:
//
//   stored type              text              integers            double
//   CHAR (every VARCHAR)     up to the first   leading decimal     leading
//                            zero byte, blanks integer (0 if none) number
//                            at the end gone
//   DOUBLE, FLOAT, D_FLOAT   "%f", six         truncated toward    the value
//                            decimals          zero, saturated
//   INTEGER, SMALLINT        "%d"              the value           the value
//   BIGINT                   empty             the value (GetInt:  0.0
//                                              its low 32 bits)
//   anything else            empty             0                   0.0
//
// No scale is applied: a NUMERIC kept as an integer reads unscaled. A BLOB
// column has no reading here: its content is read from the server
// (firebird_blob.h). A null descriptor (no row, no such column, a NULL
// value) reads as the null value of each. Numbers are written and read with
// a point, whatever the process's locale.
#pragma once

#include <ibase.h>

#include <cstdint>

#include "platform/win32/cstring.h"

// The type code without its nullable bit.
inline int BaseType(const XSQLVAR& var) { return var.sqltype & ~1; }

CString FirebirdValueText(const XSQLVAR* var);
int FirebirdValueInt(const XSQLVAR* var);
int64_t FirebirdValueInt64(const XSQLVAR* var);
double FirebirdValueDouble(const XSQLVAR* var);

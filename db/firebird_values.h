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
//   SMALLINT, INTEGER,       the decimal       the value, a scaled the value
//   BIGINT (nullable too)    text, with the    one truncated       with its
//                            scale's decimals  toward zero         scale
//   anything else            empty             0                   0.0
//
// A NUMERIC or DECIMAL kept as an integer type holds its value times ten to
// the power of its decimals (sqlscale is minus that count): 12.34 in a
// NUMERIC(9,2) is stored as 1234 and reads as "12.34", 12 and 12.34. A
// 32-bit reading of an integer value beyond 32 bits is no value at all: it
// answers false rather than cut it. A BLOB column has no reading here: its
// content is read from the server (firebird_blob.h). A null descriptor (no
// row, no such column, a NULL value) reads as the null value of each.
// Numbers are written and read with a point, whatever the process's locale.
#pragma once

#include <ibase.h>

#include <cstdint>

#include "platform/win32/cstring.h"

// The type code without its nullable bit.
inline int BaseType(const XSQLVAR& var) { return var.sqltype & ~1; }

CString FirebirdValueText(const XSQLVAR* var);
// False, with 0, for an integer value that does not fit 32 bits.
bool FirebirdValueInt(const XSQLVAR* var, int* value);
int64_t FirebirdValueInt64(const XSQLVAR* var);
double FirebirdValueDouble(const XSQLVAR* var);

// The figures and dates of a result row as the reports read them, the same
// on either kind of shop database.
//
// A money or quantity column may hold a text: SQLite keeps a text that is
// no number in a REAL column as it was given, and the query's "> 0.005"
// lets it through, since a text sorts above every number. The library's
// own reading gives its leading number ('12,50' reads 12, 'abc' 0), a
// figure the shop never wrote; such a value ends the export instead, with a
// text that names it. A text that is wholly a number reads as that number.
#pragma once

#include <cstdint>
#include <optional>

#include "db/abstract_recordset.h"

// A money amount of the current row; FALSE with "сумма '<text>' в базе
// данных не является числом" for a text that is not a number. NULL reads
// as 0.
BOOL ReadAmount(CAbstractRecordset& row, int column, double* value, CString& error);
BOOL ReadAmount(CAbstractRecordset& row, const char* columnName, double* value, CString& error);
// The same for a quantity ("количество").
BOOL ReadQuantity(CAbstractRecordset& row, int column, double* value, CString& error);
BOOL ReadQuantity(CAbstractRecordset& row, const char* columnName, double* value, CString& error);

// A stored date (seconds since 1970 UTC), none when NULL: a missing date is
// an empty cell, not 01.01.1970.
std::optional<int64_t> ReadDate(CAbstractRecordset& row, int column);
std::optional<int64_t> ReadDate(CAbstractRecordset& row, const char* columnName);

// An id of the current row as its cell shows it: the text GetString gives,
// except for an id kept as a double (NUMERIC(18,0) in a dialect 1 Firebird
// database), which shows as the whole number it holds, as an integer id
// does, rather than with six zero decimals.
CString ReadIdText(CAbstractRecordset& row, int column);

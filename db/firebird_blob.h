// Reading a BLOB of the Firebird server whole, by its 8-byte id, in the
// attachment and transaction that fetched the id.
#pragma once

#include <ibase.h>

#include "platform/win32/types.h"

// Reads the BLOB in pieces of at most 1024 bytes into one growing buffer:
// the caller's (null, or from malloc; grown and overwritten from its start)
// or a new one, released by the caller with free.
//   - TRUE with the bytes, a terminating zero byte behind them, and `size`
//     counting that zero byte;
//   - TRUE for an empty BLOB, with `size` 0 and `data` untouched;
//   - FALSE when the BLOB cannot be opened or read whole: `size` 0, a
//     buffer of the caller's stays the caller's (grown, perhaps moved).
BOOL ReadFirebirdBlob(isc_db_handle* attachment, isc_tr_handle* transaction, ISC_QUAD id, char** data, int* size);

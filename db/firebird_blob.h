// Reading a BLOB of the Firebird server whole, by its 8-byte id, in the
// attachment and transaction that fetched the id.
#pragma once

#include <ibase.h>

#include <climits>
#include <cstddef>

#include "platform/win32/types.h"

// Reads the BLOB in pieces of at most 1024 bytes into one growing buffer:
// the caller's (null, or from malloc; grown and overwritten from its start)
// or a new one, released by the caller with free.
//   - TRUE with the bytes, a terminating zero byte behind them, and `size`
//     counting that zero byte;
//   - TRUE for an empty BLOB, with `size` 0 and `data` untouched;
//   - FALSE when the BLOB cannot be opened or read whole, or holds more
//     than `maxBytes` bytes: `size` 0, a buffer of the caller's stays the
//     caller's (grown, perhaps moved).
// `size` is an int that counts the zero byte too: a BLOB of more than
// kMaxFirebirdBlobBytes bytes cannot be returned and is refused whatever
// `maxBytes` says (tests ask for less).
const size_t kMaxFirebirdBlobBytes = INT_MAX - 1;
BOOL ReadFirebirdBlob(isc_db_handle* attachment, isc_tr_handle* transaction, ISC_QUAD id, char** data, int* size,
                      size_t maxBytes = kMaxFirebirdBlobBytes);

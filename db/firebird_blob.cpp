#include "db/firebird_blob.h"

#include <cstdlib>
#include <cstring>

#include "db/firebird_client.h"

namespace {
const unsigned short kBlobPiece = 1024;
}  // namespace

BOOL ReadFirebirdBlob(isc_db_handle* attachment, isc_tr_handle* transaction, ISC_QUAD id, char** data, int* size,
                      size_t maxBytes) {
  *size = 0;
  if (maxBytes > kMaxFirebirdBlobBytes) maxBytes = kMaxFirebirdBlobBytes;
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  if (FirebirdCalls().isc_open_blob2(status, attachment, transaction, &blob, &id, 0, nullptr)) return FALSE;

  char piece[kBlobPiece];
  char* buffer = *data;
  size_t total = 0, room = 0;  // room: what the buffer holds for bytes, the zero byte not counted
  bool failed = false;
  for (;;) {
    unsigned short length = 0;
    ISC_STATUS result = FirebirdCalls().isc_get_segment(status, &blob, &length, sizeof piece, piece);
    if (result != 0 && result != isc_segment) {
      failed = result != isc_segstr_eof;
      break;
    }
    // An empty BLOB answers with a read of no bytes: nothing to append, and
    // no buffer that the caller would not get back.
    if (length == 0) continue;
    // A BLOB whose size the int of the interface cannot count is refused,
    // not cut short.
    if (length > maxBytes - total) {
      failed = true;
      break;
    }
    if (total + length > room) {
      size_t wanted = room < 4096 ? 4096 : room * 2;
      if (wanted > maxBytes) wanted = maxBytes;
      if (wanted < total + length) wanted = total + length;
      char* grown = static_cast<char*>(std::realloc(buffer, wanted + 1));
      if (!grown) {
        failed = true;
        break;
      }
      buffer = grown;
      room = wanted;
    }
    std::memcpy(buffer + total, piece, length);
    total += length;
    buffer[total] = '\0';
  }
  FirebirdCalls().isc_close_blob(status, &blob);

  if (failed) {
    // Part of a BLOB is not its value. The caller's buffer (grown, perhaps
    // moved) stays the caller's; one of our own is released.
    if (*data) *data = buffer;
    else std::free(buffer);
    return FALSE;
  }
  if (total > 0) {
    *data = buffer;
    *size = static_cast<int>(total + 1);
  }
  return TRUE;
}

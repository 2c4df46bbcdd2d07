// The rows of one open Firebird cursor, fetched ahead on a thread of their
// own while the caller works on the rows before them. Over a network, and
// already on one machine, a fetch costs the client library as much as the
// caller's own work on the row (decoding, decryption of the wire, waiting
// for the server's next batch); on its own thread that cost overlaps the
// caller's instead of adding to it.
//
// The thread fetches into a descriptor area of its own, laid out as the
// caller's, and hands the rows over in chunks; Take copies the next row
// into the caller's value buffers and NULL indicators, so that the getters
// read it where they always do. The rows, the end of the rows and a failed
// fetch come in the order the server gave them.
//
// Threads. The read-ahead's thread is made by Start, from the second row
// of a cursor on, one per recordset reading ahead; it belongs to this
// object, which stops and joins it in its destructor (the recordset
// destroys it before it resets, runs again, closes or frees the
// statement). It touches only this object, the statement's handle and the
// client library, and holds nothing between fetches. Besides it the
// program has the thread that runs the export (the caller here), the
// workbook writer's deflate workers (platform/spreadsheet/deflate_chunks.h)
// and, for `brevan export`, the watching thread (app/export_watchdog.h).
//
// Every fetch holds the connection's mutex, which the connection's other
// calls into the client hold too, so the caller may go on using the
// connection (a BLOB of the current row, another statement) while the
// thread fetches; it must stop the read-ahead (destroy it) before it
// resets, runs again or frees the statement.
//
// Trap: never destroy a read-ahead while holding the connection's mutex.
// The destructor waits for the fetch under way to come back, and that
// fetch waits for the mutex: the two threads wait for each other forever.
// Stop it first, then lock (CFireBirdRecordset::Close does so).
//
// The rows read ahead are a copy: up to 4 chunks of up to 256 rows (a
// chunk of wide rows holds fewer, about 256 KiB at most) are held here
// before the caller takes them. They are whole rows as fetched; a commit
// of the transaction under the cursor (firebird_recordset.h) does not take
// them back, it ends the fetching after them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "db/firebird_handle.h"
#include "platform/win32/cstring.h"

class CFireBirdSqlda;

class CFireBirdReadAhead {
 public:
  // The text of a failed fetch's status vector (an ISC_STATUS array), made
  // on the fetching thread while the vector is still current.
  typedef std::function<CString(const intptr_t* status)> StatusText;

  // Starts fetching statement `statement` (after the rows the caller has
  // fetched), whose result columns `columns` describes and buffers
  // (furnished); `clientCalls` is the connection's mutex. Null when the
  // memory or the thread cannot be had: the caller then fetches itself, as
  // it would without read-ahead.
  static std::unique_ptr<CFireBirdReadAhead> Start(FirebirdHandle statement, CFireBirdSqlda& columns,
                                                   std::recursive_mutex* clientCalls, StatusText statusText);

  // Stops the thread, waiting for a fetch under way to come back.
  ~CFireBirdReadAhead();
  CFireBirdReadAhead(const CFireBirdReadAhead&) = delete;
  CFireBirdReadAhead& operator=(const CFireBirdReadAhead&) = delete;

  enum class Next { Row, End, Failed };
  // Waits for the next row and copies it into `columns` (the area given to
  // Start); End after the last row; Failed with the server's reason.
  // After End or Failed it answers the same again.
  Next Take(CFireBirdSqlda& columns, CString& error);

 private:
  struct Impl;
  explicit CFireBirdReadAhead(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

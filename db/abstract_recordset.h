// One compiled statement with its cursor: steps through result rows and
// reads the values of the current row. Positions are zero-based.
//
// Reads never fail with a message: outside a current row, for a position
// outside the columns or a name that matches no column, every getter gives
// the null value of its type (empty text, 0, 0.0, IsNull TRUE, GetBlob
// FALSE). Fetch answers FALSE both at the end of the rows and on an error;
// GetFetchError tells the two apart.
#pragma once

#include <cstdint>

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

class CAbstractRecordset {
 public:
  virtual ~CAbstractRecordset() = default;

  // A copy of a binary value in a buffer from malloc, released by the caller
  // with free.
  virtual BOOL GetBlob(int column, char** data, int* size) = 0;
  virtual BOOL GetBlob(const char* columnName, char** data, int* size) = 0;
  virtual BOOL IsNull(int column) = 0;
  virtual CString GetString(int column) = 0;
  virtual CString GetString(const char* columnName) = 0;
  virtual int GetInt(int column) = 0;
  virtual int GetInt(const char* columnName) = 0;
  virtual int64_t GetInt64(int column) = 0;
  virtual int64_t GetInt64(const char* columnName) = 0;
  virtual double GetDouble(int column) = 0;
  virtual double GetDouble(const char* columnName) = 0;
  virtual BOOL IsInteger(int column) = 0;
  virtual BOOL IsFloat(int column) = 0;
  virtual BOOL IsText(int column) = 0;
  virtual int GetColumnCount() = 0;
  virtual CString GetColumnName(int column) = 0;
  // Position of the first column of that name (case ignored), or -1.
  virtual int GetColumnIndex(const char* columnName) = 0;
  // Moves to the next row: TRUE when there is one; FALSE at the end of the
  // rows and on any error.
  virtual BOOL Fetch() = 0;
  // Releases the statement; harmless when already closed.
  virtual void Close() = 0;
  virtual BOOL IsOpen() = 0;
  // TRUE when the last Fetch that answered FALSE did so because of an error
  // (a lock, a corrupt page, a failed conversion on the server, a value of
  // the row that a getter could not give whole) rather than at the end of
  // the rows; `error` then receives the library's message and
  // is otherwise left as it was. Running the statement again clears it.
  virtual BOOL GetFetchError(CString& error) = 0;
};

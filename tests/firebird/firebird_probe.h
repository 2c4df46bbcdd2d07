// Direct client calls that the tests use to set up and to look behind the
// classes under test: creating and dropping dialect 1 databases, and reading
// how the server stored a BLOB (its segment lengths). Kept apart so that the
// client header stays out of the tests themselves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Creates an empty database at `address` ("host/port:path") in SQL dialect
// 1 or 3, with a default character set (empty: the server's, NONE).
bool CreateDatabase(const std::string& address, const std::string& user, const std::string& password, int dialect,
                    const std::string& characterSet, std::string* error);

// Creates an empty dialect 1 database at `address` ("host/port:path").
bool CreateDialect1Database(const std::string& address, const std::string& user, const std::string& password,
                            std::string* error);

// Runs one statement in a transaction of its own and commits it: for a
// trigger or procedure, whose body the classes under test would split at its
// semicolons.
bool RunStatement(const std::string& address, const std::string& user, const std::string& password,
                  const std::string& sql, std::string* error);

// The same in SQL dialect 1 or 3, on a connection without a character set
// (NONE): the bytes of the text's literals are stored as they stand.
bool RunStatementInDialect(const std::string& address, const std::string& user, const std::string& password,
                           int dialect, const std::string& sql, std::string* error);

// Drops the database at `address`; false when it cannot be attached.
bool DropDatabase(const std::string& address, const std::string& user, const std::string& password);

// The lengths of the segments of the BLOB in the first column of the first
// row of `query`, as the server hands them out one by one.
bool ReadBlobSegments(const std::string& address, const std::string& user, const std::string& password,
                      const std::string& query, std::vector<int>* lengths, std::string* error);

// What ReadFirebirdBlob answered for the BLOB in the first column of the
// first row of `query`, asked for at most `maxBytes` bytes.
struct BlobRead {
  bool read = false;
  int size = -1;
  std::string bytes;  // `size` bytes, the zero byte behind them included
};
bool ReadWholeBlob(const std::string& address, const std::string& user, const std::string& password,
                   const std::string& query, size_t maxBytes, BlobRead* result, std::string* error);

// The plan the server chooses for `query` (prepared, not run), as the
// server writes it ("PLAN JOIN (T1 INDEX (...), T2 NATURAL)"; one line per
// plan, subqueries' plans first).
bool StatementPlan(const std::string& address, const std::string& user, const std::string& password,
                   const std::string& query, std::string* plan, std::string* error);

/*
 * Sets up and inspects Firebird databases through the client library's C calls, where 0 means
 * success and the reason for a failure is left in a status vector. No state is shared between
 * calls: handles are local variables that start at 0. The usual path is attach, start a
 * transaction, prepare or execute, then clean up whatever was opened. The BLOB readers share one
 * helper that brings them to the first row and lends them its open handles. Failures are turned
 * into text for the caller, who may pass a null error pointer.
 */
#include "tests/firebird/firebird_probe.h"

#include <ibase.h>

#include <cstdlib>
#include <functional>

#include "db/firebird_blob.h"

namespace {
// Joins the messages in a status vector with "; ". fb_interpret moves the cursor past the message
// it has written and returns 0 when none is left, so two messages "a" and "b" become "a; b".
std::string StatusText(const ISC_STATUS* status) {
  std::string text;
  char message[1024];
  const ISC_STATUS* cursor = status;
  while (fb_interpret(message, sizeof message, &cursor) > 0) {
    if (!text.empty()) text += "; ";
    text += message;
  }
  return text;
}

// Builds the login block for isc_attach_database: a version byte, then per item a tag, a one-byte
// length and the text. A user of 6 letters gives tag, 6, then the 6 letters. One byte of length
// means that neither text may exceed 255 bytes.
std::string ParameterBuffer(const std::string& user, const std::string& password) {
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  dpb += static_cast<char>(isc_dpb_user_name);
  dpb += static_cast<char>(user.size());
  dpb += user;
  dpb += static_cast<char>(isc_dpb_password);
  dpb += static_cast<char>(password.size());
  dpb += password;
  return dpb;
}
}  // namespace

bool CreateDatabase(const std::string& address, const std::string& user, const std::string& password, int dialect,
                    const std::string& characterSet, std::string* error) {
  // The statement carries the login; it never leaves this process.
  std::string sql = "CREATE DATABASE '" + address + "' USER '" + user + "' PASSWORD '" + password + "'";
  if (!characterSet.empty()) sql += " DEFAULT CHARACTER SET " + characterSet;
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  // Both handles go in as 0, since there is nothing to attach to yet; CREATE DATABASE itself fills
  // in db. The 0 before the text tells the client that the statement ends at its zero byte.
  if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), static_cast<unsigned short>(dialect), nullptr)) {
    if (error) *error = StatusText(status);
    return false;
  }
  // Creating the database also attaches to it, so the connection has to be given up here; the
  // database stays.
  isc_detach_database(status, &db);
  return true;
}

bool CreateDialect1Database(const std::string& address, const std::string& user, const std::string& password,
                            std::string* error) {
  return CreateDatabase(address, user, password, 1, "", error);
}

bool RunStatementInDialect(const std::string& address, const std::string& user, const std::string& password,
                           int dialect, const std::string& sql, std::string* error) {
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  std::string dpb = ParameterBuffer(user, password);
  // The && chain stops at the first failing call, so status still describes that failure when it
  // is turned into text below.
  bool ok = isc_attach_database(status, 0, address.c_str(), &db, static_cast<short>(dpb.size()), dpb.data()) == 0 &&
            isc_start_transaction(status, &tr, 1, &db, 0, nullptr) == 0 &&
            isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), static_cast<unsigned short>(dialect),
                                       nullptr) == 0 &&
            isc_commit_transaction(status, &tr) == 0;
  if (!ok && error) *error = StatusText(status);
  ISC_STATUS_ARRAY cleanup;
  // A successful commit sets tr to 0, so the rollback only runs when a step after the
  // transaction's start failed. The transaction must end before the detach, which is refused while
  // one is active.
  if (tr) isc_rollback_transaction(cleanup, &tr);
  if (db) isc_detach_database(cleanup, &db);
  return ok;
}

bool RunStatement(const std::string& address, const std::string& user, const std::string& password,
                  const std::string& sql, std::string* error) {
  return RunStatementInDialect(address, user, password, 1, sql, error);
}

bool DropDatabase(const std::string& address, const std::string& user, const std::string& password) {
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  std::string dpb = ParameterBuffer(user, password);
  if (isc_attach_database(status, 0, address.c_str(), &db, static_cast<short>(dpb.size()), dpb.data())) return false;
  return isc_drop_database(status, &db) == 0;
}

namespace {
// Opens the BLOB in the first column of the first row of `query` and hands
// the attachment, the transaction and the BLOB's id to `read`, which
// answers whether it could read the BLOB.
bool WithFirstBlob(const std::string& address, const std::string& user, const std::string& password,
                   const std::string& query, const std::function<bool(isc_db_handle*, isc_tr_handle*, ISC_QUAD)>& read,
                   std::string* error) {
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  isc_stmt_handle stmt = 0;
  std::string dpb = ParameterBuffer(user, password);
  XSQLDA* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1)));
  out->version = SQLDA_VERSION1;
  // Version and room for one column must be set before the prepare, which fills in the column's
  // description. The addresses for the value and its NULL indicator come after it, but before the
  // fetch writes through them.
  out->sqln = 1;
  ISC_QUAD id{};
  short indicator = 0;
  bool ok = false, fetched = false;
  if (isc_attach_database(status, 0, address.c_str(), &db, static_cast<short>(dpb.size()), dpb.data()) == 0 &&
      isc_start_transaction(status, &tr, 1, &db, 0, nullptr) == 0 &&
      isc_dsql_allocate_statement(status, &db, &stmt) == 0 &&
      isc_dsql_prepare(status, &tr, &stmt, 0, query.c_str(), 1, out) == 0) {
    out->sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&id);
    out->sqlvar[0].sqlind = &indicator;
    // A query without rows counts as a failure too: the fetch then answers 100, not 0.
    if (isc_dsql_execute(status, &tr, &stmt, 1, nullptr) == 0 && isc_dsql_fetch(status, &stmt, 1, out) == 0) {
      fetched = true;
      // The callback runs while statement, transaction and connection are open, because it opens
      // the BLOB with these handles.
      ok = read(&db, &tr, id);
    }
  }
  // Once a row was fetched, reporting an error is up to the callback; status no longer says
  // anything about what went wrong there.
  if (!fetched && error) *error = StatusText(status);
  ISC_STATUS_ARRAY cleanup;
  if (stmt) isc_dsql_free_statement(cleanup, &stmt, DSQL_drop);
  if (tr) isc_rollback_transaction(cleanup, &tr);
  if (db) isc_detach_database(cleanup, &db);
  std::free(out);
  return ok;
}
}  // namespace

bool ReadBlobSegments(const std::string& address, const std::string& user, const std::string& password,
                      const std::string& query, std::vector<int>* lengths, std::string* error) {
  return WithFirstBlob(
      address, user, password, query,
      [&](isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id) {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        if (isc_open_blob2(status, db, tr, &blob, &id, 0, nullptr) != 0) {
          if (error) *error = StatusText(status);
          return false;
        }
        char buffer[32767];
        bool ended = false;
        for (;;) {
          unsigned short length = 0;
          ISC_STATUS rc = isc_get_segment(status, &blob, &length, sizeof buffer, buffer);
          // isc_segment is not an end: the buffer filled up before the segment was finished, and
          // the next call brings the rest. A segment of 40000 bytes thus adds 32767 and then 7233.
          if (rc != 0 && rc != isc_segment) {
            // Only the end of the BLOB counts as success. Lengths read before a failure stay in
            // the caller's vector.
            ended = rc == isc_segstr_eof;
            if (!ended && error) *error = StatusText(status);
            break;
          }
          lengths->push_back(length);
        }
        ISC_STATUS_ARRAY closeStatus;
        isc_close_blob(closeStatus, &blob);
        return ended;
      },
      error);
}

bool ReadWholeBlob(const std::string& address, const std::string& user, const std::string& password,
                   const std::string& query, size_t maxBytes, BlobRead* result, std::string* error) {
  return WithFirstBlob(
      address, user, password, query,
      [&](isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id) {
        char* data = nullptr;
        int size = -1;
        // The outcome of the read goes into result->read, while the function's own return value
        // only says whether a row was reached. A test can so tell a refused BLOB from a failed
        // query.
        result->read = ReadFirebirdBlob(db, tr, id, &data, &size, maxBytes);
        result->size = size;
        // The bytes are copied before the buffer is freed. A size of -1 must not reach the cast,
        // where it would become a huge length.
        result->bytes = data ? std::string(data, size > 0 ? static_cast<size_t>(size) : 0) : std::string();
        std::free(data);
        return true;
      },
      error);
}

bool StatementPlan(const std::string& address, const std::string& user, const std::string& password,
                   const std::string& query, std::string* plan, std::string* error) {
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  isc_stmt_handle stmt = 0;
  std::string dpb = ParameterBuffer(user, password);
  bool ok = false;
  if (isc_attach_database(status, 0, address.c_str(), &db, static_cast<short>(dpb.size()), dpb.data()) == 0 &&
      isc_start_transaction(status, &tr, 1, &db, 0, nullptr) == 0 &&
      isc_dsql_allocate_statement(status, &db, &stmt) == 0 &&
      isc_dsql_prepare(status, &tr, &stmt, 0, query.c_str(), 1, nullptr) == 0) {
    const ISC_SCHAR items[] = {isc_info_sql_get_plan};
    // The answer: the item, a two-byte length, the text, isc_info_end (or
    // isc_info_truncated when the buffer was too small).
    std::vector<ISC_SCHAR> buffer(32767);
    // The buffer's size is passed as a short, and 32767 is the largest value that one holds.
    if (isc_dsql_sql_info(status, &stmt, sizeof items, items, static_cast<short>(buffer.size()),
                          buffer.data()) == 0) {
      if (buffer[0] == isc_info_sql_get_plan) {
        // The length is stored low byte first, whatever the machine: bytes 44 and 1 mean 44 + 256
        // = 300. The text starts behind the tag and these two bytes, at offset 3.
        int length = isc_vax_integer(buffer.data() + 1, 2);
        plan->assign(buffer.data() + 3, static_cast<size_t>(length));
        // The server begins the text with a line break.
        while (!plan->empty() && (*plan)[0] == '\n') plan->erase(0, 1);
        ok = true;
      } else if (error) {
        *error = buffer[0] == isc_info_truncated ? "the plan is longer than 32 KB" : "the server gave no plan";
      }
    }
  }
  // A message set above is kept, as the info call succeeded in that case and status holds no
  // reason.
  if (!ok && error && error->empty()) *error = StatusText(status);
  ISC_STATUS_ARRAY cleanup;
  if (stmt) isc_dsql_free_statement(cleanup, &stmt, DSQL_drop);
  if (tr) isc_rollback_transaction(cleanup, &tr);
  if (db) isc_detach_database(cleanup, &db);
  return ok;
}

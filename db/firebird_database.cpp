// The connection and its transactions.
#include "db/firebird_database.h"

#include <ibase.h>

#include <chrono>
#include <cstring>
#include <type_traits>

#include "db/database_activity.h"
#include "db/firebird_client.h"
#include "support/utf8.h"

static_assert(std::is_same<isc_db_handle, FirebirdHandle>::value, "the header keeps client handles as FirebirdHandle");
static_assert(std::is_same<ISC_STATUS, intptr_t>::value, "the header keeps status values as intptr_t");

namespace {
const int kParameterBufferSize = 256;

// The client library answers SIGINT and SIGTERM (from its first attachment
// on) by shutting every connection down from a thread of its own: the call
// the program is in fails as if the server had gone, and that shutdown
// races with the one at exit, which can crash the process. The program
// decides itself what a signal means (the command line ends its run at the
// next progress notice), so the client's shutdown on a signal is refused;
// the program's own handler is still called.
int RefuseShutdownOnSignal(const int reason, const int /*mask*/, void* /*arg*/) {
  const int kRefused = 1;  // anything but 0 refuses
  return reason == fb_shutrsn_signal ? kRefused : 0;
}

void RefuseClientShutdownOnSignals() {
  static const bool registered = [] {
    ISC_STATUS_ARRAY status;
    return FirebirdCalls().fb_shutdown_callback(status, RefuseShutdownOnSignal, fb_shut_confirmation, nullptr) == 0;
  }();
  (void)registered;
}
}  // namespace

CFireBirdDatabase::~CFireBirdDatabase() {
  std::lock_guard<std::recursive_mutex> calls(m_clientCalls);
  if (m_hAttachment != 0 && m_hTransaction == 0) {
    ISC_STATUS_ARRAY status;
    if (FirebirdCalls().isc_detach_database(status, &m_hAttachment) == 0) m_hAttachment = 0;
  }
}


BOOL CFireBirdDatabase::IsInTransaction() { return m_hTransaction != 0; }

BOOL CFireBirdDatabase::IsConnected() { return m_hAttachment != 0; }

BOOL CFireBirdDatabase::IsNetworkDatabase() { return TRUE; }

CString CFireBirdDatabase::GetStatusText(const intptr_t* status) {
  CString text;
  // fb_interpret is the bounded form of isc_interprete, which assumes a
  // 1024-byte buffer whatever the caller gives it.
  char message[1024];
  const ISC_STATUS* cursor = status;
  while (FirebirdCalls().fb_interpret(message, sizeof message, &cursor) > 0) {
    text += message;
    text += "; ";
  }
  if (text.GetLength() > 2) text = text.Left(text.GetLength() - 2);
  return text;
}

BOOL CFireBirdDatabase::BuildParameterBuffer(const char* user, const char* password, std::string& buffer,
                                             CString& error) {
  const size_t userLength = user ? std::strlen(user) : 0;
  const size_t passwordLength = password ? std::strlen(password) : 0;
  if (userLength > 255 || passwordLength > 255 || 5 + userLength + passwordLength > kParameterBufferSize) {
    error = "The user name and password are too long for a Firebird login (at most 251 bytes in UTF-8 together)";
    return FALSE;
  }
  buffer.clear();
  buffer += static_cast<char>(isc_dpb_version1);
  buffer += static_cast<char>(isc_dpb_user_name);
  buffer += static_cast<char>(userLength);
  buffer.append(user ? user : "", userLength);
  buffer += static_cast<char>(isc_dpb_password);
  buffer += static_cast<char>(passwordLength);
  buffer.append(password ? password : "", passwordLength);
  const char kCharacterSet[] = "UTF8";
  buffer += static_cast<char>(isc_dpb_lc_ctype);
  buffer += static_cast<char>(sizeof kCharacterSet - 1);
  buffer += kCharacterSet;
  // A 4-byte integer, least significant byte first.
  buffer += static_cast<char>(isc_dpb_connect_timeout);
  buffer += static_cast<char>(4);
  for (int shift = 0; shift < 32; shift += 8) buffer += static_cast<char>((kConnectTimeoutSeconds >> shift) & 0xFF);
  return TRUE;
}

BOOL CFireBirdDatabase::Connect(const char* database, const char* user, const char* password, CString& error) {
  // The attachment, its transaction and its statements stay as they are:
  // the client refuses to attach into a handle in use, and clearing it would
  // leave the attachment on the server with no one to detach it.
  if (m_hAttachment != 0) {
    error = "Already connected to the database: disconnect before connecting again";
    return FALSE;
  }
  // Without the client (a Windows shop on SQLite has none) nothing else
  // can be done; the reason names the library and what to install.
  if (!FindFirebirdClient(&error)) return FALSE;
  RefuseClientShutdownOnSignals();
  char* name = AnsiToUtf8(database ? database : "");
  char* userUtf8 = AnsiToUtf8(user ? user : "");
  char* passwordUtf8 = AnsiToUtf8(password ? password : "");
  std::string buffer;
  BOOL ok = BuildParameterBuffer(userUtf8, passwordUtf8, buffer, error);
  if (ok) {
    ISC_STATUS_ARRAY status;
    const auto start = std::chrono::steady_clock::now();
    const ISC_STATUS attached =
        FirebirdCalls().isc_attach_database(status, 0, name, &m_hAttachment, static_cast<short>(buffer.size()), buffer.data());
    NoteDatabaseAnswer();
    if (attached) {
      error = GetStatusText(status);
      // A server that never answers is given up after the connect timeout;
      // the client then says that the server rejected the connection, the
      // opposite of what happened.
      if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kConnectTimeoutSeconds * 1000 - 500)) {
        CString reason = error;
        error.Format("the server did not answer within %d seconds (%s)", kConnectTimeoutSeconds, reason.GetString());
      }
      m_hAttachment = 0;
      ok = FALSE;
    }
  }
  delete[] name;
  delete[] userUtf8;
  delete[] passwordUtf8;
  return ok;
}

BOOL CFireBirdDatabase::Disconnect() {
  std::lock_guard<std::recursive_mutex> calls(m_clientCalls);
  if (m_hTransaction != 0) return FALSE;
  ISC_STATUS_ARRAY status;
  if (FirebirdCalls().isc_detach_database(status, &m_hAttachment)) return FALSE;
  m_hAttachment = 0;
  return TRUE;
}

BOOL CFireBirdDatabase::StartTransaction(const char* options, int length, CString& error) {
  std::lock_guard<std::recursive_mutex> calls(m_clientCalls);
  ISC_STATUS_ARRAY status;
  if (FirebirdCalls().isc_start_transaction(status, &m_hTransaction, 1, &m_hAttachment, length, options)) {
    error = GetStatusText(status);
    m_hTransaction = 0;
    return FALSE;
  }
  return TRUE;
}

void CFireBirdDatabase::RollbackQuietly() {
  std::lock_guard<std::recursive_mutex> calls(m_clientCalls);
  ISC_STATUS_ARRAY status;
  FirebirdCalls().isc_rollback_transaction(status, &m_hTransaction);
  m_hTransaction = 0;
}

BOOL CFireBirdDatabase::BeginTransaction(CString& error) {
  if (m_hTransaction != 0) {
    error = "Transaction already started";
    return FALSE;
  }
  return StartTransaction(nullptr, 0, error);
}

BOOL CFireBirdDatabase::EndOpenTransaction(TransactionEnd end, CString& error) {
  std::lock_guard<std::recursive_mutex> calls(m_clientCalls);
  ISC_STATUS_ARRAY status;
  ISC_STATUS result = end == TransactionEnd::Commit ? FirebirdCalls().isc_commit_transaction(status, &m_hTransaction)
                                                    : FirebirdCalls().isc_rollback_transaction(status, &m_hTransaction);
  // A refused end keeps the handle: the transaction is still open.
  if (result) {
    error = GetStatusText(status);
    return FALSE;
  }
  m_hTransaction = 0;
  return TRUE;
}

BOOL CFireBirdDatabase::CommitTransaction(CString& error) { return EndOpenTransaction(TransactionEnd::Commit, error); }

BOOL CFireBirdDatabase::RollbackTransaction(CString& error) {
  return EndOpenTransaction(TransactionEnd::Rollback, error);
}

BOOL CFireBirdDatabase::BeginWriteTransaction(const char* sql, CString& error) {
  if (m_hTransaction != 0) {
    error = "We already have an active database transaction";
    return FALSE;
  }
  static const char options[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
  if (!StartTransaction(options, sizeof options, error)) return FALSE;
  if (sql && !ExecuteSQL(sql, error)) {
    RollbackQuietly();
    return FALSE;
  }
  return TRUE;
}

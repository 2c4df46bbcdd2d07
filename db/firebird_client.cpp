/*
 * Fills one table of client function pointers on first use and hands out that same table
 * afterwards. FindFirebirdClient runs FindAll once, which looks up each name through Find and sets
 * g_found when all succeeded. FirebirdCalls goes through the same lookup but returns the table
 * without checking g_found, so its callers rely on an earlier successful FindFirebirdClient.
 */
#include "db/firebird_client.h"

#include <mutex>
#include <string>

#include "db/firebird_handle.h"
#include "platform/win32/firebird_client.h"

static_assert(std::is_same_v<FirebirdHandle, FB_API_HANDLE>, "db/firebird_handle.h holds the client's handle type");

namespace {

FirebirdClient g_client;
bool g_found = false;
std::string g_reason;

template <typename Function>
bool Find(Function* slot, const char* name) {
  // Once a lookup has left a reason, later ones are skipped, so g_reason keeps the first failure.
  if (!g_reason.empty()) return false;
  void* address = FirebirdClientFunction(name, &g_reason);
  if (!address) return false;
  *slot = reinterpret_cast<Function>(address);
  return true;
}

void FindAll() {
  bool all = true;
  // Find stands left of &&, so it is called even when all is already false; its own test of
  // g_reason cuts the later lookups short.
  all = Find(&g_client.fb_interpret, "fb_interpret") && all;
  all = Find(&g_client.fb_shutdown_callback, "fb_shutdown_callback") && all;
  all = Find(&g_client.isc_attach_database, "isc_attach_database") && all;
  all = Find(&g_client.isc_close_blob, "isc_close_blob") && all;
  all = Find(&g_client.isc_commit_transaction, "isc_commit_transaction") && all;
  all = Find(&g_client.isc_create_blob2, "isc_create_blob2") && all;
  all = Find(&g_client.isc_detach_database, "isc_detach_database") && all;
  all = Find(&g_client.isc_dsql_allocate_statement, "isc_dsql_allocate_statement") && all;
  all = Find(&g_client.isc_dsql_describe, "isc_dsql_describe") && all;
  all = Find(&g_client.isc_dsql_describe_bind, "isc_dsql_describe_bind") && all;
  all = Find(&g_client.isc_dsql_execute, "isc_dsql_execute") && all;
  all = Find(&g_client.isc_dsql_execute_immediate, "isc_dsql_execute_immediate") && all;
  all = Find(&g_client.isc_dsql_fetch, "isc_dsql_fetch") && all;
  all = Find(&g_client.isc_dsql_free_statement, "isc_dsql_free_statement") && all;
  all = Find(&g_client.isc_dsql_prepare, "isc_dsql_prepare") && all;
  all = Find(&g_client.isc_get_segment, "isc_get_segment") && all;
  all = Find(&g_client.isc_open_blob2, "isc_open_blob2") && all;
  all = Find(&g_client.isc_put_segment, "isc_put_segment") && all;
  all = Find(&g_client.isc_rollback_transaction, "isc_rollback_transaction") && all;
  all = Find(&g_client.isc_start_transaction, "isc_start_transaction") && all;
  g_found = all;
}

}  // namespace

const FirebirdClient* FindFirebirdClient(CString* reason) {
  static std::once_flag once;
  // Threads that arrive during the first lookup wait here, so g_found and g_client are complete
  // before being read; a failed result is kept, not retried.
  std::call_once(once, FindAll);
  if (!g_found && reason) *reason = g_reason.c_str();
  return g_found ? &g_client : nullptr;
}

const FirebirdClient& FirebirdCalls() {
  FindFirebirdClient(nullptr);
  return g_client;
}

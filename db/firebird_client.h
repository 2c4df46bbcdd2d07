// The Firebird client's calls, found at run time (platform/win32/
// firebird_client.h): on Windows the shop's own fbclient.dll, which the
// program does not link, so that a shop on SQLite needs no Firebird client
// at all. Each Firebird file of db/ calls the client through this table.
#pragma once

#include <ibase.h>

#include "platform/win32/cstring.h"

struct FirebirdClient {
  decltype(&::fb_interpret) fb_interpret;
  decltype(&::fb_shutdown_callback) fb_shutdown_callback;
  decltype(&::isc_attach_database) isc_attach_database;
  decltype(&::isc_close_blob) isc_close_blob;
  decltype(&::isc_commit_transaction) isc_commit_transaction;
  decltype(&::isc_create_blob2) isc_create_blob2;
  decltype(&::isc_detach_database) isc_detach_database;
  decltype(&::isc_dsql_allocate_statement) isc_dsql_allocate_statement;
  decltype(&::isc_dsql_describe) isc_dsql_describe;
  decltype(&::isc_dsql_describe_bind) isc_dsql_describe_bind;
  decltype(&::isc_dsql_execute) isc_dsql_execute;
  decltype(&::isc_dsql_execute_immediate) isc_dsql_execute_immediate;
  decltype(&::isc_dsql_fetch) isc_dsql_fetch;
  decltype(&::isc_dsql_free_statement) isc_dsql_free_statement;
  decltype(&::isc_dsql_prepare) isc_dsql_prepare;
  decltype(&::isc_get_segment) isc_get_segment;
  decltype(&::isc_open_blob2) isc_open_blob2;
  decltype(&::isc_put_segment) isc_put_segment;
  decltype(&::isc_rollback_transaction) isc_rollback_transaction;
  decltype(&::isc_start_transaction) isc_start_transaction;
};

// The client's calls, looked up once; null, with a plain reason in
// `reason` (which library is missing, or which of its functions, and what
// to install), when they cannot all be found.
const FirebirdClient* FindFirebirdClient(CString* reason);

// The client's calls for code that runs on an attachment, which needed the
// client: after FindFirebirdClient has found it.
const FirebirdClient& FirebirdCalls();

// The Firebird client library, found at run time. On Linux it is the
// client the program is built with (libfbclient.so.2). On Windows it is
// the shop's own fbclient.dll, looked for in this order: the program's
// folder (the shop folder, where the shop program keeps its client), the
// client of the Firebird installation that the registry names, the
// Firebird folders under Program Files, then the system's search path.
// The library is looked for once and stays loaded.
#pragma once

#include <string>

// The address of the client's function `name`; null, with a plain reason
// in `reason` (which library, and what to install), when the client or
// that function cannot be found.
void* FirebirdClientFunction(const char* name, std::string* reason);

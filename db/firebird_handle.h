// The Firebird client's handle type (FB_API_HANDLE of ibase.h), for the
// headers that do not include ibase.h: a 32-bit number on 64-bit systems,
// a pointer on 32-bit ones (db/firebird_client.cpp checks it against the
// client's own header).
#pragma once

#include <type_traits>

using FirebirdHandle = std::conditional_t<sizeof(void*) == 8, unsigned int, void*>;

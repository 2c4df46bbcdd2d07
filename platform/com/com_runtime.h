// COM start-up and object creation over the in-process class registry.
//
// A class is known by its ProgID and CLSID once registered (class_registry.h);
// CoCreateInstance asks its factory for the object. Servers run in the
// caller's process and on the caller's thread, whatever context is asked for.
#pragma once

#include "platform/com/com_types.h"
#include "platform/com/dispatch.h"

// Per-thread initialisation, counted: S_OK the first time, S_FALSE after.
HRESULT CoInitialize(LPVOID reserved);
// Undoes one CoInitialize of the calling thread.
void CoUninitialize();

// CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

// CO_E_NOTINITIALIZED without CoInitialize on the calling thread,
// CLASS_E_NOAGGREGATION with an outer object, REGDB_E_CLASSNOTREG when the
// class has no server; otherwise the factory's result.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         LPVOID* object);

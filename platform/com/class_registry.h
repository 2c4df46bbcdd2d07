// The in-process class registry that CLSIDFromProgID and CoCreateInstance
// read. Program entry registers the real servers; tests register servers of
// their own to make chosen calls fail. Safe to use from any thread.
#pragma once

#include <functional>

#include "platform/com/com_types.h"

// Makes a new object and returns it through `object` as the interface riid
// (one reference for the caller).
typedef std::function<HRESULT(REFIID riid, void** object)> ComClassFactory;

// Registers (or replaces) the class under its ProgID and CLSID. An empty
// factory registers the name alone: the ProgID resolves but no server can be
// created, as for a program that was uninstalled but left its registration.
void RegisterComClass(LPCOLESTR progId, REFCLSID clsid, ComClassFactory factory);
// Forgets the class of that ProgID; nothing happens when none is registered.
void UnregisterComClass(LPCOLESTR progId);

// Registry look-ups for the COM runtime.
bool FindComClassByProgId(LPCOLESTR progId, CLSID* clsid);
bool FindComClassFactory(REFCLSID clsid, ComClassFactory* factory);

/*
 * Counts initialisations per thread and turns registry look-ups into COM status codes.
 */
#include "platform/com/com_runtime.h"

#include "platform/com/class_registry.h"

namespace {
thread_local int t_initCount = 0;
}

HRESULT CoInitialize(LPVOID /*reserved*/) {
  return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // A surplus call is ignored, so the count never goes negative and the next CoInitialize still
  // returns S_OK.
  if (t_initCount > 0) --t_initCount;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  return FindComClassByProgId(progId, clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD /*context*/, REFIID riid,
                         LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (t_initCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  ComClassFactory factory;
  if (!FindComClassFactory(clsid, &factory)) return REGDB_E_CLASSNOTREG;
  // This copy runs after the registry lock is released, so a factory may itself use the registry
  // without deadlock.
  return factory(riid, object);
}

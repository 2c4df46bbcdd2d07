/*
 * Implements the common half of an automation object over a table of members. GetIDsOfNames turns
 * a name into a DISPID, Invoke checks the call and passes it to the subclass's InvokeMember, and
 * the last Release deletes the object. The free functions at the end check and convert arguments
 * for InvokeMember and hand back its object results. Objects share only the live count, which is
 * atomic because different threads may own different objects.
 */
#include "platform/com/dispatch_object.h"

#include <exception>
#include <new>

#include <atomic>

namespace {

std::atomic<long> g_liveObjects{0};

inline char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The loop stops at the end of the shorter text; the last comparison holds only if both ended
// there, so "Quit" does not match "Quits".
bool SameName(const OLECHAR* a, const OLECHAR* b) {
  for (; *a && *b; ++a, ++b)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  return *a == *b;
}

}  // namespace

CDispatchObject::CDispatchObject(const DispatchMember* members, int count)
    : m_members(members), m_memberCount(count) {
  g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}

CDispatchObject::~CDispatchObject() { g_liveObjects.fetch_sub(1, std::memory_order_relaxed); }

long CDispatchObject::LiveObjects() { return g_liveObjects.load(std::memory_order_relaxed); }

HRESULT CDispatchObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // Both ids give the same pointer, so callers can compare IUnknown pointers to tell whether they
  // hold the same object.
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CDispatchObject::AddRef() { return ++m_refCount; }

ULONG CDispatchObject::Release() {
  // The count is kept in a local because m_refCount no longer exists after the delete.
  ULONG count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

// A count of zero tells callers not to expect type information, in line with the E_NOTIMPL of
// GetTypeInfo.
HRESULT CDispatchObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CDispatchObject::GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT CDispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT nameCount, LCID /*lcid*/,
                                       DISPID* dispIds) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !dispIds || nameCount == 0) return E_INVALIDARG;
  // The first name is the member; the others would name its parameters,
  // which no member here accepts by name.
  HRESULT hr = DISP_E_UNKNOWNNAME;
  dispIds[0] = DISPID_UNKNOWN;
  if (names[0]) {
    for (int i = 0; i < m_memberCount; ++i) {
      if (SameName(names[0], m_members[i].name)) {
        dispIds[0] = m_members[i].id;
        hr = S_OK;
        break;
      }
    }
  }
  // More than one name always ends in DISP_E_UNKNOWNNAME, yet dispIds[0] still holds the member's
  // id if it was found.
  for (UINT i = 1; i < nameCount; ++i) {
    dispIds[i] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT CDispatchObject::Invoke(DISPID dispIdMember, REFIID riid, LCID /*lcid*/, WORD flags,
                                DISPPARAMS* params, VARIANT* result, EXCEPINFO* /*excepInfo*/,
                                UINT* /*argErr*/) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!params) return E_INVALIDARG;
  // An array may be null only when its count is 0. Named arguments are part of cArgs, so they
  // cannot outnumber it.
  if ((params->cArgs > 0 && !params->rgvarg) || (params->cNamedArgs > 0 && !params->rgdispidNamedArgs) ||
      params->cNamedArgs > params->cArgs)
    return E_INVALIDARG;
  bool known = false;
  for (int i = 0; i < m_memberCount; ++i) {
    if (m_members[i].id == dispIdMember) {
      known = true;
      break;
    }
  }
  // An id that InvokeMember handles but the table lacks is turned away here.
  if (!known) return DISP_E_MEMBERNOTFOUND;
  // The old content is overwritten, not freed. A member that returns nothing, or fails before
  // setting a result, leaves VT_EMPTY.
  if (result) VariantInit(result);
  // No exception crosses the interface: memory that cannot be had is an
  // error code, as from any automation server.
  try {
    return InvokeMember(dispIdMember, flags, *params, result);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

// The pointer handed back leads into params, so it is good only while the call's arguments live.
HRESULT GetPutValue(WORD flags, const DISPPARAMS& params, const VARIANT** value) {
  if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
  if (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
    return DISP_E_PARAMNOTOPTIONAL;
  if (params.cArgs != 1) return DISP_E_BADPARAMCOUNT;
  *value = &params.rgvarg[0];
  return S_OK;
}

HRESULT CheckArgCount(const DISPPARAMS& params, UINT minArgs, UINT maxArgs) {
  if (params.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (params.cArgs < minArgs || params.cArgs > maxArgs) return DISP_E_BADPARAMCOUNT;
  return S_OK;
}

HRESULT ArgToLong(const VARIANT& value, LONG* number) {
  switch (value.vt) {
    case VT_I4:
      *number = value.lVal;
      return S_OK;
    // Any non-zero boolVal becomes -1, so 1 and VARIANT_TRUE give the same number.
    case VT_BOOL:
      *number = value.boolVal ? -1 : 0;
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT ArgToBool(const VARIANT& value, bool* flag) {
  // The same types as a number; any value but 0 is on.
  LONG number;
  HRESULT hr = ArgToLong(value, &number);
  if (SUCCEEDED(hr)) *flag = number != 0;
  return hr;
}

// The text is borrowed: it still belongs to the argument, and it may be null, which reads as
// empty.
HRESULT ArgToText(const VARIANT& value, BSTR* text) {
  if (value.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
  *text = value.bstrVal;
  return S_OK;
}

void ReturnObject(VARIANT* result, IDispatch* object) {
  if (!result) {
    if (object) object->Release();
    return;
  }
  // A null object still gives VT_DISPATCH, with a null pointer, so callers must test the pointer
  // too.
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
}

// CDispatchObject: the reference counting, interface queries and name
// look-up that every automation object of ours shares. A subclass lists its
// members (name and DISPID) and carries out InvokeMember.
//
// Objects live in one apartment: AddRef, Release and the calls come from the
// thread that created them, so the count is a plain integer.
#pragma once

#include "platform/com/dispatch.h"

struct DispatchMember {
  const OLECHAR* name;  // matched without regard to the case of ASCII letters
  DISPID id;
};

class CDispatchObject : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT nameCount, LCID lcid,
                        DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

  // Objects of this kind alive in the process (for leak checks in tests).
  static long LiveObjects();

 protected:
  // members: a table that outlives the object (usually static), `count` long.
  CDispatchObject(const DispatchMember* members, int count);
  virtual ~CDispatchObject();
  CDispatchObject(const CDispatchObject&) = delete;
  CDispatchObject& operator=(const CDispatchObject&) = delete;

  // The call, once the member is known and riid checked. `result` may be null.
  virtual HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params,
                               VARIANT* result) = 0;

 private:
  const DispatchMember* m_members;
  int m_memberCount;
  ULONG m_refCount = 1;
};

// Argument helpers for InvokeMember.

// A property read or a method call (automation callers use either).
inline bool IsGetOrMethod(WORD flags) { return (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0; }
// The value of a property put: exactly one argument, named DISPID_PROPERTYPUT.
// DISP_E_MEMBERNOTFOUND when the call is not a put.
HRESULT GetPutValue(WORD flags, const DISPPARAMS& params, const VARIANT** value);
// Positional arguments of a get or a method: no named ones, at most `maxArgs`
// and at least `minArgs`.
HRESULT CheckArgCount(const DISPPARAMS& params, UINT minArgs, UINT maxArgs);
// Conversions of one argument: VT_I4 and VT_BOOL for numbers and switches,
// VT_BSTR for texts; DISP_E_TYPEMISMATCH for anything else.
HRESULT ArgToLong(const VARIANT& value, LONG* number);
HRESULT ArgToBool(const VARIANT& value, bool* flag);
HRESULT ArgToText(const VARIANT& value, BSTR* text);
// Hands the caller an object result: `object` carries one reference, which
// the result takes over (or drops when the caller asked for none).
void ReturnObject(VARIANT* result, IDispatch* object);

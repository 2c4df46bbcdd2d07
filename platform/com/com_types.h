// The basic COM types: GUIDs, OLE texts, locale ids, DISPIDs and the status
// codes of COM and automation. Win32's own codes and HRESULT live in
// platform/win32/types.h.
#pragma once

#include "platform/win32/types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
// All three names are one type: the compiler accepts an IID where a CLSID is due, and the
// operators below serve them all.
typedef GUID IID;
typedef GUID CLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const GUID& REFGUID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// GetIDsOfNames and Invoke demand this value as their riid.
inline constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// OLE texts are UTF-16, as on Windows.
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

typedef DWORD LCID;
// Signed, because special members such as DISPID_PROPERTYPUT have negative ids.
typedef LONG DISPID;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
// True is -1, with all sixteen bits set, so a comparison with 1 fails; test for non-zero instead.
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

#define LOCALE_SYSTEM_DEFAULT (static_cast<LCID>(0x0800))
#define LOCALE_USER_DEFAULT (static_cast<LCID>(0x0400))

// These are bits that a caller may combine, as 0x1 | 0x2 = 0x3 for a method or a get, so test them
// with & and not with ==.
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// Severity goes to bit 31, the facility to bit 16 and up, the code to the low sixteen bits:
// MAKE_HRESULT(1, 4, 0x154) is 0x80040154, the value of REGDB_E_CLASSNOTREG. Nothing is masked, so
// a code above 0xFFFF would spill into the facility.
#define MAKE_HRESULT(sev, fac, code) \
  (static_cast<HRESULT>((static_cast<DWORD>(sev) << 31) | (static_cast<DWORD>(fac) << 16) | static_cast<DWORD>(code)))

// Status codes of COM and automation.
#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005L))
#endif
// The top bit is set in each of these codes, which is what marks an HRESULT as a failure.
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110L))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154L))
#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0L))
#define CO_E_CLASSSTRING (static_cast<HRESULT>(0x800401F3L))
#define RPC_E_DISCONNECTED (static_cast<HRESULT>(0x80010108L))
#define DISP_E_UNKNOWNINTERFACE (static_cast<HRESULT>(0x80020001L))
#define DISP_E_MEMBERNOTFOUND (static_cast<HRESULT>(0x80020003L))
#define DISP_E_PARAMNOTFOUND (static_cast<HRESULT>(0x80020004L))
#define DISP_E_TYPEMISMATCH (static_cast<HRESULT>(0x80020005L))
#define DISP_E_UNKNOWNNAME (static_cast<HRESULT>(0x80020006L))
#define DISP_E_NONAMEDARGS (static_cast<HRESULT>(0x80020007L))
#define DISP_E_BADVARTYPE (static_cast<HRESULT>(0x80020008L))
#define DISP_E_EXCEPTION (static_cast<HRESULT>(0x80020009L))
#define DISP_E_OVERFLOW (static_cast<HRESULT>(0x8002000AL))
#define DISP_E_BADINDEX (static_cast<HRESULT>(0x8002000BL))
#define DISP_E_BADPARAMCOUNT (static_cast<HRESULT>(0x8002000EL))
#define DISP_E_PARAMNOTOPTIONAL (static_cast<HRESULT>(0x8002000FL))

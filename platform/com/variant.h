// VARIANT: the tagged value that automation calls pass and return, with the
// types this system uses, and the argument block of IDispatch::Invoke.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/com_types.h"

struct IUnknown;
struct IDispatch;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IDispatch* pdispVal;
    IUnknown* punkVal;
    double dblVal;
  };
};
typedef VARIANT VARIANTARG;

// Sets the type to VT_EMPTY; the old content is not freed.
void VariantInit(VARIANTARG* value);
// Frees what the value owns (the BSTR, a reference of the object) and sets
// it to VT_EMPTY. DISP_E_BADVARTYPE for a type outside the list above.
HRESULT VariantClear(VARIANTARG* value);

// A VT_I4 value.
VARIANT VariantFromLong(LONG value);
// A VT_BSTR value holding `text` without copying it: the caller keeps
// ownership of the string (do not VariantClear the result).
VARIANT VariantFromBstr(BSTR text);

// The arguments of one Invoke call, last parameter first; a put carries one
// named argument, DISPID_PROPERTYPUT, for its value.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// Exception details that a server may fill on DISP_E_EXCEPTION; the caller
// frees its texts. The servers here report through the HRESULT alone and
// leave it untouched.
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  HRESULT scode;
};

/*
 * Prepares, frees and builds VARIANT values; the vt tag alone decides what VariantClear releases.
 */
#include "platform/com/variant.h"

#include "platform/com/dispatch.h"

void VariantInit(VARIANTARG* value) {
  if (!value) return;
  value->vt = VT_EMPTY;
  value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
  // The double spans the union's eight bytes, so the pointer and integer members read as zero too.
  value->dblVal = 0;
}

HRESULT VariantClear(VARIANTARG* value) {
  if (!value) return E_INVALIDARG;
  switch (value->vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I4:
    case VT_BOOL:
      break;
    case VT_BSTR:
      SysFreeString(value->bstrVal);
      break;
    case VT_DISPATCH:
      if (value->pdispVal) value->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (value->punkVal) value->punkVal->Release();
      break;
    default:
      // The value is left as it was, since what it owns is unknown.
      return DISP_E_BADVARTYPE;
  }
  VariantInit(value);
  return S_OK;
}

VARIANT VariantFromLong(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT VariantFromBstr(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

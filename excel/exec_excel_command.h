// ExecExcelCommand: one late-bound automation call, by member name.
//
// `flags` is DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT;
// `result` receives the member's result (initialised by the caller with
// VariantInit) or is null. After `argCount` come that many VARIANTs by
// value, in the order IDispatch::Invoke takes them (last parameter first).
// The arguments stay the caller's: nothing here clears or frees them.
// On failure `error` receives the text of the failed step; it is left
// untouched on success.
#pragma once

#include "platform/com/com.h"
#include "platform/win32/cstring.h"

BOOL ExecExcelCommand(WORD flags, VARIANT* result, IDispatch* object, LPCOLESTR name, CString& error,
                      int argCount, ...);

// The code of a failure beside its text, for a caller that tells the
// person what the code means (a Win32 error carried as an HRESULT): the
// HRESULT of the failed step, or, when the server raised an exception
// (DISP_E_EXCEPTION), the code it gave in the exception information. The
// text keeps the call's own HRESULT. E_POINTER for a null object. `code`
// (which may be null) is set on failure only, as `error` is.
BOOL ExecExcelCall(WORD flags, VARIANT* result, IDispatch* object, LPCOLESTR name, CString& error, HRESULT* code,
                   int argCount, ...);

// The two steps of ExecExcelCall apart, for a caller that calls one member
// many times (a cell's Range and Value): the member's id looked up once,
// then the call by that id. The texts are ExecExcelCommand's; `name` only
// names the member in them, the codes ExecExcelCall's.
BOOL LookUpExcelMember(IDispatch* object, LPCOLESTR name, DISPID* dispId, CString& error, HRESULT* code);
BOOL InvokeExcelMember(WORD flags, VARIANT* result, IDispatch* object, DISPID dispId, LPCOLESTR name, CString& error,
                       HRESULT* code, int argCount, ...);

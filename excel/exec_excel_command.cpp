#include "excel/exec_excel_command.h"

#include <cstdarg>

#include "platform/win32/codepage.h"

namespace {

// The member name as 8-bit text (ANSI code page, 256 bytes at most), for
// the messages only: it is made when a message needs it.
void NameText(LPCOLESTR name, char (&text)[256]) {
  text[0] = '\0';
  if (name && WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof(text), nullptr, nullptr) == 0)
    text[0] = '\0';
}

void SetCode(HRESULT* code, HRESULT value) {
  if (code) *code = value;
}

// The code an exception carries: its scode, filled in first when the
// server deferred that; the call's own HRESULT when it gives none. The
// texts the server put there are freed, as the caller of Invoke owns them.
HRESULT ExceptionCode(HRESULT hr, EXCEPINFO& exception) {
  if (hr == DISP_E_EXCEPTION && exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  if (hr == DISP_E_EXCEPTION && FAILED(exception.scode)) return exception.scode;
  return hr;
}

BOOL InvokeMember(WORD flags, VARIANT* result, IDispatch* object, DISPID dispId, LPCOLESTR name, CString& error,
                  HRESULT* code, int argCount, va_list list) {
  // Shallow copies of the arguments; no call of the system passes more
  // than a few, so they usually stay on the stack.
  if (argCount < 0) argCount = 0;
  VARIANT localArgs[4];
  VARIANT* args = argCount <= 4 ? localArgs : new VARIANT[static_cast<size_t>(argCount)];
  for (int i = 0; i < argCount; ++i) args[i] = va_arg(list, VARIANT);

  DISPID namedPut = DISPID_PROPERTYPUT;
  DISPPARAMS params = {args, nullptr, static_cast<UINT>(argCount), 0};
  if (flags & DISPATCH_PROPERTYPUT) {
    params.cNamedArgs = 1;
    params.rgdispidNamedArgs = &namedPut;
  }

  EXCEPINFO exception = {};
  HRESULT hr = object->Invoke(dispId, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &params, result, &exception, nullptr);
  if (args != localArgs) delete[] args;
  const HRESULT failure = ExceptionCode(hr, exception);
  if (FAILED(hr)) {
    char nameText[256];
    NameText(name, nameText);
    error.Format("Функция IDispatch::Invoke(\"%s\"=%08lx) вернула ошибку 0x%08lx", nameText,
                 static_cast<unsigned long>(static_cast<ULONG>(dispId)),
                 static_cast<unsigned long>(static_cast<ULONG>(hr)));
    SetCode(code, failure);
    return FALSE;
  }
  return TRUE;
}

BOOL NullObject(CString& error, HRESULT* code) {
  error = "NULL IDispatch passed to ExecExcelCommand()";
  SetCode(code, E_POINTER);
  return FALSE;
}

}  // namespace

BOOL LookUpExcelMember(IDispatch* object, LPCOLESTR name, DISPID* dispId, CString& error, HRESULT* code) {
  if (!object) return NullObject(error, code);
  *dispId = DISPID_UNKNOWN;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, dispId);
  if (FAILED(hr)) {
    *dispId = DISPID_UNKNOWN;
    char nameText[256];
    NameText(name, nameText);
    error.Format("Функция IDispatch::GetIDsOfNames(\"%s\") вернула ошибку 0x%08lx", nameText,
                 static_cast<unsigned long>(static_cast<ULONG>(hr)));
    SetCode(code, hr);
    return FALSE;
  }
  return TRUE;
}

BOOL InvokeExcelMember(WORD flags, VARIANT* result, IDispatch* object, DISPID dispId, LPCOLESTR name, CString& error,
                       HRESULT* code, int argCount, ...) {
  if (!object) return NullObject(error, code);
  va_list list;
  va_start(list, argCount);
  BOOL ok = InvokeMember(flags, result, object, dispId, name, error, code, argCount, list);
  va_end(list);
  return ok;
}

namespace {

BOOL CallByName(WORD flags, VARIANT* result, IDispatch* object, LPCOLESTR name, CString& error, HRESULT* code,
                int argCount, va_list list) {
  DISPID dispId = DISPID_UNKNOWN;
  if (!LookUpExcelMember(object, name, &dispId, error, code)) return FALSE;
  return InvokeMember(flags, result, object, dispId, name, error, code, argCount, list);
}

}  // namespace

BOOL ExecExcelCommand(WORD flags, VARIANT* result, IDispatch* object, LPCOLESTR name, CString& error, int argCount,
                      ...) {
  va_list list;
  va_start(list, argCount);
  BOOL ok = CallByName(flags, result, object, name, error, nullptr, argCount, list);
  va_end(list);
  return ok;
}

BOOL ExecExcelCall(WORD flags, VARIANT* result, IDispatch* object, LPCOLESTR name, CString& error, HRESULT* code,
                   int argCount, ...) {
  va_list list;
  va_start(list, argCount);
  BOOL ok = CallByName(flags, result, object, name, error, code, argCount, list);
  va_end(list);
  return ok;
}

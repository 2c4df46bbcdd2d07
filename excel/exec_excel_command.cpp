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

}  // namespace

namespace {

BOOL InvokeMember(WORD flags, VARIANT* result, IDispatch* object, DISPID dispId, LPCOLESTR name, CString& error,
                  int argCount, va_list list) {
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

  HRESULT hr = object->Invoke(dispId, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &params, result, nullptr, nullptr);
  if (args != localArgs) delete[] args;
  if (FAILED(hr)) {
    char nameText[256];
    NameText(name, nameText);
    error.Format("Функция IDispatch::Invoke(\"%s\"=%08lx) вернула ошибку 0x%08lx", nameText,
                 static_cast<unsigned long>(static_cast<ULONG>(dispId)),
                 static_cast<unsigned long>(static_cast<ULONG>(hr)));
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL LookUpExcelMember(IDispatch* object, LPCOLESTR name, DISPID* dispId, CString& error) {
  if (!object) {
    error = "NULL IDispatch passed to ExecExcelCommand()";
    return FALSE;
  }
  *dispId = DISPID_UNKNOWN;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, dispId);
  if (FAILED(hr)) {
    *dispId = DISPID_UNKNOWN;
    char nameText[256];
    NameText(name, nameText);
    error.Format("Функция IDispatch::GetIDsOfNames(\"%s\") вернула ошибку 0x%08lx", nameText,
                 static_cast<unsigned long>(static_cast<ULONG>(hr)));
    return FALSE;
  }
  return TRUE;
}

BOOL InvokeExcelMember(WORD flags, VARIANT* result, IDispatch* object, DISPID dispId, LPCOLESTR name,
                       CString& error, int argCount, ...) {
  if (!object) {
    error = "NULL IDispatch passed to ExecExcelCommand()";
    return FALSE;
  }
  va_list list;
  va_start(list, argCount);
  BOOL ok = InvokeMember(flags, result, object, dispId, name, error, argCount, list);
  va_end(list);
  return ok;
}

BOOL ExecExcelCommand(WORD flags, VARIANT* result, IDispatch* object, LPCOLESTR name, CString& error,
                      int argCount, ...) {
  DISPID dispId = DISPID_UNKNOWN;
  if (!LookUpExcelMember(object, name, &dispId, error)) return FALSE;
  va_list list;
  va_start(list, argCount);
  BOOL ok = InvokeMember(flags, result, object, dispId, name, error, argCount, list);
  va_end(list);
  return ok;
}

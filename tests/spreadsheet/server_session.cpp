/*
 * Drives the spreadsheet server through IDispatch, as an automation client would, for tests built
 * on ServerTest. SetUp obtains the application, workbooks, workbook and sheet objects; the Put
 * helpers reach a range through GetRange and set one property on it by name through CallMember.
 * TearDown quits, releases the four objects and compares the count of live objects with the one
 * taken at the start, so a reference that a test leaks fails that test.
 */
#include "tests/spreadsheet/server_session.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/com/dispatch_object.h"
#include "platform/spreadsheet/spreadsheet_server.h"
#include "platform/win32/codepage.h"

// Looks the member up by name, then invokes it. If the lookup fails, result is left untouched, so
// callers must check the HRESULT before reading it. Automation expects arguments last to first;
// args is passed on in the order given.
HRESULT CallMember(IDispatch* object, const char16_t* name, WORD flags, VARIANT* result,
                   std::vector<VARIANT> args) {
  DISPID id;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params = {args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  // A property put must pass its new value as an argument named DISPID_PROPERTYPUT.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  if (result) VariantInit(result);
  return object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &params, result, nullptr, nullptr);
}

// Converts in two calls, the first to count the UTF-16 units and the second to fill the string.
// Empty input returns early because the conversion rejects a length of 0.
std::u16string Utf16(const std::string& utf8) {
  if (utf8.empty()) return std::u16string();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::u16string s(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &s[0], n);
  return s;
}

std::vector<std::string> CScratchFolder::Entries() const { return TempFolder::Entries(path()); }

void ServerTest::SetUp() {
  ASSERT_FALSE(m_folder.Path().empty());
  // Counted before the first object is created, so that TearDown can expect the same number again.
  m_liveBefore = CDispatchObject::LiveObjects();
  void* application = nullptr;
  ASSERT_EQ(S_OK, CreateSpreadsheetApplication(IID_IDispatch, &application));
  m_application = static_cast<IDispatch*>(application);
  VARIANT result;
  ASSERT_EQ(S_OK, CallMember(m_application, u"Workbooks", DISPATCH_PROPERTYGET, &result));
  // The reference held by result passes to the member, which is why result is reused without being
  // cleared.
  m_workbooks = result.pdispVal;
  ASSERT_EQ(S_OK, CallMember(m_workbooks, u"Add", DISPATCH_METHOD, &result));
  m_workbook = result.pdispVal;
  ASSERT_EQ(S_OK, CallMember(m_application, u"ActiveSheet", DISPATCH_PROPERTYGET, &result));
  ASSERT_EQ(VT_DISPATCH, result.vt);
  m_sheet = result.pdispVal;
}

void ServerTest::TearDown() {
  if (m_application) {
    EXPECT_EQ(S_OK, CallMember(m_application, u"Quit", DISPATCH_METHOD, nullptr));
  }
  for (IDispatch* object : {m_sheet, m_workbook, m_workbooks, m_application})
    if (object) object->Release();
  // Must follow the releases above, or the fixture's own objects would be counted as leaks.
  EXPECT_EQ(m_liveBefore, CDispatchObject::LiveObjects()) << "automation objects left alive";
}

// On success the caller owns the range and must release it; on failure *range is null.
HRESULT ServerTest::GetRange(const std::string& address, IDispatch** range) {
  std::u16string text = Utf16(address);
  BSTR bstr = SysAllocString(text.c_str());
  VARIANT result;
  HRESULT hr = CallMember(m_sheet, u"Range", DISPATCH_PROPERTYGET, &result, {VariantFromBstr(bstr)});
  SysFreeString(bstr);
  *range = SUCCEEDED(hr) ? result.pdispVal : nullptr;
  return hr;
}

HRESULT ServerTest::PutValue(const std::string& address, const std::u16string& text) {
  IDispatch* range;
  HRESULT hr = GetRange(address, &range);
  if (FAILED(hr)) return hr;
  // The explicit length keeps any null character inside the text, where SysAllocString would stop.
  BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  hr = CallMember(range, u"Value", DISPATCH_PROPERTYPUT, nullptr, {VariantFromBstr(bstr)});
  SysFreeString(bstr);
  range->Release();
  return hr;
}

// Goes through the range's Font object, releasing it and the range afterwards. The value stays the
// caller's to free.
HRESULT ServerTest::PutFont(const std::string& address, const char16_t* property, VARIANT value) {
  IDispatch* range;
  HRESULT hr = GetRange(address, &range);
  if (FAILED(hr)) return hr;
  VARIANT font;
  hr = CallMember(range, u"Font", DISPATCH_PROPERTYGET, &font);
  if (SUCCEEDED(hr)) {
    hr = CallMember(font.pdispVal, property, DISPATCH_PROPERTYPUT, nullptr, {value});
    font.pdispVal->Release();
  }
  range->Release();
  return hr;
}

HRESULT ServerTest::PutColumnWidth(const std::string& address, LONG width) {
  IDispatch* range;
  HRESULT hr = GetRange(address, &range);
  if (FAILED(hr)) return hr;
  hr = CallMember(range, u"ColumnWidth", DISPATCH_PROPERTYPUT, nullptr, {VariantFromLong(width)});
  range->Release();
  return hr;
}

HRESULT ServerTest::SaveAs(const std::string& path) {
  std::u16string text = Utf16(path);
  BSTR bstr = SysAllocString(text.c_str());
  HRESULT hr = CallMember(m_workbook, u"SaveAs", DISPATCH_METHOD, nullptr, {VariantFromBstr(bstr)});
  SysFreeString(bstr);
  return hr;
}

// Leaves m_workbook set, so TearDown still releases it and a test must not.
HRESULT ServerTest::CloseWorkbook() {
  VARIANT no;
  VariantInit(&no);
  no.vt = VT_BOOL;
  no.boolVal = VARIANT_FALSE;
  return CallMember(m_workbook, u"Close", DISPATCH_PROPERTYGET, nullptr, {no});
}

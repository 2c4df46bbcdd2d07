/*
 * Implements a scripted automation server that answers the client under test in place of the
 * spreadsheet program. Registration points g_server at the test's FakeExcelServer and installs a
 * factory for the application object; from there each object-valued member returns another
 * CFakeObject of a matching kind. A call passes Invoke, which may raise a planned exception, and
 * then InvokeMember, which logs it and returns a planned failure, an object or plain success. The
 * objects reach the script and the log through g_server, so it must stay set as long as they are
 * in use.
 */
#include "tests/excel/fake_excel.h"

#include "platform/com/dispatch_object.h"
#include "platform/spreadsheet/spreadsheet_server.h"
#include "platform/win32/codepage.h"

namespace {

// Not owned. It is used without a null check, so it has to be set before a fake object is created
// or called.
FakeExcelServer* g_server = nullptr;

const CLSID kFakeClsid = {0xFA4E0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// The base class gets this table for resolving names, and MemberName searches it backwards, so the
// ids must stay unique. The cast on Quit avoids a narrowing error inside the braces, as 0xdeadbeef
// exceeds the signed 32-bit maximum.
const DispatchMember kMembers[] = {
    {u"Visible", 0x1},        {u"Workbooks", 0x2},     {u"ActiveSheet", 0x3},
    {u"Quit", static_cast<DISPID>(0xdeadbeefu)},      {u"Add", 0xb5},
    {u"Worksheets", 0x5},     {u"Close", 0x6},         {u"SaveAs", 0x7},
    {u"Range", 0x8},          {u"Value", 0x9},         {u"Font", 0xa},
    {u"ColumnWidth", 0xb},    {u"Name", 0x10},         {u"Bold", 0x11},
    {u"Italic", 0x12},        {u"Underline", 0x13},    {u"Strikethrough", 0x14},
    {u"Color", 0x15},         {u"Size", 0x16},         {u"DisplayAlerts", 0x17},
};
const int kMemberCount = sizeof(kMembers) / sizeof(kMembers[0]);

std::string Utf8(const char16_t* text, size_t length) {
  // WideCharToMultiByte treats a length of zero as an error, so empty text returns early.
  // Otherwise the first call measures the bytes and the second fills the buffer.
  if (!text || length == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &s[0], n, nullptr, nullptr);
  return s;
}

std::string MemberName(DISPID id) {
  for (const DispatchMember& m : kMembers)
    if (m.id == id) return Utf8(m.name, std::char_traits<char16_t>::length(m.name));
  return "?";
}

// Strings are quoted so that the log tells the text "5" from the number 5; a type without a case
// appears as its vt number.
std::string ArgText(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4: return std::to_string(v.lVal);
    case VT_BOOL: return v.boolVal ? "true" : "false";
    case VT_BSTR: return "\"" + Utf8(v.bstrVal, SysStringLen(v.bstrVal)) + "\"";
    default: return "vt=" + std::to_string(v.vt);
  }
}

class CFakeObject : public CDispatchObject {
 public:
  explicit CFakeObject(std::string kind) : CDispatchObject(kMembers, kMemberCount), m_kind(std::move(kind)) {}

  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    std::string name = Utf8(names[0], std::char_traits<char16_t>::length(names[0]));
    // Planned look-up failures go by the bare member name, whatever the object's kind, and leave
    // no entry in calls.
    auto failure = g_server->failNames.find(name);
    if (failure != g_server->failNames.end()) return failure->second;
    return CDispatchObject::GetIDsOfNames(riid, names, count, lcid, ids);
  }

  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argErr) override {
    const std::string member = MemberName(id);
    auto raised = g_server->raiseInvoke.find(m_kind + "." + member);
    // The qualified key wins over the bare one: with both "Range(C2).Value" and "Value" planned,
    // C2 gets the first code and other ranges the second.
    if (raised == g_server->raiseInvoke.end()) raised = g_server->raiseInvoke.find(member);
    if (raised == g_server->raiseInvoke.end())
      return CDispatchObject::Invoke(id, riid, lcid, flags, params, result, exception, argErr);
    // A raised call does not reach InvokeMember, so this shorter entry without flags or arguments
    // is its whole trace.
    g_server->calls.push_back(m_kind + "." + member + " raised");
    if (exception) {
      *exception = EXCEPINFO{};
      // By COM convention the caller frees both strings.
      exception->bstrSource = SysAllocString(u"Fake Excel");
      exception->bstrDescription = SysAllocString(u"the fake's exception");
      exception->scode = raised->second;
    }
    return DISP_E_EXCEPTION;
  }

 protected:
  HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override {
    std::string member = MemberName(id);
    std::string call = m_kind + "." + member + " ";
    // The flags are compared whole, so a combination such as method and get, 1 + 2, is logged as
    // "flags=3".
    call += flags == DISPATCH_METHOD ? "method" : flags == DISPATCH_PROPERTYGET ? "get"
            : flags == DISPATCH_PROPERTYPUT ? "put" : "flags=" + std::to_string(flags);
    // COM passes arguments in reverse, so the last argument of a call is logged first.
    for (UINT i = 0; i < params.cArgs; ++i) call += " " + ArgText(params.rgvarg[i]);
    // A property put must carry its value as the one argument named DISPID_PROPERTYPUT; a put
    // built otherwise is marked in the log, which makes the expected text differ.
    if ((flags & DISPATCH_PROPERTYPUT) &&
        (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
      call += " (put without its named argument)";
    // Logged before the planned failure is looked up, so failed calls appear in the log as well.
    g_server->calls.push_back(call);

    auto failure = g_server->failInvoke.find(member);
    if (failure != g_server->failInvoke.end()) return failure->second;
    if (!result) return S_OK;
    std::string kind;
    if (member == "Workbooks") kind = "Workbooks";
    if (member == "Add") kind = "Workbook";
    if (member == "Worksheets") kind = "Worksheets";
    if (member == "ActiveSheet") kind = "Worksheet";
    if (member == "Font") kind = "Font";
    // The address becomes part of the kind, so later calls on the object are logged as, for
    // example, "Range(A1).Value".
    if (member == "Range" && params.cArgs == 1 && params.rgvarg[0].vt == VT_BSTR)
      kind = "Range(" + Utf8(params.rgvarg[0].bstrVal, SysStringLen(params.rgvarg[0].bstrVal)) + ")";
    if (!kind.empty() && !g_server->noObject.count(member)) {
      result->vt = VT_DISPATCH;
      // The new object's first reference passes to the caller through the result.
      result->pdispVal = new CFakeObject(kind);
    }
    return S_OK;
  }

 private:
  std::string m_kind;
};

HRESULT CreateFakeApplication(REFIID riid, void** object) {
  ++g_server->applicationsCreated;
  CFakeObject* application = new CFakeObject("Application");
  HRESULT hr = application->QueryInterface(riid, object);
  // Drops the creation reference. After a successful QueryInterface the caller's reference keeps
  // the object alive; after a failed one this destroys it.
  application->Release();
  return hr;
}

}  // namespace

FakeExcelRegistration::FakeExcelRegistration(FakeExcelServer& server) {
  g_server = &server;
  RegisterComClass(u"Excel.Application", kFakeClsid, CreateFakeApplication);
}

FakeExcelRegistration::~FakeExcelRegistration() {
  // The real server is registered before the pointer is cleared, so the fake's factory cannot be
  // reached with a null g_server.
  RegisterSpreadsheetServer();
  g_server = nullptr;
}

void FakeExcelTest::SetUp() {
  g_server = &m_server;
  m_liveBefore = CDispatchObject::LiveObjects();
  RegisterComClass(u"Excel.Application", kFakeClsid, CreateFakeApplication);
}

void FakeExcelTest::TearDown() {
  RegisterSpreadsheetServer();
  EXPECT_EQ(m_liveBefore, CDispatchObject::LiveObjects()) << "automation objects left alive";
  g_server = nullptr;
}

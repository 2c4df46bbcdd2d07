/*
 * Exercises BSTR and VARIANT handling, late-bound calls through CDispatchObject, and object
 * creation by registered class name. A small counter object is the subject: the dispatch test
 * calls it by name and id, and a registry test hands it out from a factory. LiveObjects() is read
 * before and after a step, so a leaked reference shows as a changed count. Registration and COM
 * initialization outlive a single call, so the registry fixture undoes both after its tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/com.h"
#include "platform/com/dispatch_object.h"

namespace {

// An object with one property "Number" (get and put) and one method "Twice".
class CCounterObject : public CDispatchObject {
 public:
  CCounterObject() : CDispatchObject(kMembers, 2) {}
  LONG m_number = 0;

 protected:
  // A put is handled for id 1 alone; other calls must pass IsGetOrMethod and bring no arguments.
  // Ids are not checked against the table here: 7 would be answered like 2, so the
  // DISP_E_MEMBERNOTFOUND expected for 7 has to come from the base class.
  HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override {
    HRESULT hr;
    if (id == 1 && (flags & DISPATCH_PROPERTYPUT)) {
      const VARIANT* value;
      if (FAILED(hr = GetPutValue(flags, params, &value))) return hr;
      return ArgToLong(*value, &m_number);
    }
    if (!IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
    if (FAILED(hr = CheckArgCount(params, 0, 0))) return hr;
    // A null result is allowed: the call succeeds without giving a value. With m_number at 21, id
    // 1 gives 21 and id 2 gives 42.
    if (result) {
      result->vt = VT_I4;
      result->lVal = id == 1 ? m_number : m_number * 2;
    }
    return S_OK;
  }

 private:
  static const DispatchMember kMembers[2];
};
const DispatchMember CCounterObject::kMembers[2] = {{u"Number", 1}, {u"Twice", 2}};

TEST(BstrTest, KeepsLengthAndEmbeddedZeros) {
  // The zero in the middle makes the stored length matter: a scan for the terminator would give 1,
  // not 3. Three 2-byte characters make 6 bytes.
  const char16_t text[] = {u'a', 0, u'b'};
  BSTR bstr = SysAllocStringLen(text, 3);
  ASSERT_NE(nullptr, bstr);
  EXPECT_EQ(3u, SysStringLen(bstr));
  EXPECT_EQ(6u, SysStringByteLen(bstr));
  EXPECT_EQ(u'b', bstr[2]);
  EXPECT_EQ(0, bstr[3]);
  // The call may move the text, so it takes the address of bstr, and the later free must use the
  // updated pointer.
  EXPECT_TRUE(SysReAllocStringLen(&bstr, u"Книга", 5));
  EXPECT_EQ(std::u16string(u"Книга"), std::u16string(bstr, SysStringLen(bstr)));
  SysFreeString(bstr);
  EXPECT_EQ(0u, SysStringLen(nullptr));
  EXPECT_EQ(nullptr, SysAllocString(nullptr));
  SysFreeString(nullptr);
}

TEST(VariantTest, ClearFreesTheTextAndReleasesTheObject) {
  long before = CDispatchObject::LiveObjects();
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_DISPATCH;
  // The variant takes over the reference the new object starts with, so clearing it destroys the
  // object.
  value.pdispVal = new CCounterObject();
  EXPECT_EQ(before + 1, CDispatchObject::LiveObjects());
  EXPECT_EQ(S_OK, VariantClear(&value));
  EXPECT_EQ(VT_EMPTY, value.vt);
  EXPECT_EQ(before, CDispatchObject::LiveObjects());

  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(u"text");  // freed, as the sanitizer build checks
  EXPECT_EQ(S_OK, VariantClear(&value));
  value.vt = 0x4000;  // VT_BYREF alone: not a type of ours
  EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&value));
}

TEST(DispatchObjectTest, ResolvesNamesAndChecksCalls) {
  CCounterObject* object = new CCounterObject();
  DISPID id = 0;
  LPOLESTR names[2] = {const_cast<LPOLESTR>(u"nUMBER"), const_cast<LPOLESTR>(u"Extra")};
  EXPECT_EQ(S_OK, object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  EXPECT_EQ(1, id);
  DISPID ids[2];
  EXPECT_EQ(DISP_E_UNKNOWNNAME, object->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids));
  EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, object->GetIDsOfNames(IID_IDispatch, names, 1, LOCALE_USER_DEFAULT, &id));

  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_I4;
  arg.lVal = 21;
  // The value of a put must be a named argument with the id DISPID_PROPERTYPUT. The same value
  // passed unnamed is refused below.
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS putParams = {&arg, &put, 1, 1};
  EXPECT_EQ(S_OK, object->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &putParams, nullptr, nullptr, nullptr));
  DISPPARAMS unnamedPut = {&arg, nullptr, 1, 0};
  EXPECT_EQ(DISP_E_PARAMNOTOPTIONAL,
            object->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamedPut, nullptr, nullptr, nullptr));

  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT result;
  EXPECT_EQ(S_OK, object->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
  EXPECT_EQ(VT_I4, result.vt);
  EXPECT_EQ(42, result.lVal);
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, object->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &unnamedPut, &result, nullptr, nullptr));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, object->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
  EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, object->Invoke(2, IID_IUnknown, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));

  void* unknown = nullptr;
  EXPECT_EQ(S_OK, object->QueryInterface(IID_IUnknown, &unknown));
  // The pointer still holds the result of the previous call, so the null check shows that a
  // refusal clears it.
  EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(GUID{1, 2, 3, {4}}, &unknown));
  EXPECT_EQ(nullptr, unknown);
  // The new object's own reference and the one from QueryInterface make two; the refused request
  // added none. The object is gone after the second Release.
  EXPECT_EQ(1u, object->Release());
  EXPECT_EQ(0u, object->Release());
}

const CLSID kTestClsid = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

class ClassRegistryTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends the body early. In a complete run it balances the one
  // CoInitialize that each body leaves open.
  void TearDown() override {
    UnregisterComClass(u"Brevan.Test");
    CoUninitialize();
  }
};

TEST_F(ClassRegistryTest, CreatesRegisteredClassesOnly) {
  CLSID clsid;
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Brevan.Test", &clsid));

  RegisterComClass(u"Brevan.Test", kTestClsid, [](REFIID riid, void** object) {
    // The object starts with one reference, and a successful QueryInterface adds the caller's.
    // Releasing the first leaves the caller as sole owner, or destroys the object if the interface
    // was refused.
    CCounterObject* counter = new CCounterObject();
    HRESULT hr = counter->QueryInterface(riid, object);
    counter->Release();
    return hr;
  });
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"brevan.TEST", &clsid));
  EXPECT_TRUE(clsid == kTestClsid);

  // Starts non-null so that the failed creation can be seen to clear it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CO_E_NOTINITIALIZED, CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object));
  EXPECT_EQ(nullptr, object);
  EXPECT_EQ(S_OK, CoInitialize(nullptr));
  EXPECT_EQ(S_FALSE, CoInitialize(nullptr));
  CoUninitialize();

  // Built before the count is taken, so it does not disturb the comparison below.
  CCounterObject outer;
  EXPECT_EQ(CLASS_E_NOAGGREGATION, CoCreateInstance(clsid, &outer, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object));
  long before = CDispatchObject::LiveObjects();
  ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object));
  EXPECT_EQ(before + 1, CDispatchObject::LiveObjects());
  static_cast<IDispatch*>(object)->Release();
  EXPECT_EQ(before, CDispatchObject::LiveObjects());
  EXPECT_EQ(E_NOINTERFACE, CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, GUID{9, 9, 9, {9}}, &object));
}

TEST_F(ClassRegistryTest, NameWithoutServerIsNotRegisteredAsClass) {
  // With an empty factory the name still resolves to its class id, but creating the object fails.
  RegisterComClass(u"Brevan.Test", kTestClsid, ComClassFactory());
  CLSID clsid;
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"Brevan.Test", &clsid));
  CoInitialize(nullptr);
  void* object = nullptr;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object));
  UnregisterComClass(u"Brevan.Test");
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Brevan.Test", &clsid));
}

}  // namespace

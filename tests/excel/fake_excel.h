// A stand-in "Excel.Application" for the client tests: it records every
// call and fails the members it is told to, at name look-up or at the call,
// or raises an exception from them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/com.h"

struct FakeExcelServer {
  // "Kind.Member flags args", e.g. "Application.Visible put 0",
  // "Range(A1).Value put \"text\"", "Workbook.Close get false".
  std::vector<std::string> calls;
  std::map<std::string, HRESULT> failNames;   // member -> GetIDsOfNames result
  std::map<std::string, HRESULT> failInvoke;  // member -> Invoke result
  // Member ("SaveAs") or object and member ("Range(C2).Value") -> the code
  // of an exception the call raises: DISP_E_EXCEPTION, with the code and a
  // description in the caller's exception information.
  std::map<std::string, HRESULT> raiseInvoke;
  std::set<std::string> noObject;             // member whose get succeeds without an object
  int applicationsCreated = 0;
};

// The fake under "Excel.Application" for the object's life, the real
// server back afterwards: for fixtures that drive the client from above
// (an export run) and so cannot be a FakeExcelTest.
class FakeExcelRegistration {
 public:
  explicit FakeExcelRegistration(FakeExcelServer& server);
  ~FakeExcelRegistration();
  FakeExcelRegistration(const FakeExcelRegistration&) = delete;
  FakeExcelRegistration& operator=(const FakeExcelRegistration&) = delete;
};

// Registers the fake under "Excel.Application" for the test and puts the
// real server back afterwards; checks that no automation object outlives
// the test.
class FakeExcelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  FakeExcelServer m_server;
  long m_liveBefore = 0;
};

// The DISPIDs the fake gives: "Add" 0xb5, "Quit" 0xdeadbeef, "Range" 8,
// "Visible" 1, "Workbooks" 2; others as listed in fake_excel.cpp.

// A session with the real spreadsheet server driven by raw automation calls,
// and a scratch folder for the files it saves.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "tests/common/temp_folder.h"

// Calls a member by name; `args` last parameter first, as Invoke takes them.
HRESULT CallMember(IDispatch* object, const char16_t* name, WORD flags, VARIANT* result,
                   std::vector<VARIANT> args = {});
std::u16string Utf16(const std::string& utf8);

// A scratch folder for the files a test saves, removed with its content.
class CScratchFolder : public TempFolder {
 public:
  const std::string& Path() const { return path(); }
  std::string File(const std::string& name) const { return TempFolder::Path(name); }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "Range" on the sheet; the range's reference goes to the caller.
  HRESULT GetRange(const std::string& address, IDispatch** range);
  HRESULT PutValue(const std::string& address, const std::u16string& text);
  HRESULT PutFont(const std::string& address, const char16_t* property, VARIANT value);
  HRESULT PutColumnWidth(const std::string& address, LONG width);
  HRESULT SaveAs(const std::string& path);
  HRESULT CloseWorkbook();

  long m_liveBefore = 0;
  IDispatch* m_application = nullptr;
  IDispatch* m_workbooks = nullptr;
  IDispatch* m_workbook = nullptr;
  IDispatch* m_sheet = nullptr;
  CScratchFolder m_folder;
};

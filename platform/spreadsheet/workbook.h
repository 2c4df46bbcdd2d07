// CWorkbook: one workbook and its single worksheet. Members: "Worksheets",
// "SaveAs" (path; over an existing file only while the application's
// "DisplayAlerts" is off), "Close" (optional SaveChanges; an unsaved workbook is
// discarded). A closed workbook answers RPC_E_DISCONNECTED, as do the
// sheets, ranges and fonts taken from it.
#pragma once

#include "platform/com/dispatch_object.h"
#include "platform/spreadsheet/sheet_writer.h"

namespace spreadsheet {

class CWorkbooks;

class CWorkbook : public CDispatchObject {
 public:
  explicit CWorkbook(CWorkbooks* owner);

  HRESULT Create() { return m_writer.Create(); }
  // RPC_E_DISCONNECTED once closed.
  HRESULT CheckOpen() const { return m_owner ? S_OK : RPC_E_DISCONNECTED; }
  CSheetWriter& Writer() { return m_writer; }
  // Discards the content and leaves the collection (which may release the
  // last reference: nothing may touch the object after the call).
  void CloseWithoutSaving();

 protected:
  ~CWorkbook() override = default;
  HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override;

 private:
  HRESULT SaveAs(const DISPPARAMS& params);
  HRESULT Close(const DISPPARAMS& params);

  CWorkbooks* m_owner;  // not a reference: the collection holds this object; null once closed
  CSheetWriter m_writer;
  bool m_saved = false;
};

}  // namespace spreadsheet

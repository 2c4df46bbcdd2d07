// CApplication: the "Excel.Application" object. Members: "Visible" and
// "DisplayAlerts" (get and put; see CWorkbooks), "Workbooks", "ActiveSheet" (the active sheet of the workbook added
// last and still open, or no object), "Quit" (closes every workbook without
// saving; the instance answers RPC_E_DISCONNECTED afterwards),
// "DefaultFilePath" (get and put: the folder where the workbooks made from
// then on keep their data until SaveAs, which the caller names when it
// knows where the workbook goes: the disk that takes the workbook is then
// the one the data needs; see spool.h).
#pragma once

#include "platform/com/dispatch_object.h"

namespace spreadsheet {

class CWorkbooks;

class CApplication : public CDispatchObject {
 public:
  CApplication();

 protected:
  ~CApplication() override;
  HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override;

 private:
  CWorkbooks* m_workbooks;  // one reference
  bool m_visible = false;
  bool m_quit = false;
};

}  // namespace spreadsheet

// CWorksheets: a workbook's collection of worksheets. The system only holds
// it while the workbook is open; it has no members of its own.
#pragma once

#include "platform/com/dispatch_object.h"

namespace spreadsheet {

class CWorkbook;

class CWorksheets : public CDispatchObject {
 public:
  explicit CWorksheets(CWorkbook* workbook);

 protected:
  ~CWorksheets() override;
  HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override;

 private:
  CWorkbook* m_workbook;  // one reference
};

}  // namespace spreadsheet

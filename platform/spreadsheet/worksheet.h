// CWorksheet: the workbook's worksheet. Member: "Range" (an A1 cell or range
// address; XL_E_OBJECT_DEFINED for anything else or outside the sheet).
#pragma once

#include "platform/com/dispatch_object.h"

namespace spreadsheet {

class CWorkbook;

class CWorksheet : public CDispatchObject {
 public:
  explicit CWorksheet(CWorkbook* workbook);

 protected:
  ~CWorksheet() override;
  HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override;

 private:
  CWorkbook* m_workbook;  // one reference
};

}  // namespace spreadsheet

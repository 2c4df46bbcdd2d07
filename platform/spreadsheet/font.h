// CFont: the font of a range's cells. Members, all puts: "Name" (up to 31
// characters, none that XML cannot carry), "Bold", "Italic", "Strikethrough" (switches), "Underline"
// (-4142 none, 2 single, -4119 double, 4 and 5 the accounting styles),
// "Color" (0xBBGGRR: red in the low byte) and "Size" (1 to 409 points).
// A value out of range gives XL_E_OBJECT_DEFINED.
#pragma once

#include "platform/com/dispatch_object.h"
#include "platform/spreadsheet/a1_address.h"

namespace spreadsheet {

class CWorkbook;

class CFont : public CDispatchObject {
 public:
  CFont(CWorkbook* workbook, const CellRect& rect);

 protected:
  ~CFont() override;
  HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override;

 private:
  CWorkbook* m_workbook;  // one reference
  CellRect m_rect;
};

}  // namespace spreadsheet

/*
 * Keeps the workbook referenced while the collection object lives, and answers a member call with
 * DISP_E_MEMBERNOTFOUND, its member table being empty.
 */
#include "platform/spreadsheet/worksheets.h"

#include "platform/spreadsheet/workbook.h"

namespace spreadsheet {

CWorksheets::CWorksheets(CWorkbook* workbook) : CDispatchObject(nullptr, 0), m_workbook(workbook) {
  m_workbook->AddRef();
}

CWorksheets::~CWorksheets() { m_workbook->Release(); }

HRESULT CWorksheets::InvokeMember(DISPID, WORD, const DISPPARAMS&, VARIANT*) {
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace spreadsheet

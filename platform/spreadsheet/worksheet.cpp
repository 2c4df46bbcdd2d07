/*
 * Turns an A1 address into a range object on a workbook's sheet. The sheet holds a reference to
 * the workbook from construction to destruction, so the workbook object stays in memory even after
 * it is closed; InvokeMember therefore asks CheckOpen first.
 */
#include "platform/spreadsheet/worksheet.h"

#include "platform/spreadsheet/a1_address.h"
#include "platform/spreadsheet/dispids.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/workbook.h"

namespace spreadsheet {

namespace {
const DispatchMember kMembers[] = {
    {u"Range", DISPID_XL_RANGE},
};
}

CWorksheet::CWorksheet(CWorkbook* workbook)
    : CDispatchObject(kMembers, sizeof(kMembers) / sizeof(kMembers[0])), m_workbook(workbook) {
  m_workbook->AddRef();
}

CWorksheet::~CWorksheet() { m_workbook->Release(); }

HRESULT CWorksheet::InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) {
  HRESULT hr = m_workbook->CheckOpen();
  if (FAILED(hr)) return hr;
  if (id != DISPID_XL_RANGE || !IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
  if (FAILED(hr = CheckArgCount(params, 1, 1))) return hr;
  BSTR address;
  if (FAILED(hr = ArgToText(params.rgvarg[0], &address))) return hr;
  CellRect rect;
  if (!ParseA1Range(address, SysStringLen(address), &rect)) return XL_E_OBJECT_DEFINED;
  // The range is given the workbook and not this sheet object, so it takes nothing from the sheet
  // but the workbook pointer.
  ReturnObject(result, new CRange(m_workbook, rect));
  return S_OK;
}

}  // namespace spreadsheet

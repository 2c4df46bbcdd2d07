/*
 * Creates workbooks on "Add" and keeps the open ones in m_open, with one reference to each. A
 * workbook leaves through Remove, which it calls itself from CloseWithoutSaving; CloseAll relies
 * on that to empty the list.
 */
#include "platform/spreadsheet/workbooks.h"

#include <algorithm>

#include "platform/spreadsheet/dispids.h"
#include "platform/spreadsheet/workbook.h"

namespace spreadsheet {

namespace {
const DispatchMember kMembers[] = {
    {u"Add", DISPID_XL_ADD},
};
}

CWorkbooks::CWorkbooks() : CDispatchObject(kMembers, sizeof(kMembers) / sizeof(kMembers[0])) {}

CWorkbooks::~CWorkbooks() { CloseAll(); }

CWorkbook* CWorkbooks::ActiveWorkbook() const { return m_open.empty() ? nullptr : m_open.back(); }

void CWorkbooks::Remove(CWorkbook* workbook) {
  auto it = std::find(m_open.begin(), m_open.end(), workbook);
  if (it == m_open.end()) return;
  // Erased before Release, which may free the workbook, so m_open holds no dangling pointer. One
  // that is not in the list has returned above without losing a reference.
  m_open.erase(it);
  workbook->Release();
}

void CWorkbooks::CloseAll() {
  m_closed = true;
  while (!m_open.empty()) m_open.back()->CloseWithoutSaving();  // calls Remove
}

HRESULT CWorkbooks::InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) {
  if (m_closed) return RPC_E_DISCONNECTED;
  if (id != DISPID_XL_ADD || !IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
  HRESULT hr = CheckArgCount(params, 0, 0);
  if (FAILED(hr)) return hr;
  CWorkbook* workbook = new CWorkbook(this);
  if (FAILED(hr = workbook->Create())) {
    workbook->Release();
    return hr;
  }
  m_open.push_back(workbook);  // the collection keeps the first reference
  // A second reference, which goes out with the result.
  workbook->AddRef();
  ReturnObject(result, workbook);
  return S_OK;
}

}  // namespace spreadsheet

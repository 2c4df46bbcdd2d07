/*
 * Answers the automation calls on one workbook, whose content the sheet writer holds. A call
 * passes the open check, then the check for a property get or method call, and only then goes by
 * its id, so a closed workbook answers RPC_E_DISCONNECTED whatever was asked. A successful SaveAs
 * sets m_saved, which Close reads later. Closing clears m_owner, the sole mark of a closed
 * workbook, and leaves the collection.
 */
#include "platform/spreadsheet/workbook.h"

#include <string>

#include "platform/spreadsheet/dispids.h"
#include "platform/spreadsheet/path_bytes.h"
#include "platform/spreadsheet/workbooks.h"
#include "platform/spreadsheet/worksheets.h"

namespace spreadsheet {

namespace {
const DispatchMember kMembers[] = {
    {u"Worksheets", DISPID_XL_WORKSHEETS},
    {u"SaveAs", DISPID_XL_SAVEAS},
    {u"Close", DISPID_XL_CLOSE},
};
}

CWorkbook::CWorkbook(CWorkbooks* owner)
    : CDispatchObject(kMembers, sizeof(kMembers) / sizeof(kMembers[0])), m_owner(owner) {}

void CWorkbook::CloseWithoutSaving() {
  m_writer.Discard();
  // The owner is copied and cleared before Remove, which may release the last reference and free
  // this object. A second call finds null here and leaves the collection alone.
  CWorkbooks* owner = m_owner;
  m_owner = nullptr;
  if (owner) owner->Remove(this);
}

HRESULT CWorkbook::InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) {
  HRESULT hr = CheckOpen();
  if (FAILED(hr)) return hr;
  if (!IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
  switch (id) {
    case DISPID_XL_WORKSHEETS:
      if (FAILED(hr = CheckArgCount(params, 0, 0))) return hr;
      ReturnObject(result, new CWorksheets(this));
      return S_OK;
    case DISPID_XL_SAVEAS:
      return SaveAs(params);
    case DISPID_XL_CLOSE:
      return Close(params);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT CWorkbook::SaveAs(const DISPPARAMS& params) {
  HRESULT hr = CheckArgCount(params, 1, 1);
  if (FAILED(hr)) return hr;
  BSTR path;
  if (FAILED(hr = ArgToText(params.rgvarg[0], &path))) return hr;
  UINT length = SysStringLen(path);
  if (length == 0) return E_INVALIDARG;
  // A BSTR carries its own length and may hold a NUL inside; read as a C string, such a path would
  // end early and name another file.
  for (UINT i = 0; i < length; ++i)
    if (path[i] == 0) return E_INVALIDARG;
  // m_owner is not null here, as InvokeMember has passed CheckOpen.
  ExistingFile existing = m_owner->DisplayAlerts() ? ExistingFile::Refuse : ExistingFile::Replace;
  if (FAILED(hr = m_writer.SaveAs(PathBytes(path, length), existing))) return hr;
  m_saved = true;
  return S_OK;
}

HRESULT CWorkbook::Close(const DISPPARAMS& params) {
  HRESULT hr = CheckArgCount(params, 0, 1);
  if (FAILED(hr)) return hr;
  if (params.cArgs == 1) {
    // Only the last parameter given (SaveChanges) is read.
    bool saveChanges;
    if (FAILED(hr = ArgToBool(params.rgvarg[params.cArgs - 1], &saveChanges))) return hr;
    // Saving on close would need a file name: a hidden instance cannot ask.
    if (saveChanges && !m_saved) return E_NOTIMPL;
  }
  AddRef();  // the collection may hold the last reference
  CloseWithoutSaving();
  Release();
  return S_OK;
}

}  // namespace spreadsheet

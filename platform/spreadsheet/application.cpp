/*
 * Carries out the calls on the spreadsheet's root object. They arrive from the base class's
 * Invoke, and once Quit has run InvokeMember answers them with RPC_E_DISCONNECTED. The visible
 * flag is held here, the alerts flag and the workbooks belong to the one CWorkbooks object, and
 * the default folder is kept outside the object by the spool functions.
 */
#include "platform/spreadsheet/application.h"

#include <string>

#include "platform/com/bstr.h"
#include "platform/win32/codepage.h"

#include "platform/spreadsheet/dispids.h"
#include "platform/spreadsheet/path_bytes.h"
#include "platform/spreadsheet/spool.h"
#include "platform/spreadsheet/utf8_text.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/workbooks.h"
#include "platform/spreadsheet/worksheet.h"

namespace spreadsheet {

namespace {
// A member needs both a row here and a case in InvokeMember; with only one of them a call ends in
// DISP_E_MEMBERNOTFOUND.
const DispatchMember kMembers[] = {
    {u"Visible", DISPID_XL_VISIBLE},
    {u"Workbooks", DISPID_XL_WORKBOOKS},
    {u"ActiveSheet", DISPID_XL_ACTIVESHEET},
    {u"Quit", DISPID_XL_QUIT},
    {u"DisplayAlerts", DISPID_XL_DISPLAYALERTS},
    {u"DefaultFilePath", DISPID_XL_DEFAULTFILEPATH},
};
}

CApplication::CApplication()
    : CDispatchObject(kMembers, sizeof(kMembers) / sizeof(kMembers[0])), m_workbooks(new CWorkbooks()) {}

// Gives back the application's own reference; a caller that still holds the collection keeps it
// alive.
CApplication::~CApplication() { m_workbooks->Release(); }

HRESULT CApplication::InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) {
  if (m_quit) return RPC_E_DISCONNECTED;
  HRESULT hr;
  switch (id) {
    case DISPID_XL_VISIBLE:
    case DISPID_XL_DISPLAYALERTS: {
      bool alerts = id == DISPID_XL_DISPLAYALERTS;
      // The put bit is tested first, so a call that also carries a get bit is treated as a put.
      if (flags & DISPATCH_PROPERTYPUT) {
        const VARIANT* value;
        if (FAILED(hr = GetPutValue(flags, params, &value))) return hr;
        bool on;
        if (FAILED(hr = ArgToBool(*value, &on))) return hr;
        if (alerts)
          m_workbooks->SetDisplayAlerts(on);
        else
          m_visible = on;
        return S_OK;
      }
      if (!IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
      if (FAILED(hr = CheckArgCount(params, 0, 0))) return hr;
      if (result) {
        result->vt = VT_BOOL;
        result->boolVal = (alerts ? m_workbooks->DisplayAlerts() : m_visible) ? VARIANT_TRUE : VARIANT_FALSE;
      }
      return S_OK;
    }
    case DISPID_XL_DEFAULTFILEPATH: {
      if (flags & DISPATCH_PROPERTYPUT) {
        const VARIANT* value;
        if (FAILED(hr = GetPutValue(flags, params, &value))) return hr;
        BSTR folder;
        if (FAILED(hr = ArgToText(*value, &folder))) return hr;
        // The length comes from the BSTR's prefix, so zeros inside the text count and a null text
        // has length 0.
        SetSpoolFolder(PathBytes(folder, SysStringLen(folder)));
        return S_OK;
      }
      if (!IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
      if (FAILED(hr = CheckArgCount(params, 0, 0))) return hr;
      if (result) {
        const std::string folder = SpoolFolder();
        const int length = static_cast<int>(folder.size());
        // The first call only measures: three UTF-8 bytes for "/é" give 2 units. An empty folder
        // skips it, because MultiByteToWideChar treats a zero length as an error.
        const int wide = length ? MultiByteToWideChar(CP_UTF8, 0, folder.data(), length, nullptr, 0) : 0;
        // For an empty folder this is an allocated empty text, so null here means only that memory
        // ran out.
        BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
        if (!text) return E_OUTOFMEMORY;
        if (wide) MultiByteToWideChar(CP_UTF8, 0, folder.data(), length, text, wide);
        result->vt = VT_BSTR;
        // The caller now owns the text and frees it with VariantClear.
        result->bstrVal = text;
      }
      return S_OK;
    }
    case DISPID_XL_WORKBOOKS:
      if (!IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
      if (FAILED(hr = CheckArgCount(params, 0, 0))) return hr;
      // ReturnObject takes over or drops one reference; without this one, that would use up the
      // reference m_workbooks stands for.
      m_workbooks->AddRef();
      ReturnObject(result, m_workbooks);
      return S_OK;
    case DISPID_XL_ACTIVESHEET: {
      if (!IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
      if (FAILED(hr = CheckArgCount(params, 0, 0))) return hr;
      CWorkbook* workbook = m_workbooks->ActiveWorkbook();
      // Without an active workbook the call succeeds with a null object. Otherwise each read makes
      // a new CWorksheet, so two reads give different pointers.
      ReturnObject(result, workbook ? new CWorksheet(workbook) : nullptr);
      return S_OK;
    }
    case DISPID_XL_QUIT:
      if (!IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
      if (FAILED(hr = CheckArgCount(params, 0, 0))) return hr;
      m_workbooks->CloseAll();
      // Set last, so an exception from CloseAll leaves the application answering calls.
      m_quit = true;
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace spreadsheet

// CWorkbooks: the collection of open workbooks. Member: "Add" (a new, empty
// workbook, which becomes the active one). The collection holds a reference
// to each open workbook and lets it go when the workbook is closed.
#pragma once

#include <vector>

#include "platform/com/dispatch_object.h"

namespace spreadsheet {

class CWorkbook;

class CWorkbooks : public CDispatchObject {
 public:
  CWorkbooks();

  // The workbook added last that is still open; null when none is.
  CWorkbook* ActiveWorkbook() const;
  // Called by a workbook that was closed: drops the collection's reference.
  void Remove(CWorkbook* workbook);
  // Closes every workbook without saving; "Add" fails afterwards.
  void CloseAll();
  // The application's "DisplayAlerts": while it is on, a save never
  // replaces a file, there being nobody to ask; off, it replaces without
  // asking, as the instance's default answer is yes.
  bool DisplayAlerts() const { return m_displayAlerts; }
  void SetDisplayAlerts(bool on) { m_displayAlerts = on; }

 protected:
  ~CWorkbooks() override;
  HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override;

 private:
  std::vector<CWorkbook*> m_open;  // one reference each, oldest first
  bool m_closed = false;
  bool m_displayAlerts = true;
};

}  // namespace spreadsheet

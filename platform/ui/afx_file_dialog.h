// The save dialog of the framework, asked through the desktop.
#pragma once

#include "platform/ui/afx_wnd.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_PATHMUSTEXIST 0x00000800

class CFileDialog {
 public:
  // Only the save form (openFileDialog FALSE) is offered; an open dialog
  // answers IDCANCEL.
  CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);
  virtual ~CFileDialog() = default;

  // IDOK with the path chosen, IDCANCEL when the person cancelled. A name
  // without an extension gets the default extension, spelt as the filter's
  // first pattern spells it ("XLSX" with "*.xlsx" adds ".xlsx"). With
  // OFN_OVERWRITEPROMPT, a path where something exists is asked about
  // (Desktop::ConfirmOverwrite) with that extension added; "no" shows the
  // dialog again with the same name.
  virtual INT_PTR DoModal();
  CString GetPathName() const { return m_strPathName; }

 private:
  BOOL m_bOpenFileDialog;
  CString m_strDefExt;
  CString m_strFileName;
  DWORD m_dwFlags;
  CString m_strFilter;
  CWnd* m_pParentWnd;
  CString m_strPathName;
};

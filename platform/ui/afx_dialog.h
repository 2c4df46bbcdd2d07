// Dialogs: CDialog and CDialogEx, made from a dialog template, with data
// exchange between the dialog's fields and its controls.
#pragma once

#include "platform/ui/afx_controls.h"

class CDialog;

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;  // TRUE: controls to fields (saving); FALSE: loading
  CWnd* m_pDlgWnd;
  BOOL m_bFailed = FALSE;  // a control named in the exchange is missing
};

// Subclasses control `id` of the dialog into `control` (once).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);

  // Creates the window from the template, initialises it (OnInitDialog)
  // and shows it until EndDialog; returns EndDialog's result, -1 when the
  // template is missing.
  virtual INT_PTR DoModal();
  // Creates and initialises the window without showing it modally: the
  // command-line mode drives the dialog this way. FALSE without a template.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);
  // Runs DoDataExchange in one direction; FALSE when it failed.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  virtual BOOL OnInitDialog();

 protected:
  virtual void DoDataExchange(CDataExchange*) {}
  // Saves the fields (UpdateData(TRUE)) and ends with IDOK.
  virtual void OnOK();
  // Ends with IDCANCEL; nothing is saved.
  virtual void OnCancel();
  LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

 private:
  BOOL CreateAndInitialise();

  DECLARE_MESSAGE_MAP()
};

class CDialogEx : public CDialog {
 public:
  explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

  DECLARE_MESSAGE_MAP()
};

/*
 * Takes a dialog from its template to its result. CreateAndInitialise makes and attaches the
 * window, then sends WM_INITDIALOG, which reaches OnInitDialog through the message map and loads
 * the controls. DoModal goes on to run the desktop's modal loop and destroys the window; Create
 * leaves it standing.
 */
#include "platform/ui/afx_dialog.h"

#include "platform/ui/desktop.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  // UpdateData runs the exchange again and again; a control attached earlier is left as it is.
  if (control.m_hWnd) return;
  HWND window = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id);
  if (!window || !control.SubclassWindow(window)) pDX->m_bFailed = TRUE;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

BOOL CDialog::CreateAndInitialise() {
  const DialogTemplate* dialogTemplate = FindDialogTemplate(m_nIDTemplate);
  if (!dialogTemplate || m_hWnd) return FALSE;
  HWND window = CreateDialogWindow(*dialogTemplate, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
  Attach(window);
  // A FALSE answer means that OnInitDialog has placed the focus itself.
  if (SendMessage(WM_INITDIALOG, 0, 0)) {
    // The first control that takes the tab key gets the focus.
    for (HWND child : window->children) {
      if (child->style & WS_TABSTOP) {
        ::SetFocus(child);
        break;
      }
    }
  }
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  if (!CreateAndInitialise()) return -1;
  HWND window = m_hWnd;
  // OnInitDialog may already have called EndDialog; the loop is then skipped.
  if (!window->modalEnded) GetDesktop().RunModal(window);
  // Read before the window that holds it is destroyed; -1 when the loop returned without an
  // EndDialog.
  INT_PTR result = window->modalEnded ? window->modalResult : -1;
  ::DestroyWindow(window);
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  return CreateAndInitialise();
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed exchange keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

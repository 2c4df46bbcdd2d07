// The main dialog (template 102): the period to export in two date
// pickers, the three export buttons, the caption, version and link labels.
// The period is loaded from export1c.ini (else the previous quarter) when
// the dialog opens, and stored again only when it closes with "Закрыть".
#pragma once

#include "app/hyperlink_static.h"
#include "platform/ui/afxwin.h"

class CBrevanDlg : public CDialogEx {
 public:
  explicit CBrevanDlg(CWnd* pParent = nullptr);
  ~CBrevanDlg() override = default;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();

  DECLARE_MESSAGE_MAP()

  HICON m_hIcon;
  CDateTimeCtrl m_dtFrom;
  CDateTimeCtrl m_dtTo;
  CHyperlinkStatic m_wndLink;

 private:
  void InitInfoLabels();
  void LoadPeriod();
  void SavePeriod();
};

// The path of the tool's own settings file in the program folder.
CString GetExportSettingsPath();

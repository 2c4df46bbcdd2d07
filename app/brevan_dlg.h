// The main dialog (template 102): the period to export in two date
// pickers, the three export buttons, the caption, version and link labels.
// The period is loaded from export1c.ini (else the previous quarter) when
// the dialog opens, and stored again only when it closes with "Закрыть".
#pragma once

#include "app/hyperlink_static.h"
#include "export/export_run.h"
#include "platform/ui/afxwin.h"

class CBrevanDlg : public CDialogEx {
 public:
  explicit CBrevanDlg(CWnd* pParent = nullptr);
  ~CBrevanDlg() override = default;

  // The export buttons: each runs its report for the period of the pickers.
  void OnExportPurchasePayments();
  void OnExportSales();
  void OnExportOtherExpenses();

  // Where the exports find the shop database: the application object
  // unless another source is given (not owned).
  void SetShopDatabaseSource(CShopDatabaseSource* source) { m_pShopDatabase = source; }
  // How the last export ended.
  const ExportResult& GetLastExport() const { return m_lastExport; }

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
  CShopDatabaseSource* m_pShopDatabase;
  ExportResult m_lastExport;

 private:
  void InitInfoLabels();
  void LoadPeriod();
  void SavePeriod();
  void Export(CExportReport& report);
};

// The file the period is read from: export1c.ini in the program (shop)
// folder, or the user's own copy in his settings folder when the last save
// could not go to the shop folder and went there instead.
CString GetExportSettingsPath();

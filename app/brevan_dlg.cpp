/*
 * Lets the user pick a period and run one of three reports on it, and remembers that period
 * between starts. DoDataExchange drives the storage: filling the dialog attaches the controls and
 * loads the period, while saving, which the base class does on OK, writes it back. The period goes
 * to the shop folder's settings file, or to the user's copy when that write fails, and
 * GetExportSettingsPath decides which of the two counts at the next start. The export buttons read
 * the pickers directly through Export, so running a report stores nothing.
 */
#include "app/brevan_dlg.h"

#include <cstdint>

#include "app/about_dlg.h"
#include "app/brevan_app.h"
#include "app/build_settings.h"
#include "app/default_period.h"
#include "app/resource.h"
#include "export/other_expenses_report.h"
#include "export/purchase_payments_report.h"
#include "export/sales_report.h"
#include "platform/win32/file_io.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/profile.h"
#include "platform/win32/user_folders.h"
#include "support/bold_font.h"
#include "support/program_folder.h"
#include "support/settings_files.h"
#include "support/text_helpers.h"

namespace {
const char kSection[] = "General";
const char kDateStart[] = "Date start";
const char kDateStop[] = "Date stop";
// The user's own copy says which shop folder its period belongs to.
const char kShopFolder[] = "Shop folder";

bool UserCopyBelongsHere(const CString& path) {
  // A copy without the key reads as an empty string, which matches no real folder, so its period
  // is not used.
  char folder[4096];
  ::GetPrivateProfileStringA(kSection, kShopFolder, "", folder, sizeof folder, path);
  return GetProgramFolder() == folder;
}

// The moment a file was last written; 0 when it is not there.
int64_t WrittenAt(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  return FileTimeValue(data.ftLastWriteTime);
}

BOOL WritePeriod(const CString& path, const CTime& from, const CTime& to, CString& error) {
  // Each moment is stored as decimal seconds since 1970, so 1 March 2024 00:00 UTC becomes
  // 1709251200. The second key is written only if the first one succeeded.
  if (::WritePrivateProfileStringA(kSection, kDateStart, IntToText(static_cast<int32_t>(from.GetTime())), path) &&
      ::WritePrivateProfileStringA(kSection, kDateStop, IntToText(static_cast<int32_t>(to.GetTime())), path))
    return TRUE;
  error = path + " (" + SystemErrorText(GetLastError()) + ")";
  return FALSE;
}
}  // namespace

CString GetExportSettingsPath() {
  CString shop = SettingsFilePath(SettingsFile::ShopPeriod);
  // The user's copy holds the period while it is the later one: the last
  // save could not go to the shop folder.
  CString user = SettingsFilePath(SettingsFile::UserPeriod);
  // The comparison is strict and a missing file counts as 0, so with neither file present, or with
  // equal times, the shop file is chosen. A later successful save there makes it the newer one,
  // and the user's old copy is passed over without being deleted.
  if (!user.IsEmpty() && WrittenAt(user) > WrittenAt(shop) && UserCopyBelongsHere(user)) return user;
  return shop;
}

CBrevanDlg::CBrevanDlg(CWnd* pParent)
    : CDialogEx(IDD_BREVAN_DIALOG, pParent), m_pShopDatabase(dynamic_cast<CBrevanApp*>(AfxGetApp())) {
  m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

BEGIN_MESSAGE_MAP(CBrevanDlg, CDialogEx)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_BN_CLICKED(IDC_EXPORT_PURCHASE_PAYMENTS, &CBrevanDlg::OnExportPurchasePayments)
  ON_BN_CLICKED(IDC_EXPORT_SALES, &CBrevanDlg::OnExportSales)
  ON_BN_CLICKED(IDC_EXPORT_OTHER_EXPENSES, &CBrevanDlg::OnExportOtherExpenses)
END_MESSAGE_MAP()

void CBrevanDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  // The controls are attached before either branch, because LoadPeriod and SavePeriod work through
  // these members.
  DDX_Control(pDX, IDC_DATE_FROM, m_dtFrom);
  DDX_Control(pDX, IDC_DATE_TO, m_dtTo);
  DDX_Control(pDX, IDC_WEBSITE, m_wndLink);
  if (pDX->m_bSaveAndValidate) {
    // Any call of UpdateData(TRUE) ends up here and stores the period, not just closing with OK.
    SavePeriod();
  } else {
    InitInfoLabels();
    LoadPeriod();
  }
}

void CBrevanDlg::InitInfoLabels() {
  SetBoldFont(GetDlgItem(IDC_CAPTION));
  if (CWnd* version = GetDlgItem(IDC_VERSION)) version->SetWindowText(CString("Версия ") + GetVersionText());
  m_wndLink.m_strURL = kMakerWebAddress;
}

void CBrevanDlg::LoadPeriod() {
  CString path = GetExportSettingsPath();
  // The keys hold 32-bit values; -1 stands for "not stored".
  int start = static_cast<int>(::GetPrivateProfileIntA(kSection, kDateStart, -1, path));
  int stop = static_cast<int>(::GetPrivateProfileIntA(kSection, kDateStop, -1, path));
  __time64_t from = 0, to = 0;
  // The previous quarter is the starting value, and each stored key replaces its own bound. If
  // just the start is stored, the end still comes from the previous quarter.
  PreviousQuarter(CTime::GetCurrentTime().GetTime(), &from, &to);
  if (start != -1) from = static_cast<__time64_t>(start);
  if (stop != -1) to = static_cast<__time64_t>(stop);
  // A moment the picker cannot hold (before 1970, which a wrapped value
  // after 2038 becomes) leaves the picker at the current date.
  m_dtFrom.SetTime(CTime(from));
  m_dtTo.SetTime(CTime(to));
}

void CBrevanDlg::SavePeriod() {
  CTime from(0), to(0);
  m_dtFrom.GetTime(from);
  m_dtTo.GetTime(to);
  CString shopError, userError;
  if (WritePeriod(SettingsFilePath(SettingsFile::ShopPeriod), from, to, shopError)) return;
  // The shop folder refuses this user: his own settings folder keeps the
  // period, and when that fails too he is told, rather than find the old
  // period at the next start.
  CString user = SettingsFilePath(SettingsFile::UserPeriod);
  // An empty path means no settings folder could be determined, so the message names the usual
  // place instead.
  if (user.IsEmpty()) {
    userError = "~/.config/brevan (" + CString(SystemErrorText(ERROR_PATH_NOT_FOUND)) + ")";
  } else if (!MakeUserSettingsFolder()) {
    userError = GetUserSettingsFolder() + " (" + SystemErrorText(GetLastError()) + ")";
  } else if (::WritePrivateProfileStringA(kSection, kShopFolder, GetProgramFolder(), user) &&
             WritePeriod(user, from, to, userError)) {
    // Both the folder key and the period are in place. The key goes first, since
    // UserCopyBelongsHere rejects a copy without it.
    return;
  } else if (userError.IsEmpty()) {
    // WritePeriod fills userError itself, so an empty one here means that writing the folder key
    // failed.
    userError = user + " (" + SystemErrorText(GetLastError()) + ")";
  }
  AfxMessageBox("Не удалось запомнить период: ни в " + shopError + ", ни в " + userError);
}

BOOL CBrevanDlg::OnInitDialog() {
  // The base call runs DoDataExchange in the loading direction, so the controls are attached and
  // the period is set before the code below.
  CDialogEx::OnInitDialog();

  static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX, "system command ids keep the low four bits clear");
  if (CMenu* sysMenu = GetSystemMenu(FALSE)) {
    char text[256];
    CString aboutMenu(text, ::LoadStringA(AfxGetResourceHandle(), IDS_ABOUTBOX, text, sizeof text));
    // A string that cannot be loaded has length 0, and then neither the separator nor the item is
    // added.
    if (!aboutMenu.IsEmpty()) {
      sysMenu->AppendMenu(MF_SEPARATOR);
      sysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutMenu);
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  return TRUE;
}

void CBrevanDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so they are masked off before
  // comparing.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
  } else {
    CDialogEx::OnSysCommand(nID, lParam);
  }
}

void CBrevanDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // The added 1 rounds an odd gap up: a width of 37 with a 32 pixel icon gives x = 3.
    int x = (rect.Width() - cxIcon + 1) / 2;
    int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialogEx::OnPaint();
  }
}

HCURSOR CBrevanDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CBrevanDlg::OnExportPurchasePayments() {
  CPurchasePaymentsReport report;
  Export(report);
}

void CBrevanDlg::OnExportSales() {
  CSalesReport report;
  Export(report);
}

void CBrevanDlg::OnExportOtherExpenses() {
  COtherExpensesReport report;
  Export(report);
}

void CBrevanDlg::Export(CExportReport& report) {
  // Cleared first, so that GetLastExport does not return the previous run's result when there is
  // no database source.
  m_lastExport = ExportResult();
  if (!m_pShopDatabase) return;
  m_lastExport = RunExport(report, *m_pShopDatabase, *this, m_dtFrom, m_dtTo);
}

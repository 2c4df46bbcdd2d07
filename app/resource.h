// Resource and control ids of the program's dialogs.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_BREVAN_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_DATE_FROM 1000
#define IDC_DATE_TO 1001
#define IDC_EXPORT_PURCHASE_PAYMENTS 1002
#define IDC_ABOUT_WEBSITE 1003
#define IDC_EXPORT_SALES 1004
#define IDC_EXPORT_OTHER_EXPENSES 1005
#define IDC_WEBSITE 1006
#define IDC_CAPTION 1007
#define IDC_VERSION 1009

// The About entry of the system menu; system commands keep the low four
// bits for the system's own use.
#define IDM_ABOUTBOX 0x0010

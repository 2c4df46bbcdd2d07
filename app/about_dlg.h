// The About box (template 100), opened from the main dialog's system menu.
#pragma once

#include "platform/ui/afxwin.h"

class CAboutDlg : public CDialogEx {
 public:
  CAboutDlg();

  DECLARE_MESSAGE_MAP()
};

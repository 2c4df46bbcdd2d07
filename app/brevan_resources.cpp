/*
 * Builds in code what a resource script would otherwise supply: two dialog templates, a menu
 * string and the application icon. RegisterBrevanResources hands them to the UI layer under the
 * ids from app/resource.h, and the dialogs and LoadStringA or LoadIconA later find them by those
 * ids. It therefore has to run before the first dialog is created. Each control is listed as id,
 * class, text, x, y, width, height and style.
 */
#include "app/brevan_resources.h"

#include <cstdint>
#include <vector>

#include "app/build_settings.h"
#include "app/resource.h"
#include "platform/ui/resources.h"

namespace {

const DWORD kStatic = SS_LEFT;
// WS_TABSTOP lets the keyboard reach a control, so the buttons and pickers have it and the plain
// labels do not.
const DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;
const DWORD kPicker = DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN | WS_TABSTOP;

DialogTemplate MainDialog() {
  DialogTemplate d;
  d.style = DS_SHELLFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  d.exStyle = WS_EX_APPWINDOW;
  d.x = 0;
  d.y = 0;
  d.cx = 291;
  d.cy = 140;
  d.caption = "Люмора: Бреван";
  d.fontFace = "MS Shell Dlg";
  d.pointSize = 8;
  // Positions and sizes are in dialog units, which scale with the font, so changing the face or
  // point size resizes the whole layout. The order of the items is also the tab order. The version
  // text is a filler that CBrevanDlg::InitInfoLabels replaces, while the IDOK button is the one
  // that leads to the period being stored.
  d.items = {
      {IDC_DATE_FROM, ControlClass::DateTimePicker, "", 132, 42, 60, 15, kPicker},
      {IDC_DATE_TO, ControlClass::DateTimePicker, "", 228, 42, 62, 15, kPicker},
      {IDC_EXPORT_SALES, ControlClass::Button, "Выгрузить продажи...", 132, 66, 156, 14, kPushButton},
      {IDC_EXPORT_PURCHASE_PAYMENTS, ControlClass::Button, "Выгрузить оплату закупок...", 132, 80, 156, 14,
       kPushButton},
      {IDC_EXPORT_OTHER_EXPENSES, ControlClass::Button, "Выгрузить прочие расходы...", 132, 95, 156, 14,
       kPushButton},
      {IDOK, ControlClass::Button, "Закрыть", 132, 120, 156, 14, kPushButton},
      {IDC_STATIC, ControlClass::Static,
       "Эта программа выгрузит данные программы Люмора в Excel для последующей загрузки в 1С", 6, 6, 282, 30,
       kStatic},
      {IDC_STATIC, ControlClass::Static, "Выгружать данные за период с:", 6, 45, 120, 8, kStatic},
      {IDC_STATIC, ControlClass::Static, "по:", 203, 44, 20, 8, kStatic},
      {IDC_STATIC, ControlClass::Button, "", 6, 60, 120, 72, BS_GROUPBOX},
      {IDC_CAPTION, ControlClass::Static, "Люмора: Бреван", 12, 72, 108, 8, kStatic},
      {IDC_VERSION, ControlClass::Static, "Версия 1.0", 12, 84, 108, 8, kStatic},
      {IDC_WEBSITE, ControlClass::Static, kMakerWebAddress, 12, 96, 108, 8, kStatic},
  };
  return d;
}

DialogTemplate AboutBox() {
  DialogTemplate d;
  d.style = DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  d.exStyle = 0;
  d.x = 0;
  d.y = 0;
  d.cx = 181;
  d.cy = 92;
  d.caption = "О программе";
  d.fontFace = "MS Shell Dlg";
  d.pointSize = 8;
  // For a static control with SS_ICON the text names an icon resource, here 128, and is not shown
  // as text.
  d.items = {
      {IDC_STATIC, ControlClass::Static, "128", 14, 14, 21, 20, SS_ICON},
      {IDC_STATIC, ControlClass::Static, "Бреван", 42, 14, 114, 8, SS_LEFT | SS_NOPREFIX},
      {IDC_STATIC, ControlClass::Static, kMakerNotice, 42, 42, 114, 8, SS_LEFT},
      {IDOK, ControlClass::Button, "OK", 124, 71, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
      // The build's version, written into the template when it is built.
      {IDC_STATIC, ControlClass::Static, std::string("Версия ") + kBuildVersion, 42, 24, 126, 8, SS_LEFT},
      {IDC_ABOUT_WEBSITE, ControlClass::Static, kMakerWebAddress, 42, 54, 138, 8, SS_LEFT},
  };
  return d;
}

// The application icon, 32 by 32: a sheet of a workbook, a green header
// row over a white grid, with a drop shadow.
std::vector<uint32_t> ApplicationIcon() {
  const int size = 32;
  std::vector<uint32_t> pixels(size * size, 0x00000000u);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint32_t& p = pixels[static_cast<size_t>(y * size + x)];
      // The sheet covers x 3 to 27 and y 3 to 28. The shadow is the same rectangle moved by 2 both
      // ways, so it shows just as a strip along the right and bottom edges.
      bool sheet = x >= 3 && x <= 27 && y >= 3 && y <= 28;
      bool shadow = x >= 5 && x <= 29 && y >= 5 && y <= 30;
      if (sheet) {
        bool border = x == 3 || x == 27 || y == 3 || y == 28;
        bool header = y >= 4 && y <= 9;
        // Inside the border this gives vertical lines at x = 11 and 19 and horizontal ones at y =
        // 10, 15, 20 and 25. The header is tested first, so no line crosses it.
        bool gridLine = (x - 3) % 8 == 0 || (y - 10) % 5 == 0;
        if (border) p = 0xFF1E5E3Au;
        else if (header) p = 0xFF2E8B57u;
        else if (gridLine) p = 0xFF9CC8AEu;
        else p = 0xFFFFFFFFu;
      } else if (shadow) {
        p = 0x60000000u;
      }
    }
  }
  return pixels;
}

}  // namespace

void RegisterBrevanResources() {
  RegisterDialogTemplate(IDD_BREVAN_DIALOG, MainDialog());
  RegisterDialogTemplate(IDD_ABOUTBOX, AboutBox());
  RegisterStringResource(IDS_ABOUTBOX, "&About Brevan...");
  RegisterIconResource(IDR_MAINFRAME, 32, 32, ApplicationIcon());
}

// The members of the spreadsheet server and their fixed DISPIDs, and the
// status code that the server gives for a range address it cannot resolve.
#pragma once

#include "platform/com/com_types.h"

namespace spreadsheet {

enum SpreadsheetDispId : DISPID {
  DISPID_XL_VALUE = 0x06,
  DISPID_XL_BOLD = 0x60,
  DISPID_XL_COLOR = 0x63,
  DISPID_XL_ITALIC = 0x65,
  DISPID_XL_SIZE = 0x68,
  DISPID_XL_STRIKETHROUGH = 0x69,
  DISPID_XL_UNDERLINE = 0x6a,
  DISPID_XL_NAME = 0x6e,
  DISPID_XL_FONT = 0x92,
  DISPID_XL_ADD = 0xb5,
  DISPID_XL_RANGE = 0xc5,
  DISPID_XL_COLUMNWIDTH = 0xf2,
  DISPID_XL_CLOSE = 0x115,
  DISPID_XL_SAVEAS = 0x11c,
  DISPID_XL_QUIT = 0x12e,
  DISPID_XL_ACTIVESHEET = 0x133,
  DISPID_XL_DISPLAYALERTS = 0x157,
  DISPID_XL_DEFAULTFILEPATH = 0x40e,
  DISPID_XL_WORKSHEETS = 0x1ee,
  DISPID_XL_VISIBLE = 0x22e,
  DISPID_XL_WORKBOOKS = 0x23c,
};

// "Application-defined or object-defined error": an address that is no A1
// address or lies outside the sheet, a value out of a property's range.
#define XL_E_OBJECT_DEFINED (static_cast<HRESULT>(0x800A03ECL))

}  // namespace spreadsheet

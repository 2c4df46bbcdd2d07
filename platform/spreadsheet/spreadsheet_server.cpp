/*
 * Ties the program name and class id to a factory that makes a new application object on each
 * call.
 */
#include "platform/spreadsheet/spreadsheet_server.h"

#include "platform/com/class_registry.h"
#include "platform/spreadsheet/application.h"

const CLSID CLSID_SpreadsheetApplication = {0x00024500, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

HRESULT CreateSpreadsheetApplication(REFIID riid, void** object) {
  spreadsheet::CApplication* application = new spreadsheet::CApplication();
  HRESULT hr = application->QueryInterface(riid, object);
  // Gives up the creation reference: the caller's remains, or the object goes if QueryInterface
  // failed.
  application->Release();
  return hr;
}

void RegisterSpreadsheetServer() {
  RegisterComClass(u"Excel.Application", CLSID_SpreadsheetApplication, CreateSpreadsheetApplication);
}

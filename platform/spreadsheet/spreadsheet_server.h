// The spreadsheet automation server, registered as "Excel.Application".
// Program entry calls RegisterSpreadsheetServer once before any instance is
// created; CoCreateInstance then finds it in the in-process class registry.
#pragma once

#include "platform/com/com_types.h"

extern const CLSID CLSID_SpreadsheetApplication;

void RegisterSpreadsheetServer();

// A new application object as the interface riid (the registered factory).
HRESULT CreateSpreadsheetApplication(REFIID riid, void** object);

#include "app/process_settings.h"

#include <clocale>

#include "platform/spreadsheet/spreadsheet_server.h"
#include "platform/win32/codepage.h"
#include "platform/win32/process.h"

BOOL ApplyProcessSettings() {
  BOOL errors = SetProcessErrorMode();
  BOOL numeric = std::setlocale(LC_NUMERIC, "C") != nullptr;
  BOOL characters = UseAnsiCodePageForCharacterLocale();
  // Registering again replaces the entry of the same ProgID.
  RegisterSpreadsheetServer();
  return errors && numeric && characters;
}

// The Windows program's window comes in a later version; until then a
// person who starts brevan.exe without a command learns how to run an
// export from the command line.
#include "platform/ui/display_desktop.h"

#include "platform/win32/windows_calls.h"

namespace {

const char kTitle[] = "Brevan";
const char kText[] =
    "Окно программы появится в следующей версии.\n"
    "\n"
    "Пока выгрузку делает командная строка. Откройте командную строку в папке "
    "магазина и наберите, например:\n"
    "\n"
    "brevan.exe export purchases --from 01.01.2024 --to 31.01.2024\n"
    "\n"
    "Вместо purchases (закупки) можно указать sales (продажи) или expenses "
    "(прочие расходы). Все параметры: brevan.exe export --help";

}  // namespace

std::unique_ptr<DisplayDesktop> CreateDisplayDesktop(int /*argc*/, char** /*argv*/, std::string* error) {
  wincall::ShowMessage(kTitle, kText, false);
  *error = "окно программы появится в следующей версии; выгрузка: brevan.exe export --help";
  return nullptr;
}

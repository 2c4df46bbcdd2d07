#include "tests/ui/display.h"

#include <cstdlib>
#include <cstring>

#include "platform/win32/codepage.h"

DisplayDriver* TestDisplay() {
  static std::unique_ptr<DisplayDesktop> desktop;
  static std::unique_ptr<DisplayDriver> driver;
  static bool tried = false;
  if (!tried) {
    tried = true;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
      // The shop's machines run in Russian: the toolkit takes the locale
      // from the environment, dates and all. Characters are UTF-8, as
      // program entry makes them before the toolkit starts.
      setenv("LC_ALL", "ru_RU.UTF-8", 1);
      UseAnsiCodePageForCharacterLocale();
      static char name[] = "brevan-gui-tests";
      static char* argv[] = {name, nullptr};
      std::string error;
      desktop = CreateWxDesktop(1, argv, &error);
      if (desktop) driver = std::make_unique<DisplayDriver>(desktop.get());
    }
  }
  return driver.get();
}

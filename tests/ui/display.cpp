#include "tests/ui/display.h"

#include <cstdlib>
#include <cstring>

DisplayDesktop* Display() {
  static std::unique_ptr<DisplayDesktop> desktop;
  static bool tried = false;
  if (!tried) {
    tried = true;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
      static char name[] = "brevan-gui-tests";
      static char* argv[] = {name, nullptr};
      std::string error;
      desktop = CreateWxDesktop(1, argv, &error);
    }
  }
  return desktop.get();
}

bool RequireAll() {
  const char* value = std::getenv("BREVAN_REQUIRE_ALL");
  return value && std::strcmp(value, "1") == 0;
}

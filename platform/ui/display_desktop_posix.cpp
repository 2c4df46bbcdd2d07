/*
 * Makes the wxWidgets desktop the one that CreateDisplayDesktop returns.
 */
#include "platform/ui/display_desktop.h"

#include "platform/ui/wx_desktop.h"

std::unique_ptr<DisplayDesktop> CreateDisplayDesktop(int argc, char** argv, std::string* error) {
  return CreateWxDesktop(argc, argv, error);
}

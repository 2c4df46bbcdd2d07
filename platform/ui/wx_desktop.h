// The wxWidgets desktop: real dialogs on the display. This header is free
// of wx types; the view lives in wx_view.h, the desktop's own services
// (message boxes, the save dialog, the cursor, opening documents, the
// progress window) in wx_desktop.cpp.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/display_desktop.h"

// Starts wxWidgets on the display named by the environment and installs
// the wx desktop; null with a message when there is no display. The
// numeric locale stays "C" whatever locale the toolkit sets, so numbers the
// program writes never change. Destroying the desktop puts the console
// desktop back and ends the toolkit.
std::unique_ptr<DisplayDesktop> CreateWxDesktop(int argc, char** argv, std::string* error);

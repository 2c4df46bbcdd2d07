// The desktop on a display, as program entry starts it: the wxWidgets
// desktop on Linux (wx_desktop.h); on Windows, until its own view comes, a
// message box that tells how to run an export from the command line.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/desktop.h"

// The desktop on a display, as program entry holds it.
using DisplayDesktop = Desktop;

// Starts the desktop on the display; null with a message when there is
// none to start. Destroying it puts the console desktop back.
std::unique_ptr<DisplayDesktop> CreateDisplayDesktop(int argc, char** argv, std::string* error);

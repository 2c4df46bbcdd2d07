// Looks at the X display from outside the program under test.
#pragma once

#include <sys/types.h>

#include <string>

// How many top-level windows of process `pid` carry the title
// (_NET_WM_NAME, _NET_WM_PID); -1 when the display cannot be opened.
int CountTopLevelWindowsTitled(const std::string& title, pid_t pid);
// Raises the newest such window and gives it the keyboard, as a window
// manager does for the window a person clicks; false when there is none.
bool FocusTopLevelWindowTitled(const std::string& title, pid_t pid);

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

// A window manager runs on the display (_NET_SUPPORTING_WM_CHECK on the
// root window names its window).
bool WindowManagerRunning();

// What a top-level window asks of the window manager (_MOTIF_WM_HINTS and
// _NET_WM_WINDOW_TYPE); the bits are the Motif ones.
struct FrameHints {
  bool functionsGiven = false, decorationsGiven = false;
  unsigned long functions = 0;    // 2 resize, 4 move, 8 minimise, 16 maximise, 32 close
  unsigned long decorations = 0;  // 2 border, 4 resize handles, 8 title, 16 menu, 32 minimise, 64 maximise
  std::string windowType;         // "_NET_WM_WINDOW_TYPE_DIALOG", ...
};
// The newest such window's hints; false when it has none.
bool ReadFrameHints(const std::string& title, pid_t pid, FrameHints* hints);

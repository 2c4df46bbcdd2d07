// A small window manager (jwm, click to focus) on the test's display, for
// the cases that must hold with one as on a person's desktop.
#pragma once

#include <sys/types.h>

#include <string>

class WindowManager {
 public:
  WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  // Ends it.
  ~WindowManager();

  static bool Installed();
  // Starts it with a configuration written into `folder`; false when it
  // cannot be started or does not take the display within 5 s.
  bool Start(const std::string& folder);

 private:
  pid_t m_pid = -1;
};

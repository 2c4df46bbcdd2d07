/*
 * Runs jwm as a child process of the test: Start forks it and polls the display until a window
 * manager shows there, and the destructor ends and reaps it, also after a Start that timed out.
 */
#include "tests/ui/window_manager.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/ui/x_windows.h"

WindowManager::~WindowManager() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  waitpid(m_pid, &status, 0);
}

bool WindowManager::Installed() { return std::system("command -v jwm >/dev/null 2>&1") == 0; }

bool WindowManager::Start(const std::string& folder) {
  const std::string config = folder + "/jwmrc";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<JWM><FocusModel>click</FocusModel></JWM>\n";
  m_pid = fork();
  if (m_pid < 0) return false;
  if (m_pid == 0) {
    execlp("jwm", "jwm", "-f", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 100; ++i) {
    if (WindowManagerRunning()) return true;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // The child is already reaped here, so the destructor must not signal a number the system
      // may give to another process.
      m_pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

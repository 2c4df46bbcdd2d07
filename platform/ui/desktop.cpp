#include "platform/ui/desktop.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ui/console_desktop.h"
#include "platform/ui/gdi.h"

extern char** environ;

namespace {
Desktop* g_desktop = nullptr;
}

bool Desktop::ConfirmOverwrite(HWND owner, const std::string& path) {
  return ShowMessage(owner, path + " уже существует.\nВы хотите заменить его?", "Подтвердить сохранение в виде",
                     MB_YESNO | MB_ICONWARNING) == IDYES;
}

SIZE Desktop::DialogBaseUnits(const LOGFONTA& font) {
  SIZE all = ModelTextExtent(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return SIZE{(all.cx / 26 + 1) / 2, all.cy};
}

DeviceContext* Desktop::ClientContext(HWND window) { return new MeasuringContext(window); }
void Desktop::ReleaseContext(DeviceContext* dc) { delete dc; }
DeviceContext* Desktop::PaintContext(HWND window) { return new MeasuringContext(window); }
void Desktop::EndPaintContext(DeviceContext* dc) { delete dc; }

Desktop& GetDesktop() {
  static ConsoleDesktop console;
  return g_desktop ? *g_desktop : console;
}

void SetDesktop(Desktop* desktop) { g_desktop = desktop; }

bool StartDetachedProgram(const std::string& program, const std::string& argument) {
  // The middle child starts the program and ends at once, so the program
  // is adopted by init and reaped there.
  // Everything the child needs is made before fork: a forked child of a
  // threaded process must not allocate.
  std::string programCopy = program, argumentCopy = argument;
  char* argv[] = {&programCopy[0], &argumentCopy[0], nullptr};
  pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    // The program gets the signals the process may ignore back at their
    // defaults, as any program started from a shell.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    pid_t child = 0;
    int rc = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    _exit(rc == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OpenWithXdgOpen(const std::string& target) {
  return StartDetachedProgram("xdg-open", !target.empty() && target[0] == '-' ? "./" + target : target);
}

HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
  bool ok = file && *file && GetDesktop().OpenDocument(file);
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(ok ? 42 : SE_ERR_NOASSOC));
}

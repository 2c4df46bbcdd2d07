// Programs the desktop starts on Linux: without a shell, watched for a
// moment, adopted by init when they run on; documents open with xdg-open.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/ui/desktop.h"

extern char** environ;

int StartWatchedProgram(const std::string& program, const std::string& argument, int watchMilliseconds) {
  // The middle child starts the program, watches it for a while and ends,
  // so that a program still running is adopted by init and reaped there.
  // Everything the children need is made before fork: a forked child of a
  // threaded process must not allocate.
  std::string programCopy = program, argumentCopy = argument;
  char* argv[] = {&programCopy[0], &argumentCopy[0], nullptr};
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return 127;
  bool made = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
              posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
              posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0;
  if (!made) {
    posix_spawn_file_actions_destroy(&actions);
    return 127;
  }
  pid_t middle = fork();
  if (middle < 0) {
    posix_spawn_file_actions_destroy(&actions);
    return 127;
  }
  if (middle == 0) {
    // The program gets the signals the process may ignore back at their
    // defaults, and those it keeps out of its threads unblocked, as any
    // program started from a shell.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ) != 0) _exit(127);
    struct timespec tick = {0, 20 * 1000 * 1000};
    for (int waited = 0; waited < watchMilliseconds; waited += 20) {
      int status = 0;
      pid_t ended = waitpid(child, &status, WNOHANG);
      if (ended == child) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
      if (ended < 0 && errno != EINTR) _exit(0);
      nanosleep(&tick, nullptr);
    }
    _exit(0);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

bool StartDetachedProgram(const std::string& program, const std::string& argument) {
  return StartWatchedProgram(program, argument, 0) == 0;
}

bool OpenWithDefaultProgram(const std::string& target, std::string* why) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    *why = "нет дисплея (не задан DISPLAY)";
    return false;
  }
  // xdg-open tells a failure within moments; one that still runs after
  // that has started the application (some openers wait for it to close).
  int status = StartWatchedProgram("xdg-open", !target.empty() && target[0] == '-' ? "./" + target : target, 2000);
  switch (status) {
    case 0: return true;
    case 127: *why = "не найдена программа xdg-open"; break;
    case 2: *why = "xdg-open не нашёл файл"; break;
    case 3: *why = "нет программы, которая открывает такие файлы"; break;
    case 4: *why = "программа, которой открываются такие файлы, не смогла его открыть"; break;
    default: *why = "xdg-open завершился с кодом " + std::to_string(status); break;
  }
  return false;
}

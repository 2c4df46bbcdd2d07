// Console control handlers and events: a request to stop reaches the
// handler added last, a handler that does not take it leaves the default
// (the process ends by the signal), and an event set in a handler wakes the
// thread that waits for it. Each case runs in a child, so that its signals
// and handlers never reach the test program.
#include "platform/win32/console_control.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/win32/events.h"
#include "platform/win32/file_io.h"
#include "platform/win32/process.h"
#include "tests/win32/in_child.h"

namespace {

std::atomic<int> g_seen{0};
HANDLE g_event = nullptr;

BOOL Declines(DWORD) { return FALSE; }
BOOL TakesAndSets(DWORD type) {
  g_seen = 100 + static_cast<int>(type);
  SetEvent(g_event);
  return TRUE;
}

// How the child that runs `work` ended: its exit status, or 1000 + the
// signal that ended it.
int EndOfChild(void (*work)()) {
  pid_t pid = fork();
  if (pid == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace

TEST(ConsoleControl, TheHandlerAddedLastTakesTheEventAndAnEventWakesTheWaiter) {
  EXPECT_EQ(RunInChild([] {
              g_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
              if (!g_event) return std::string("no event");
              if (WaitForSingleObject(g_event, 0) != WAIT_TIMEOUT) return std::string("set at the start");
              SetConsoleCtrlHandler(Declines, TRUE);
              SetConsoleCtrlHandler(TakesAndSets, TRUE);
              std::thread waiter(
                  [] { g_seen = WaitForSingleObject(g_event, 10000) == WAIT_OBJECT_0 ? g_seen.load() : -1; });
              kill(getpid(), SIGTERM);
              waiter.join();
              std::string answer = std::to_string(g_seen.load());
              // Auto-reset: the wait took the event.
              answer += WaitForSingleObject(g_event, 0) == WAIT_TIMEOUT ? " cleared" : " still set";
              // Sent to this thread, which keeps it out: taken here.
              raise(SIGINT);
              TakeThisThreadsConsoleEvents();
              answer += " " + std::to_string(g_seen.load());
              CloseHandle(g_event);
              return answer;
            }),
            "102 cleared 100");  // SIGTERM is CTRL_CLOSE_EVENT, SIGINT CTRL_C_EVENT
  EXPECT_EQ(ExitStatusOfConsoleEvent(CTRL_C_EVENT), 130);
  EXPECT_EQ(ExitStatusOfConsoleEvent(CTRL_CLOSE_EVENT), 143);
}

TEST(ConsoleControl, AnEventNoHandlerTakesEndsTheProcessAsByDefault) {
  EXPECT_EQ(EndOfChild([] {
              SetConsoleCtrlHandler(Declines, TRUE);
              raise(SIGINT);
              TakeThisThreadsConsoleEvents();
              _exit(7);
            }),
            1000 + SIGINT);
  EXPECT_EQ(EndOfChild([] {
              SetConsoleCtrlHandler(TakesAndSets, TRUE);
              SetConsoleCtrlHandler(TakesAndSets, FALSE);
              kill(getpid(), SIGTERM);
              for (;;) pause();
            }),
            1000 + SIGTERM)
      << "a removed handler is asked no more";
  EXPECT_EQ(EndOfChild([] { TerminateProcess(GetCurrentProcess(), 9); }), 9);
}

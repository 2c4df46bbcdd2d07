// The brevan executable's command line: exit status and message of each
// way it can end before the dialog opens.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/common/temp_folder.h"

namespace {

struct Outcome {
  int status;
  std::string output;  // stdout and stderr together
};

// Runs brevan with the arguments (already quoted for the shell), without a
// display.
Outcome RunBrevan(const std::string& arguments) {
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" BREVAN_EXECUTABLE "' " + arguments + " 2>&1";
  Outcome outcome{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(ProgramEntryTest, ExitStatusAndMessageOfEachCommandLine) {
  TempFolder folder;
  folder.Write("plain", "x");
  struct Case {
    std::string arguments;
    int status;
    std::string firstLine;
  };
  const Case cases[] = {
      {"--folder '" + folder.Path("missing") + "'", 2, "brevan: нет такой папки: " + folder.Path("missing")},
      {"--folder='" + folder.Path("plain") + "'", 2, "brevan: нет такой папки: " + folder.Path("plain")},
      {"--folder", 2, "brevan: --folder: нужно значение"},
      {"--folder=", 2, "brevan: --folder: нужно значение"},
      {"--folder '" + folder.path() + "' --folder", 2, "brevan: --folder: нужно значение"},
      {"--bogus", 2, "brevan: неизвестный параметр: --bogus"},
      {"sales", 2, "brevan: неизвестная команда: sales"},
      {"--folder '" + folder.path() + "' export sales", 2, "brevan: команда export пишется сразу после brevan"},
      {"--help", 0, "Использование: brevan [--folder ПАПКА]"},
      {"-h", 0, "Использование: brevan [--folder ПАПКА]"},
      // A good command line without a display: the dialog cannot be shown.
      {"--folder '" + folder.path() + "'", 1, "brevan: не удалось открыть дисплей (задан ли DISPLAY?)"},
      {"--folder='" + folder.path() + "'", 1, "brevan: не удалось открыть дисплей (задан ли DISPLAY?)"},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunBrevan(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.output;
    EXPECT_EQ(outcome.output.substr(0, outcome.output.find('\n')), c.firstLine) << c.arguments;
    // A usage mistake is one line and the way to the help, not the help.
    if (c.status == 2) {
      EXPECT_EQ(outcome.output, c.firstLine + "\nСправка: brevan --help\n") << c.arguments;
    }
  }
  // The help is Russian; the option names stay as they are.
  std::string help = RunBrevan("--help").output;
  for (const char* option : {"--folder", "-h, --help", "--version", "brevan export --help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(help.find("Usage"), std::string::npos) << help;
  EXPECT_FALSE(folder.Exists("export1c.ini")) << "nothing is stored when the dialog never opened";
}

}  // namespace

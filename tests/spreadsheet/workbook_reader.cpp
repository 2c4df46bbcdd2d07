/*
 * Runs Python scripts through the shell so that tests can check workbooks with a second
 * implementation. Each entry point builds one command from quoted arguments and gives it to Run,
 * which gathers the output and reduces the exit status to a bool. The commands merge stderr into
 * stdout, so after a failure the same string holds the script's messages. ReadWorkbook alone
 * parses what comes back, into maps by cell and by column.
 */
#include "tests/spreadsheet/workbook_reader.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace {

const char kPython[] = "/usr/bin/python3";

std::string Quote(const std::string& s) {
  std::string q = "'";
  // A quote inside the text closes the string, adds an escaped quote and opens it again: a'b
  // becomes 'a'\''b'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool Run(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output->append(buffer, n);
  int status = pclose(pipe);
  // pclose gives a wait status, not an exit code; a script killed by a signal counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool WorkbookReaderAvailable(std::string* why) {
  std::string output;
  if (Run(std::string(kPython) + " -c 'import openpyxl' 2>&1", &output)) return true;
  *why = std::string("the workbook reader needs ") + kPython + " with openpyxl (Debian python3-openpyxl): " + output;
  return false;
}

bool ReadWorkbook(const std::string& path, WorkbookContent* content, std::string* error) {
  std::string output;
  bool ok = Run(std::string(kPython) + " " + Quote(BREVAN_READ_WORKBOOK_SCRIPT) + " " + Quote(path) + " 2>&1", &output);
  if (!ok) {
    *error = output;
    return false;
  }
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    size_t first = line.find(' ');
    size_t second = line.find(' ', first + 1);
    // Only the first two spaces split a line, so the rest may hold spaces: "width A 13" gives key
    // A and rest 13.
    if (first == std::string::npos || second == std::string::npos) continue;
    std::string kind = line.substr(0, first);
    std::string key = line.substr(first + 1, second - first - 1);
    std::string rest = line.substr(second + 1);
    if (kind == "cell") content->cells[key] = rest;
    if (kind == "width") content->widths[key] = rest;
  }
  return true;
}

bool ReadWorkbookPart(const std::string& path, const std::string& part, std::string* text) {
  return Run(std::string(kPython) + " " + Quote(BREVAN_READ_WORKBOOK_SCRIPT) + " --part " + Quote(part) + " " +
                 Quote(path) + " 2>&1",
             text);
}

bool RepackWorkbook(const std::string& source, const std::string& target, const std::string& options,
                    std::string* error) {
  return Run(std::string(kPython) + " " + Quote(BREVAN_REPACK_WORKBOOK_SCRIPT) + " " + Quote(source) + " " +
                 Quote(target) + " " + options + " 2>&1",
             error);
}

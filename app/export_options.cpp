/*
 * Turns the arguments of the export command into an ExportOptions, or into one message about the
 * first mistake met. A single pass over the arguments sorts them into the report name, options
 * with a value and flags, using two tables of member pointers. Checks that need the whole line,
 * such as the timeout's range and conflicting periods, follow the pass. A new option needs a field
 * and a row in one table.
 */
#include "app/export_options.h"

#include <cstdlib>
#include <cstring>

namespace {

// The options with a value, and where it goes.
struct ValueOption {
  const char* name;
  std::string ExportOptions::*value;
};
const ValueOption kValueOptions[] = {
    {"--from", &ExportOptions::from},     {"--to", &ExportOptions::to},
    {"--month", &ExportOptions::month},   {"--period", &ExportOptions::period},
    {"--output", &ExportOptions::output}, {"--folder", &ExportOptions::folder},
    {"--timeout", &ExportOptions::timeout},
};

// The options without one.
struct FlagOption {
  const char* name;
  bool ExportOptions::*flag;
};
const FlagOption kFlagOptions[] = {
    {"--overwrite", &ExportOptions::overwrite},
    {"--open", &ExportOptions::open},
    {"--help", &ExportOptions::help},
};

// An argument that starts an option: a dash and more, but not a negative
// number, which is a value (of --timeout, say) that the value's own check
// can name.
bool LooksLikeAnOption(const char* arg) {
  // A lone dash is not an option, so it can be given as a value.
  return arg[0] == '-' && arg[1] != '\0' && !(arg[1] >= '0' && arg[1] <= '9');
}

}  // namespace

bool ParseExportOptions(int argc, char** argv, ExportOptions* options, std::string* mistake) {
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    // After "--" every argument is taken as the report name, even one that starts with a dash.
    bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (!options->report.empty()) {
        *mistake = "лишний аргумент: " + arg;
        return false;
      }
      if (arg != "purchases" && arg != "sales" && arg != "expenses") {
        *mistake = "неизвестный отчёт: " + arg + " (purchases, sales или expenses)";
        return false;
      }
      options->report = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h") {
      options->help = true;
      continue;
    }
    // Only the first equals sign splits, so --output=a=b gives the value a=b. Without one, substr
    // takes the whole argument as the name.
    size_t equals = arg.find('=');
    std::string name = arg.substr(0, equals);
    bool found = false;
    for (const ValueOption& option : kValueOptions) {
      if (name != option.name) continue;
      found = true;
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < argc && !LooksLikeAnOption(argv[i + 1])) {
        // The next argument, unless it is an option itself.
        value = argv[++i];
      }
      // Catches --output= as well as an option at the end of the line or followed by another
      // option.
      if (value.empty()) {
        *mistake = name + ": нужно значение";
        return false;
      }
      // A repeated option overwrites the earlier value, so the last one wins.
      options->*option.value = value;
    }
    for (const FlagOption& option : kFlagOptions) {
      if (name != option.name) continue;
      found = true;
      if (equals != std::string::npos) {
        *mistake = name + " не принимает значения";
        return false;
      }
      options->*option.flag = true;
    }
    if (!found) {
      *mistake = "неизвестный параметр: " + name;
      return false;
    }
  }
  // Help needs no report or valid period, but a mistake found in the pass above has already been
  // reported instead.
  if (options->help) return true;
  if (!options->timeout.empty()) {
    char* end = nullptr;
    long seconds = std::strtol(options->timeout.c_str(), &end, 10);
    // strtol accepts leading spaces and signs, so the first character must be a digit too. A
    // number too large for long comes back as LONG_MAX and fails the upper bound.
    if (*end != '\0' || seconds < 1 || seconds > 86400 || options->timeout[0] < '0' || options->timeout[0] > '9') {
      *mistake = "--timeout: нужно число секунд от 1 до 86400: " + options->timeout;
      return false;
    }
    options->timeoutSeconds = static_cast<int>(seconds);
  }
  if (options->report.empty()) {
    *mistake = "не указан отчёт: purchases, sales или expenses";
    return false;
  }
  // One way to name the period.
  const std::pair<const std::string*, const char*> ways[] = {
      {&options->period, "--period"}, {&options->month, "--month"}, {&options->from, "--from"}, {&options->to, "--to"}};
  // The outer loop stops after --period and --month, each of which excludes every way after it.
  // The pair --from and --to is never compared, so they can be combined.
  for (int a = 0; a < 2; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      if (!ways[a].first->empty() && !ways[b].first->empty()) {
        *mistake = std::string(ways[a].second) + " и " + ways[b].second + " нельзя задавать вместе";
        return false;
      }
    }
  }
  return true;
}

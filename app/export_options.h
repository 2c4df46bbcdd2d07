// The command line of `brevan export`, read the GNU way: options and the
// report in any order, "--opt value" or "--opt=value", "--" ends the
// options, "-h" is "--help". The texts of its mistakes are Russian.
#pragma once

#include <string>

struct ExportOptions {
  std::string report;                 // purchases, sales or expenses
  std::string from, to;               // dates as given (YYYY-MM-DD or DD.MM.YYYY)
  std::string month;                  // YYYY-MM as given
  std::string period;                 // a named period as given
  std::string output, folder;
  std::string timeout;                // seconds as given, checked here
  int timeoutSeconds = 0;             // 0: no timeout
  bool overwrite = false;
  bool open = false;
  bool help = false;
};

// `argc`/`argv` are the arguments after "export". False with the mistake,
// one line without the program's name, when the command line is wrong;
// dates and names are checked later.
bool ParseExportOptions(int argc, char** argv, ExportOptions* options, std::string* mistake);

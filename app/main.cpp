// Program entry: `brevan` shows the main dialog on the desktop; `brevan
// export` makes one report without a display (app/export_command.h).
//
//   brevan [--folder DIR]   the dialog application; DIR is the shop folder
//                           (kesto.ini, kesto.db, kesto.exe, export1c.ini)
//                           instead of the one the settings name
//                           (support/shop_folder.h) or the executable's own
//   brevan export ...       see `brevan export --help`
//   brevan --help | --version
//
// Exit status of the dialog: 0 when it has closed, 2 for a bad command
// line, 1 when there is no display.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/brevan_app.h"
#include "app/export_command.h"
#include "app/process_settings.h"
#include "platform/ui/wx_desktop.h"
#include "platform/win32/files.h"
#include "support/shop_folder.h"
#include "support/text_helpers.h"

// The one application object.
CBrevanApp theApp;

namespace {

const char kUsage[] =
    "Usage: brevan [--folder DIR]\n"
    "       brevan export purchases|sales|expenses [options]\n"
    "       brevan --help | --version\n"
    "\n"
    "Shows the dialog that exports the shop's purchases, sales and other\n"
    "expenses for a period into .xlsx workbooks; `brevan export` makes one\n"
    "of them without a display (`brevan export --help` lists its options).\n"
    "\n"
    "  --folder DIR  the shop folder holding kesto.ini, kesto.db and the\n"
    "                program's own export1c.ini (default: \"shop folder\" in\n"
    "                [General] of ~/.config/brevan/brevan.ini, else of\n"
    "                /etc/brevan/brevan.ini, else the folder of this\n"
    "                executable)\n"
    "  --help        this text\n"
    "  --version     the program's version\n";

int BadCommandLine(const std::string& message) {
  std::fprintf(stderr, "brevan: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ApplyProcessSettings();
  // The shop folder that the settings name; a --folder of the command line
  // (the dialog's below, the export's in its own parser) comes before it.
  CString configured = GetConfiguredShopFolder();
  if (!configured.IsEmpty()) SetProgramFolderOverride(configured);
  if (argc >= 2 && std::strcmp(argv[1], "export") == 0) return RunExportCommand(argc - 2, argv + 2);
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("brevan %s\n", GetVersionText().GetString());
      return 0;
    }
    if (arg == "--folder") {
      if (i + 1 >= argc) return BadCommandLine("--folder needs a folder");
      folder = argv[++i];
      if (!FolderExistsAt(folder.c_str())) {
        return BadCommandLine("no such folder: " + folder);
      }
      continue;
    }
    // Commands (such as a command-line export) come before the options.
    return BadCommandLine("unknown argument: " + arg);
  }
  if (!folder.empty()) SetProgramFolderOverride(folder.c_str());

  std::string error;
  std::unique_ptr<DisplayDesktop> desktop = CreateWxDesktop(argc, argv, &error);
  if (!desktop) {
    std::fprintf(stderr, "brevan: %s\n", error.c_str());
    return 1;
  }
  // The toolkit has taken the person's locale: the process-wide settings
  // hold again.
  ApplyProcessSettings();
  int code = AfxWinMain();
  desktop.reset();
  return code;
}

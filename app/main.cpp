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
#include <cstdio>
#include <cstring>
#include <string>

#include "app/brevan_app.h"
#include "app/export_command.h"
#include "app/process_settings.h"
#include "platform/ui/display_desktop.h"
#include "platform/win32/files.h"
#include "platform/win32/program_entry.h"
#include "support/shop_folder.h"
#include "support/text_helpers.h"

// The one application object.
CBrevanApp theApp;

namespace {

const char kUsage[] =
    "Использование: brevan [--folder ПАПКА]\n"
    "               brevan export purchases|sales|expenses [ПАРАМЕТРЫ]\n"
    "               brevan --help | --version\n"
    "\n"
    "Показывает окно, которое выгружает закупки, продажи и прочие расходы\n"
    "магазина за период в книги Excel (.xlsx); brevan export делает одну из\n"
    "них без окна (его параметры: brevan export --help).\n"
    "\n"
    "  --folder ПАПКА  папка магазина, где лежат kesto.ini, kesto.db и\n"
    "                  export1c.ini программы (по умолчанию — «shop folder»\n"
    "                  в [General] файла ~/.config/brevan/brevan.ini, иначе\n"
    "                  файла /etc/brevan/brevan.ini, иначе папка программы)\n"
    "  -h, --help      эта справка\n"
    "  --version       версия программы\n";

// A usage mistake: one line saying what was wrong, and where the help is.
int BadCommandLine(const std::string& message) {
  std::fprintf(stderr, "brevan: %s\nСправка: brevan --help\n", message.c_str());
  return 2;
}

}  // namespace

int BrevanMain(int argc, char** argv) {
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
    if (arg == "--folder" || arg.rfind("--folder=", 0) == 0) {
      size_t equals = arg.find('=');
      folder.clear();
      if (equals != std::string::npos) folder = arg.substr(equals + 1);
      else if (i + 1 < argc) folder = argv[++i];
      if (folder.empty()) return BadCommandLine("--folder: нужно значение");
      if (!FolderExistsAt(folder.c_str())) {
        return BadCommandLine("нет такой папки: " + folder);
      }
      continue;
    }
    // Commands (such as a command-line export) come before the options.
    if (arg == "export") return BadCommandLine("команда export пишется сразу после brevan");
    return BadCommandLine((arg[0] == '-' ? "неизвестный параметр: " : "неизвестная команда: ") + arg);
  }
  if (!folder.empty()) SetProgramFolderOverride(folder.c_str());

  std::string error;
  std::unique_ptr<DisplayDesktop> desktop = CreateDisplayDesktop(argc, argv, &error);
  if (!desktop) {
    std::fprintf(stderr, "brevan: %s\n", error.c_str());
    return 1;
  }
  int code = AfxWinMain();
  desktop.reset();
  return code;
}

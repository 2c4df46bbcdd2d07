#include "app/process_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

#include "platform/spreadsheet/spreadsheet_server.h"
#include "platform/win32/codepage.h"

namespace {

void TakeClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one.
    int taken = open("/dev/null", O_RDONLY);
    if (taken >= 0 && taken != fd) close(taken);
  }
}

}  // namespace

BOOL ApplyProcessSettings() {
  TakeClosedStandardDescriptors();
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  BOOL numeric = std::setlocale(LC_NUMERIC, "C") != nullptr;
  BOOL characters = UseAnsiCodePageForCharacterLocale();
  // Registering again replaces the entry of the same ProgID.
  RegisterSpreadsheetServer();
  return numeric && characters;
}

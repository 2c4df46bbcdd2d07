// Programs the desktop starts on Windows (CreateProcessW, no console of
// their own); documents and addresses open through the shell
// (ShellExecuteW), as Explorer opens them.
#include <string>

#include "platform/ui/desktop.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/windows_calls.h"

namespace {
// ERROR_NO_ASSOCIATION: no program is registered for the kind of file.
const uint32_t kNoAssociation = 1155;
}  // namespace

int StartWatchedProgram(const std::string& program, const std::string& argument, int watchMilliseconds) {
  int code = wincall::StartProgram(program, argument, watchMilliseconds, nullptr);
  return code < 0 ? 127 : code;
}

bool StartDetachedProgram(const std::string& program, const std::string& argument) {
  return wincall::StartProgram(program, argument, 0, nullptr) == 0;
}

bool OpenWithDefaultProgram(const std::string& target, std::string* why) {
  uint32_t error = 0;
  if (wincall::OpenWithDefaultProgram(target, &error)) return true;
  *why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? std::string("файл не найден")
         : error == kNoAssociation                       ? std::string("нет программы, которая открывает такие файлы")
                                                                      : std::string(SystemErrorText(error));
  return false;
}

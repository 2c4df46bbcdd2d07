#include "app/export_output.h"

#include "platform/win32/environment.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/files.h"

std::string FinalOutput(const std::string& output, const char* fileName) {
  std::string path = AbsolutePathOf(output.c_str()).GetString();
  if (path.back() == '/' || FolderExistsAt(path.c_str())) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return (path == "/" ? path : path + "/") + fileName;
  }
  if (path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".xlsx";
  return path;
}

std::string WorkbookFolder(const std::string& output) {
  std::string target = FinalPathOf(output);
  return target.substr(0, target.rfind('/'));
}

/*
 * Turns the --output value into the absolute path of the workbook file, and follows that path to
 * its final target to find the folder that will hold it.
 */
#include "app/export_output.h"

#include "platform/win32/environment.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/files.h"
#include "platform/win32/path_text.h"

std::string FinalOutput(const std::string& output, const char* fileName) {
  std::string path = AbsolutePathOf(output.c_str()).GetString();
  if (IsPathSeparator(path.back()) || FolderExistsAt(path.c_str())) {
    while (path.size() > 1 && IsPathSeparator(path.back()) && IsPathSeparator(path[path.size() - 2])) path.pop_back();
    return JoinedPath(path, fileName);
  }
  const size_t slash = LastPathSeparator(path);
  // The search starts after the last separator, so a dot in a folder's name does not count:
  // /a.b/report becomes /a.b/report.xlsx.
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos && !SomethingExistsAt(path.c_str()))
    path += ".xlsx";
  return path;
}

std::string WorkbookFolder(const std::string& output) {
  std::string target = FinalPathOf(output);
  return target.substr(0, LastPathSeparator(target));
}

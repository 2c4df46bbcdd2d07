#include "platform/ui/console_desktop.h"

#include <cstdio>

#include "platform/ui/window_object.h"

int ConsoleDesktop::ShowMessage(HWND, const std::string& text, const std::string&, UINT type) {
  std::fprintf(stderr, "%s\n", text.c_str());
  // Without a person to ask, a question takes its first answer.
  switch (type & MB_TYPEMASK) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
  }
}

bool ConsoleDesktop::AskSavePath(HWND, const SaveFileRequest&, std::string* path) {
  if (m_savePath.empty()) return false;
  *path = m_savePath;
  return true;
}

bool ConsoleDesktop::OpenDocument(const std::string& target) { return OpenWithXdgOpen(target); }

void ConsoleDesktop::RunModal(HWND dialog) { EndDialog(dialog, IDCANCEL); }

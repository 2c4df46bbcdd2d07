// The desktop of the command-line mode: messages go to stderr, the save
// dialog is answered with the path given on the command line, and no
// window can be shown.
#pragma once

#include "platform/ui/desktop.h"

class ConsoleDesktop : public Desktop {
 public:
  // The path that the save dialog answers with; empty: it is cancelled.
  void SetSavePath(const std::string& path) { m_savePath = path; }

  int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  bool AskSavePath(HWND owner, const SaveFileRequest& request, std::string* path) override;
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  // Through xdg-open.
  bool OpenDocument(const std::string& target) override;
  // There is no display: the dialog ends at once with IDCANCEL.
  void RunModal(HWND dialog) override;

 private:
  std::string m_savePath;
};

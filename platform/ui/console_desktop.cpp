#include "platform/ui/console_desktop.h"

#include <unistd.h>

#include <cstdio>

#include "platform/ui/window_object.h"

int ConsoleDesktop::ShowMessage(HWND, const std::string& text, const std::string&, UINT type) {
  // A message never continues the progress line.
  if (m_lineShown) {
    std::fputc('\n', stderr);
    m_lineShown = false;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  // Without a person to ask, a question takes its first answer.
  switch (type & MB_TYPEMASK) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
  }
}

bool ConsoleDesktop::AskSavePath(HWND, const SaveFileRequest& request, std::string* path) {
  if (request.askedAgain) return false;
  m_refusedExisting = false;
  if (m_savePath.empty()) return false;
  *path = m_savePath;
  return true;
}

bool ConsoleDesktop::ConfirmOverwrite(HWND, const std::string&) {
  if (m_overwriteRule == OverwriteRule::Replace) return true;
  m_refusedExisting = true;
  return false;
}

bool ConsoleDesktop::OpenDocument(const std::string& target, std::string* why) {
  return OpenWithDefaultProgram(target, why);
}

void ConsoleDesktop::RunModal(HWND dialog) { EndDialog(dialog, IDCANCEL); }

bool ConsoleDesktop::ReportProgress(long rowsWritten) {
  if (!m_running) {
    m_running = true;
    // Asked once a run: a pipe or a file gets no progress at all.
    m_onTerminal = isatty(STDERR_FILENO) == 1;
    m_lineShown = false;
  }
  m_rows = rowsWritten;
  if (m_pace.Due() && m_onTerminal) ShowProgressLine();
  return true;
}

void ConsoleDesktop::EndProgress() {
  if (m_lineShown) {
    ShowProgressLine();
    std::fputc('\n', stderr);
  }
  m_pace.Restart();
  m_running = false;
  m_lineShown = false;
}

void ConsoleDesktop::ShowProgressLine() {
  // The text only grows, so a carriage return is enough to replace it.
  std::fprintf(stderr, "\rЗаписано строк: %ld, прошло %s", m_rows, m_pace.ElapsedText().c_str());
  std::fflush(stderr);
  m_lineShown = true;
}

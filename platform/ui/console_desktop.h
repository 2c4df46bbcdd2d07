// The desktop of the command-line mode: messages go to stderr, the save
// dialog is answered with the path given on the command line, an existing
// file is replaced or refused by the caller's rule, and no window can be
// shown. A long run's progress is one line on stderr when that is a
// terminal, and nothing otherwise.
#pragma once

#include "platform/ui/desktop.h"
#include "platform/ui/progress_pace.h"

class ConsoleDesktop : public Desktop {
 public:
  // What the overwrite question answers, there being nobody to ask.
  enum class OverwriteRule { Refuse, Replace };

  // The path that the save dialog answers with; empty: it is cancelled.
  void SetSavePath(const std::string& path) { m_savePath = path; }
  void SetOverwriteRule(OverwriteRule rule) { m_overwriteRule = rule; }
  // The last save dialog was cancelled because a file existed at the path
  // and the rule refused to replace it (nothing else is said about it: the
  // caller tells the person).
  bool RefusedExisting() const { return m_refusedExisting; }

  int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  // A dialog asked again after a refusal is cancelled: its one answer was
  // refused already.
  bool AskSavePath(HWND owner, const SaveFileRequest& request, std::string* path) override;
  bool ConfirmOverwrite(HWND owner, const std::string& path) override;
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  // Through xdg-open.
  bool OpenDocument(const std::string& target, std::string* why) override;
  // There is no display: the dialog ends at once with IDCANCEL.
  void RunModal(HWND dialog) override;

  // On a terminal: after about a second, "Записано строк: N, прошло M:SS"
  // rewritten in place a few times a second; EndProgress writes the last
  // count and ends the line. Never cancels.
  bool ReportProgress(long rowsWritten) override;
  void EndProgress() override;

 private:
  void ShowProgressLine();

  std::string m_savePath;
  OverwriteRule m_overwriteRule = OverwriteRule::Refuse;
  bool m_refusedExisting = false;

  // The progress of the run under way.
  ProgressPace m_pace;
  bool m_running = false;
  bool m_onTerminal = false;
  bool m_lineShown = false;
  long m_rows = 0;
};

// The progress window of a long run on the display: a small window over
// the dialog with the rows written so far, the time taken and a Cancel
// button. While it is shown, every other window of the program is
// disabled, so the dialog's own buttons cannot start a second run. Private
// to the wx view files.
#pragma once

#include <wx/wx.h>

#include <memory>
#include <string>

class wxWindowDisabler;

class ProgressWindow : public wxDialog {
 public:
  // Shows itself centred over `over` (null: the screen).
  explicit ProgressWindow(wxWindow* over);
  ~ProgressWindow() override;

  void ShowProgress(long rowsWritten, const std::string& elapsed);
  // Cancel, the close box or Esc was chosen.
  bool CancelAsked() const { return m_cancelAsked; }
  // Gives the other windows back and goes.
  void Finish();

 private:
  void AskCancel();

  wxStaticText* m_rows;
  wxStaticText* m_elapsed;
  wxButton* m_cancel;
  bool m_cancelAsked = false;
  std::unique_ptr<wxWindowDisabler> m_disabler;
};

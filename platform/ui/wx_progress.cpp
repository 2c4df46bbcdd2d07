/*
 * Shows a long run's progress and turns a cancel into a flag that the run reads. The constructor
 * shows the window, then disables the others; cancelling leaves it open, and Finish takes it down
 * when the run is done.
 */
#include "platform/ui/wx_progress.h"

#include <wx/utils.h>

#include "platform/ui/wx_drawing.h"

namespace {

wxString RowsText(long rows) { return FromUtf8("Записано строк: " + std::to_string(rows)); }
wxString ElapsedText(const std::string& elapsed) { return FromUtf8("Прошло: " + elapsed); }

}  // namespace

ProgressWindow::ProgressWindow(wxWindow* over)
    : wxDialog(over, wxID_ANY, FromUtf8("Выгрузка"), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  // Sized for more rows than a sheet holds, so the window keeps its size.
  m_rows = new wxStaticText(this, wxID_ANY, RowsText(9999999));
  m_elapsed = new wxStaticText(this, wxID_ANY, ElapsedText("0:00"));
  m_cancel = new wxButton(this, wxID_CANCEL, FromUtf8("Отмена"));
  column->Add(m_rows, 0, wxLEFT | wxRIGHT | wxTOP, 12);
  column->Add(m_elapsed, 0, wxLEFT | wxRIGHT | wxTOP, 12);
  column->Add(m_cancel, 0, wxALIGN_RIGHT | wxALL, 12);
  SetSizerAndFit(column);
  // Esc presses the wxID_CANCEL button.
  m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AskCancel(); });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
    AskCancel();
  });
  if (over) {
    CentreOnParent();
  } else {
    CentreOnScreen();
  }
  Show();
  m_disabler = std::make_unique<wxWindowDisabler>(this);
}

// Defined here because unique_ptr needs the complete wxWindowDisabler to delete it.
ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::ShowProgress(long rowsWritten, const std::string& elapsed) {
  m_rows->SetLabel(RowsText(rowsWritten));
  m_elapsed->SetLabel(ElapsedText(elapsed));
}

void ProgressWindow::AskCancel() {
  m_cancelAsked = true;
  m_cancel->Disable();
}

void ProgressWindow::Finish() {
  // The other windows are enabled before this one goes, so that the focus can return to one of
  // them. Destroy deletes the object, so it must come from new and not be used afterwards.
  m_disabler.reset();
  Destroy();
}

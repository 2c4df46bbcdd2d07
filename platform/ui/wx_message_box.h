// The message box of the wx desktop (private to the view files and their
// test driver), as a Windows message box looks: the text beside the icon,
// broken into lines at blanks, and a long path at its separators rather
// than inside a name; buttons of their normal size in a row below it,
// right-aligned; Enter takes the first button, Esc closes a box without a
// question and answers No to one.
#pragma once

#include <wx/wx.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/windows_types.h"

class MessageBoxView : public wxDialog {
 public:
  // `type` as MessageBoxA takes it: the buttons (MB_OK, MB_OKCANCEL,
  // MB_YESNO) and the icon.
  MessageBoxView(wxWindow* parent, const std::string& text, const std::string& caption, UINT type);

  // The button chosen: IDOK, IDCANCEL, IDYES, IDNO.
  int Ask();

  const std::string& text() const { return m_text; }
  const std::vector<std::string>& lines() const { return m_lines; }
  bool yesNo() const { return m_yesNo; }

 private:
  std::string m_text;
  std::vector<std::string> m_lines;
  bool m_yesNo = false;
};

// `text` in lines no wider than `width` as `measure` gives widths: the
// text's own line ends kept, breaks at blanks, a word too long for a line
// broken after a "/" (else where it must be).
std::vector<std::string> BreakMessageLines(const std::string& text, int width,
                                           const std::function<int(const std::string&)>& measure);

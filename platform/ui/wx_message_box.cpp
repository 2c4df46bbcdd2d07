/*
 * Shows a modal message box whose text is wrapped before the dialog is laid out. The constructor
 * measures with the dialog's own font, breaks the text into lines, and builds the icon, text and
 * buttons from the bits of the type. Ask then runs the dialog and turns the wx id it ended with
 * into the matching Win32 answer. The wrapping takes its measure as a function, so it depends on
 * no window.
 */
#include "platform/ui/wx_message_box.h"

#include <wx/artprov.h>
#include <wx/statbmp.h>

#include "platform/ui/wx_drawing.h"

namespace {

// The byte length of the UTF-8 character that starts at `i`.
size_t CharLength(const std::string& text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the length: 0xD0 >> 5 is 6, so two bytes. A stray continuation
  // byte, or a character cut off by the end of the text, counts as one byte, so a caller moves
  // forward and stays inside the string.
  size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return i + length <= text.size() ? length : 1;
}

// A word too long for a line: pieces ending after a "/" where one fits,
// else as many characters as fit.
std::vector<std::string> BreakWord(const std::string& word, int width,
                                   const std::function<int(const std::string&)>& measure) {
  std::vector<std::string> pieces;
  std::string rest = word;
  while (!rest.empty() && measure(rest) > width) {
    size_t cut = 0;
    for (size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/', slash + 1)) {
      // The last slash that fits wins. With a width of 8 and one unit per character,
      // "/home/user/file" gives "/home/", "user/" and "file".
      if (slash + 1 < rest.size() && measure(rest.substr(0, slash + 1)) <= width) cut = slash + 1;
    }
    if (cut == 0) {
      // No separator fits: characters, at least one.
      size_t end = CharLength(rest, 0);
      while (end < rest.size() && measure(rest.substr(0, end + CharLength(rest, end))) <= width)
        end += CharLength(rest, end);
      cut = end;
    }
    pieces.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
  }
  if (!rest.empty()) pieces.push_back(rest);
  return pieces;
}

}  // namespace

// Fills lines greedily, one paragraph per newline. An empty paragraph still yields an empty line,
// so blank lines in the message survive.
std::vector<std::string> BreakMessageLines(const std::string& text, int width,
                                           const std::function<int(const std::string&)>& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    size_t at = 0;
    // The bound includes the size itself: an empty paragraph, or one ending in a blank, has a last
    // empty word there.
    while (at <= paragraph.size()) {
      size_t blank = paragraph.find(' ', at);
      std::string word = paragraph.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
      std::string joined = line.empty() ? word : line + " " + word;
      if (measure(joined) <= width) {
        line = joined;
      } else {
        if (!line.empty()) lines.push_back(line);
        std::vector<std::string> pieces = BreakWord(word, width, measure);
        for (size_t i = 0; i + 1 < pieces.size(); ++i) lines.push_back(pieces[i]);
        // The last piece stays open, so the words that follow a broken one continue on its line.
        line = pieces.empty() ? std::string() : pieces.back();
      }
      if (blank == std::string::npos) break;
      at = blank + 1;
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

MessageBoxView::MessageBoxView(wxWindow* parent, const std::string& text, const std::string& caption, UINT type)
    : wxDialog(parent, wxID_ANY, FromUtf8(caption), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      m_text(text) {
  // Lines of at most about 60 average characters, as a message box keeps.
  const int width = GetCharWidth() * 60;
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  m_lines = BreakMessageLines(text, width, [&dc](const std::string& piece) {
    return dc.GetTextExtent(FromUtf8(piece)).x;
  });
  std::string shown;
  for (size_t i = 0; i < m_lines.size(); ++i) shown += (i ? "\n" : "") + m_lines[i];

  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  wxArtID icon;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: icon = wxART_ERROR; break;
    case MB_ICONWARNING: icon = wxART_WARNING; break;
    case MB_ICONQUESTION: icon = wxART_QUESTION; break;
    case MB_ICONINFORMATION: icon = wxART_INFORMATION; break;
    default: break;
  }
  if (!icon.empty()) row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)), 0, wxRIGHT, 12);
  row->Add(new wxStaticText(this, wxID_ANY, FromUtf8(shown)), 1);
  column->Add(row, 1, wxALL, 16);

  struct Choice {
    int id;
    const char* label;
  };
  static const Choice kOk[] = {{wxID_OK, "OK"}};
  static const Choice kOkCancel[] = {{wxID_OK, "OK"}, {wxID_CANCEL, "Отмена"}};
  static const Choice kYesNo[] = {{wxID_YES, "Да"}, {wxID_NO, "Нет"}};
  // A button type other than OK/Cancel and Yes/No falls back to the single OK.
  const Choice* choices = kOk;
  size_t count = 1;
  if ((type & MB_TYPEMASK) == MB_OKCANCEL) choices = kOkCancel, count = 2;
  if ((type & MB_TYPEMASK) == MB_YESNO) choices = kYesNo, count = 2, m_yesNo = true;
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  wxButton* first = nullptr;
  for (size_t i = 0; i < count; ++i) {
    const Choice& choice = choices[i];
    auto* button = new wxButton(this, choice.id, FromUtf8(choice.label));
    button->Bind(wxEVT_BUTTON, [this, id = choice.id](wxCommandEvent&) { EndModal(id); });
    buttons->Add(button, 0, wxLEFT, 8);
    if (!first) first = button;
  }
  column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(column);
  first->SetDefault();
  first->SetFocus();
  // Esc and the close box answer as the least committing button: No, Cancel, or OK when it stands
  // alone.
  SetEscapeId(m_yesNo ? wxID_NO : (type & MB_TYPEMASK) == MB_OKCANCEL ? wxID_CANCEL : wxID_OK);
  // Centring comes after the sizer has fitted the dialog, since it depends on the final size.
  if (parent) CentreOnParent();
  else CentreOnScreen();
}

int MessageBoxView::Ask() {
  switch (ShowModal()) {
    case wxID_CANCEL: return IDCANCEL;
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    default: return IDOK;
  }
}

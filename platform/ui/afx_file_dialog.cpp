#include "platform/ui/afx_file_dialog.h"

#include <cctype>

#include "platform/ui/desktop.h"
#include "platform/win32/files.h"

namespace {

bool SameAsciiLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The new-style dialog adds the extension of the file type it shows, the
// first of the filter: "XLSX" with "Файлы Excel (*.xlsx)|*.xlsx|..." is
// added as "xlsx". Where letter case makes another file, that decides
// which file is replaced.
std::string ExtensionToAdd(const std::string& defaultExtension, const std::string& filter) {
  size_t bar = filter.find('|');
  if (bar == std::string::npos) return defaultExtension;
  size_t end = filter.find('|', bar + 1);
  std::string pattern = filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
  if (pattern.compare(0, 2, "*.") == 0 && SameAsciiLetters(pattern.substr(2), defaultExtension)) {
    return pattern.substr(2);
  }
  return defaultExtension;
}

// A name without an extension gets the default one; a dot in a folder's
// name does not count.
std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (extension.empty() || name.find('.') != std::string::npos) return path;
  return path + "." + extension;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : m_bOpenFileDialog(openFileDialog),
      m_strDefExt(defaultExtension),
      m_strFileName(fileName),
      m_dwFlags(flags),
      m_strFilter(filter),
      m_pParentWnd(parent) {}

INT_PTR CFileDialog::DoModal() {
  if (m_bOpenFileDialog) return IDCANCEL;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  SaveFileRequest request;
  request.defaultExtension = ExtensionToAdd(m_strDefExt.str(), m_strFilter.str());
  request.fileName = m_strFileName.str();
  request.filter = m_strFilter.str();
  request.overwritePrompt = (m_dwFlags & OFN_OVERWRITEPROMPT) != 0;
  for (;;) {
    std::string path;
    if (!GetDesktop().AskSavePath(owner, request, &path)) return IDCANCEL;
    // The question names the file that would be replaced, so it comes
    // after the extension is added: "Закупки" replaces "Закупки.xlsx".
    path = WithDefaultExtension(path, request.defaultExtension);
    if (request.overwritePrompt && SomethingExistsAt(path.c_str()) && !GetDesktop().ConfirmOverwrite(owner, path)) {
      // As the dialog stays open on "no": the same name again.
      request.fileName = path;
      request.askedAgain = true;
      continue;
    }
    m_strPathName = path.c_str();
    return IDOK;
  }
}

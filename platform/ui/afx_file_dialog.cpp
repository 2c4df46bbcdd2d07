#include "platform/ui/afx_file_dialog.h"

#include "platform/ui/desktop.h"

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
  SaveFileRequest request;
  request.defaultExtension = m_strDefExt.str();
  request.fileName = m_strFileName.str();
  request.filter = m_strFilter.str();
  request.overwritePrompt = (m_dwFlags & OFN_OVERWRITEPROMPT) != 0;
  std::string path;
  if (!GetDesktop().AskSavePath(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, request, &path)) return IDCANCEL;
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!request.defaultExtension.empty() && name.find('.') == std::string::npos) path += "." + request.defaultExtension;
  m_strPathName = path.c_str();
  return IDOK;
}

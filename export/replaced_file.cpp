#include "export/replaced_file.h"

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

namespace {

// The longest name of a folder entry on the usual file systems, in bytes.
const int kNameMax = 255;

// The hidden name beside `name` for the attempt: the name is cut, at the
// start of a character, so that the aside name fits where the name did.
CString AsideName(const CString& name, int attempt) {
  CString suffix;
  suffix.Format(".old-%d", attempt);
  int room = kNameMax - 1 - suffix.GetLength();
  int keep = name.GetLength();
  if (keep > room) {
    keep = room;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return "." + name.Left(keep) + suffix;
}

}  // namespace

BOOL CReplacedFile::MoveAside(const CString& path, CString& error) {
  m_strPath = path;
  m_strAside.Empty();
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return TRUE;
  FindClose(search);
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return TRUE;

  // A hidden name beside the file, so that it stays on the same file system
  // and the move is a rename.
  int slash = path.ReverseFind('/');
  CString folder = slash >= 0 ? path.Left(slash + 1) : CString();
  CString name = slash >= 0 ? path.Mid(slash + 1) : path;
  for (int attempt = 1; attempt <= 100; ++attempt) {
    CString aside = folder + AsideName(name, attempt);
    if (MoveFileA(path, aside)) {
      m_strAside = aside;
      return TRUE;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  error.Format("Не удалось убрать прежний файл \"%s\", чтобы записать новый: %s", path.GetString(),
               SystemErrorText(GetLastError()));
  return FALSE;
}

void CReplacedFile::Restore() {
  if (m_strAside.IsEmpty()) return;
  // The failed save left nothing at the path.
  MoveFileA(m_strAside, m_strPath);
  m_strAside.Empty();
}

void CReplacedFile::Discard() {
  if (m_strAside.IsEmpty()) return;
  DeleteFileA(m_strAside);
  m_strAside.Empty();
}

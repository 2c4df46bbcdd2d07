/*
 * Formats numbers and the program's own version, which is read from the executable's version
 * resource at each call.
 */
#include "support/text_helpers.h"

#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/versioninfo.h"

CString IntToText(int n) {
  CString text;
  text.Format("%d", n);
  return text;
}

CString GetVersionText() {
  // These zeros remain when a step below fails.
  int major = 0, minor = 0, patch = 0;
  char path[4096];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  DWORD handle = 0;
  DWORD size = length > 0 ? GetFileVersionInfoSizeA(path, &handle) : 0;
  if (size > 0) {
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoLength = 0;
    // `info` points into `block`, so it is used only while the buffer lives.
    if (GetFileVersionInfoA(path, handle, size, block.data()) &&
        VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &infoLength) && info) {
      // Each DWORD packs two 16-bit parts: 0x00010002 gives major 1 and minor 2.
      major = HIWORD(info->dwProductVersionMS);
      minor = LOWORD(info->dwProductVersionMS);
      patch = HIWORD(info->dwProductVersionLS);
    }
  }
  CString text;
  text.Format("%d.%d.%d", major, minor, patch);
  return text;
}

#include "platform/win32/environment.h"

#include <vector>

CString GetEnvironmentText(LPCSTR name) {
  // The value may change between the two calls: ask again while it grows.
  std::vector<char> buffer(256);
  for (;;) {
    DWORD length = ::GetEnvironmentVariableA(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return length == 0 ? CString() : CString(buffer.data());
    buffer.resize(length);
  }
}

CString GetCurrentFolder() {
  std::vector<char> buffer(1024);
  for (;;) {
    DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length < buffer.size()) return length == 0 ? CString() : CString(buffer.data());
    buffer.resize(length);
  }
}

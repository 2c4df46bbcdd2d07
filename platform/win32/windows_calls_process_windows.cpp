// The process, its console, the shell and the user's folders.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "platform/win32/windows_calls.h"

namespace wincall {

// The program's name comes first, as in argv.
std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8(wide[i], wcslen(wide[i])));
  // The array and its strings are one block, freed together.
  LocalFree(wide);
  return args;
}

// The first call counts the terminator and the second does not, hence the resize. A variable set
// to nothing gives 1, then 0: true with an empty value. An unset one gives false and leaves *value
// alone.
bool GetEnvironment(const std::string& name, std::string* value) {
  std::wstring wname = Wide(name);
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) return false;
  std::wstring buffer(n, L'\0');
  n = GetEnvironmentVariableW(wname.c_str(), &buffer[0], n);
  buffer.resize(n);
  *value = Utf8(buffer);
  return true;
}

void UseUtf8Console() {
  // The code pages belong to the console, so other programs sharing it see the change too.
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

namespace {
// Set by OnConsoleControl and read by ControlEvent, which the system runs on a thread of its own.
bool (*g_controlHandler)(uint32_t) = nullptr;

BOOL WINAPI ControlEvent(DWORD type) {
  // FALSE passes the event on to the next handler; the system's default one ends the process.
  if (!g_controlHandler || !g_controlHandler(type)) return FALSE;
  // The system ends the process when this returns from a closing console,
  // a log-off or a shut-down: the program ends itself first, with its own
  // status.
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) Sleep(4500);
  return TRUE;
}
}  // namespace

void OnConsoleControl(bool (*handler)(uint32_t event)) {
  // Stored before the registration, so that an event arriving at once finds the handler.
  g_controlHandler = handler;
  SetConsoleCtrlHandler(ControlEvent, handler ? TRUE : FALSE);
}

void* CreateAutoResetEvent(bool set, uint32_t* error) {
  // FALSE asks for automatic reset: a signal releases one waiter and is then cleared.
  HANDLE event = CreateEventW(nullptr, FALSE, set ? TRUE : FALSE, nullptr);
  if (!event && error) *error = GetLastError();
  return event;
}

bool SetEventHandle(void* event) { return SetEvent(event) != 0; }

// Returns 0 when signalled, 1 when the time ran out, -1 on failure. An abandoned mutex also counts
// as a failure, and as it sets no last error it gets a fixed code.
int WaitHandle(void* handle, uint32_t milliseconds, uint32_t* error) {
  DWORD result = WaitForSingleObject(handle, milliseconds);
  if (result == WAIT_OBJECT_0) return 0;
  if (result == WAIT_TIMEOUT) return 1;
  if (error) *error = result == WAIT_FAILED ? GetLastError() : ERROR_INVALID_HANDLE;
  return -1;
}

// Ends at once, without destructors or exit handlers. The loop keeps the caller from running on
// should the call return before the thread is stopped.
void TerminateSelf(uint32_t code) {
  TerminateProcess(GetCurrentProcess(), code);
  for (;;) Sleep(INFINITE);
}

bool SetQuietErrorMode() {
  // Failures come back as error codes instead of system dialogs. Programs started later inherit
  // this mode by default.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  return true;
}

std::string ApplicationDataFolder() {
  PWSTR path = nullptr;
  std::string result;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path) == S_OK) result = Utf8(path, wcslen(path));
  // Must be freed whether or not the call succeeded; null is accepted.
  CoTaskMemFree(path);
  // Without the variable the result stays empty, which tells the caller that no folder was found.
  if (result.empty()) GetEnvironment("APPDATA", &result);
  return result;
}

std::string CurrentFolder() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return std::string();
  std::wstring buffer(n, L'\0');
  // As in GetEnvironment, the count includes the terminator only when the size is asked for.
  n = GetCurrentDirectoryW(n, &buffer[0]);
  buffer.resize(n);
  return Utf8(buffer);
}

std::string DocumentsFolder() {
  PWSTR path = nullptr;
  std::string result;
  if (SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path) == S_OK) result = Utf8(path, wcslen(path));
  CoTaskMemFree(path);
  return result;
}

namespace {
// One argument quoted as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  // Backslashes are held back until the next character shows whether they stand before a quote,
  // the only place where they need doubling.
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // One backslash and a quote become three backslashes and a quote; before other characters the
    // run is written unchanged.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}
}  // namespace

// Returns -1 when the program could not be started, its exit code when it ended within the wait,
// and 0 when there was no wait or it is still running.
int StartProgram(const std::string& program, const std::string& argument, int waitMilliseconds, uint32_t* error) {
  std::wstring line = Quoted(Wide(program)) + L" " + Quoted(Wide(argument));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The system may write into the command line, so it gets the string's own buffer, not a
  // constant.
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    if (error) *error = GetLastError();
    return -1;
  }
  CloseHandle(process.hThread);
  DWORD code = 0;
  if (waitMilliseconds > 0 && WaitForSingleObject(process.hProcess, static_cast<DWORD>(waitMilliseconds)) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &code);
  // Closing the handle does not end the program; it may run on.
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

bool OpenWithDefaultProgram(const std::string& target, uint32_t* error) {
  HINSTANCE result = ShellExecuteW(nullptr, L"open", Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // The result is no real handle but a number: above 32 is success, the rest are error codes.
  INT_PTR code = reinterpret_cast<INT_PTR>(result);
  if (code > 32) return true;
  // Zero stands for lack of memory. The shell's own code for a missing association is turned into
  // the system's, so that ErrorText can describe it.
  if (error) *error = code == 0 ? ERROR_OUTOFMEMORY : static_cast<uint32_t>(code == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : code);
  return false;
}

// Returns only once the user has closed the box.
void ShowMessage(const std::string& title, const std::string& text, bool error) {
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(),
              MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

std::string ErrorText(uint32_t error) {
  LPWSTR buffer = nullptr;
  // System messages may hold places such as %1; with no arguments to fill them, they must be left
  // as they are.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  // A code the system has no text for gives an empty string.
  std::string text = n ? Utf8(buffer, n) : std::string();
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// The path has to be absolute for this search order.
void* LoadModule(const std::string& path, uint32_t* error) {
  // The folder of the library first for the libraries it loads in turn
  // (the Firebird client's own DLLs lie beside it).
  HMODULE module = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module && error) *error = GetLastError();
  return module;
}

// Names are matched with their case; null means the library has no such entry.
void* FindEntry(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

bool ReadMachineRegistry(const std::string& key, const std::string& name, std::string* value) {
  // The 64-bit view is asked first, the 32-bit one only when the key or a usable text value is
  // lacking. A text found empty ends the search with false.
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    HKEY handle;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), 0, KEY_QUERY_VALUE | view, &handle) != ERROR_SUCCESS)
      continue;
    DWORD type = 0, size = 0;
    std::wstring wname = Wide(name);
    LONG rc = RegQueryValueExW(handle, wname.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
      // Registry text may be stored without a terminator; the extra unit supplies one for wcslen.
      // Ten bytes give a buffer of six units.
      std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
      rc = RegQueryValueExW(handle, wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &size);
      RegCloseKey(handle);
      if (rc != ERROR_SUCCESS) continue;
      buffer.resize(wcslen(buffer.c_str()));
      *value = Utf8(buffer);
      return !value->empty();
    }
    RegCloseKey(handle);
  }
  return false;
}

bool ReadFixedVersion(const std::string& path, uint32_t words[13], uint32_t* error) {
  std::wstring wpath = Wide(path);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(wpath.c_str(), &ignored);
  if (size == 0) {
    if (error) *error = GetLastError();
    return false;
  }
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(wpath.c_str(), 0, size, block.data())) {
    if (error) *error = GetLastError();
    return false;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The pointer leads into block, so the data is copied out before block is freed. words is filled
  // only on success.
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length) || length < sizeof *fixed) {
    if (error) *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return false;
  }
  static_assert(sizeof(VS_FIXEDFILEINFO) == 13 * sizeof(uint32_t), "fixed file information is 13 words");
  std::memcpy(words, fixed, sizeof *fixed);
  return true;
}

}  // namespace wincall

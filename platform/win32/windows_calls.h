// The Windows system calls that the platform's Windows files make, behind
// plain C++ types. <windows.h> has types and names of its own that are the
// platform's too (DWORD, WCHAR, FindFirstFileA, ...), so the two never meet
// in one file: the *_windows.cpp files that give the system its calls
// include this header, and only the windows_calls_*_windows.cpp files
// include <windows.h>. Texts cross as UTF-8 here and as UTF-16 to the W
// functions, so that paths in any script work without a code-page manifest.
// Failures give the Windows error code (GetLastError) in *error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wincall {

// --- Text -----------------------------------------------------------------
std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* text, size_t length);
std::string Utf8(const std::wstring& text);

// --- Files ----------------------------------------------------------------
struct FileFacts {
  uint32_t attributes = 0;  // FILE_ATTRIBUTE_* of the entry
  uint64_t size = 0;
  // 100-nanosecond intervals since 1601, as FILETIME holds them.
  uint64_t created = 0, accessed = 0, written = 0;
};
// What stands at the path; false with the error when nothing can be found.
bool GetFacts(const std::string& path, FileFacts* facts, uint32_t* error);
// The same for an open CRT descriptor; and the file's identity (volume
// serial and file index), which tells two names of one file apart from
// two files.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity& o) const { return volume == o.volume && index == o.index; }
};
bool GetIdentity(const std::string& path, FileIdentity* identity, uint32_t* error);
bool GetIdentityOfDescriptor(int fd, FileIdentity* identity, uint32_t* error);
bool RemoveFile(const std::string& path, uint32_t* error);
// Renames without replacing (ERROR_ALREADY_EXISTS when something is there)
// or, with `replace`, over a file; both through to the disk.
bool RenameFile(const std::string& from, const std::string& to, bool replace, uint32_t* error);
// CreateFileW and the handle calls, with the Win32 arguments as they are;
// null with the error for a file that cannot be opened.
void* OpenHandle(const std::string& path, uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags,
                 uint32_t* error);
bool ReadHandle(void* handle, void* data, uint32_t size, uint32_t* read, uint32_t* error);
bool WriteHandle(void* handle, const void* data, uint32_t size, uint32_t* error);
bool SeekHandle(void* handle, int64_t distance, int64_t* position, uint32_t method, uint32_t* error);
bool CloseHandleOf(void* handle, uint32_t* error);
// Whether this user's rights let it make files in the folder.
bool MayAddFiles(const std::string& folder);
// Makes a folder; true when it is made or already there.
bool MakeFolder(const std::string& path, uint32_t* error);
// Opens a file for reading as a CRT descriptor (binary, not inherited).
int OpenForReading(const std::string& path, uint32_t* error);
// Reads up to `size` bytes at `offset`; the count, -1 with the error.
long long ReadAt(int fd, void* data, size_t size, uint64_t offset, uint32_t* error);
// Writes all bytes; false with the error (ERROR_DISK_FULL for a full disk).
bool WriteAll(int fd, const void* data, size_t size, uint32_t* error);
// The names in a folder that match a pattern with wildcards ("*.txt").
std::vector<std::string> FindNames(const std::string& folder, const std::string& pattern);
// The path of the running program, or of a module by handle.
std::string ModulePath(void* module);

// A new file of ours, held open as a CRT descriptor: made only where no
// entry stands (CREATE_NEW), hidden, readable and writable, removed by the
// system when its last handle closes (so that a killed process leaves
// nothing), and locked against the clean-up of later writers for as long
// as it is open. -1 with the error.
int CreatePrivateFile(const std::string& path, uint32_t* error);
// Keeps the file when it closes (or drops it again), and shows it.
bool KeepOnClose(int fd, bool keep, uint32_t* error);
bool ShowFile(int fd, uint32_t* error);
// Flushes the file's data and metadata to the disk.
bool Flush(int fd, uint32_t* error);
// Removes a hidden file of ours whose writer is gone: true when it could
// lock it and removed it.
bool RemoveIfUnlocked(const std::string& path);
// Random bytes from the system's generator.
bool RandomBytes(void* out, size_t size);

// --- Time -----------------------------------------------------------------
// Calendar fields as the system keeps them.
struct Fields {
  int year, month, day, hour, minute, second, weekday;
  bool daylight;
};
// The local time of a UTC moment (seconds since 1970) by the system's time
// zone of that year; false when the system cannot convert it.
bool LocalFieldsOf(int64_t utc, Fields* fields);
// The UTC moment of local calendar fields (already normalised).
bool UtcOfLocalFields(const Fields& fields, int64_t* utc);
int64_t Now();

// --- Process --------------------------------------------------------------
// The process's arguments as the system gives them (GetCommandLineW), in
// UTF-8.
std::vector<std::string> Arguments();
// An environment variable in UTF-8; false when it is not set.
bool GetEnvironment(const std::string& name, std::string* value);
// The console's output in UTF-8, so that Russian texts show.
void UseUtf8Console();
// Calls `handler` on the system's own thread for each console control
// event (CTRL_C_EVENT 0, CTRL_BREAK_EVENT 1, CTRL_CLOSE_EVENT 2,
// CTRL_LOGOFF_EVENT 5, CTRL_SHUTDOWN_EVENT 6); it returns whether it took
// the event. For the last three the system ends the process once the
// handler returns, so after one is taken the call waits (up to the
// system's own few seconds) for the process to end itself.
void OnConsoleControl(bool (*handler)(uint32_t event));
// Auto-reset events and the wait for them; null with the error.
void* CreateAutoResetEvent(bool set, uint32_t* error);
bool SetEventHandle(void* event);
// 0 set, 1 timed out, -1 failed (with the error); 0xFFFFFFFF waits forever.
int WaitHandle(void* handle, uint32_t milliseconds, uint32_t* error);
// Ends the process at once with the code.
[[noreturn]] void TerminateSelf(uint32_t code);
// No error boxes of the system (a missing disk, a DLL that cannot load):
// the call that meets the failure gets its error.
bool SetQuietErrorMode();
// A folder of the user's profile: the roaming application data folder.
std::string ApplicationDataFolder();
std::string CurrentFolder();
// The user's documents folder.
std::string DocumentsFolder();
// Starts a program with one argument, without a console of its own, and
// waits up to `waitMilliseconds` for it: its exit code when it ended, 0
// when it still runs, -1 with the error when it cannot be started.
int StartProgram(const std::string& program, const std::string& argument, int waitMilliseconds, uint32_t* error);
// Opens a document or address with its default program (ShellExecuteW).
bool OpenWithDefaultProgram(const std::string& target, uint32_t* error);
// A message box with an OK button.
void ShowMessage(const std::string& title, const std::string& text, bool error);
// The text of a Windows error code in the system's language.
std::string ErrorText(uint32_t error);

// --- Libraries ------------------------------------------------------------
void* LoadModule(const std::string& path, uint32_t* error);
void* FindEntry(void* library, const char* name);
// The string value `name` of the registry key under HKEY_LOCAL_MACHINE, in
// the 64-bit or the 32-bit view; false when there is none.
bool ReadMachineRegistry(const std::string& key, const std::string& name, std::string* value);

// --- Version resources -----------------------------------------------------
// The fixed file information of a program file's version resource (13
// 32-bit words), false with the error when it has none.
bool ReadFixedVersion(const std::string& path, uint32_t words[13], uint32_t* error);

}  // namespace wincall

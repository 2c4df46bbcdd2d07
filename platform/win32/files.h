// File search, deletion and the running program's own path.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  CHAR cFileName[MAX_PATH];
};

// Looks for the exact path (no wildcards are expanded). On success the last
// error is left as it was; on failure the result is INVALID_HANDLE_VALUE and
// the last error says why (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ...).
HANDLE FindFirstFileA(LPCSTR fileName, WIN32_FIND_DATAA* findData);
// Ends a search; INVALID_HANDLE_VALUE gives FALSE with ERROR_INVALID_HANDLE.
BOOL FindClose(HANDLE findFile);

// The platform's one existence check: TRUE when something (a file, a
// folder, a link) stands at the path, FALSE for nothing or a path that
// cannot be looked at. The last error is left as it was.
BOOL SomethingExistsAt(LPCSTR path);
// TRUE when a folder (or a link to one) stands at the path.
BOOL FolderExistsAt(LPCSTR path);

// The platform's one write-everything loop: writes all `size` bytes to the
// descriptor, again after an interruption; 0, or the errno value of the
// failure (ENOSPC for a write that took nothing).
int WriteAll(int fd, const void* data, size_t size);

// Reads a whole file; FALSE with the errno value when it cannot be opened
// (ENOENT: missing) or a read fails part-way (EISDIR: a folder), so that no
// caller takes the part read for the file.
BOOL ReadWholeFile(LPCSTR fileName, std::string* data, int* err);

// Reads up to `size` bytes at `offset` of a descriptor, without moving its
// position, again after an interruption; the count (0 at the end), or -1
// with errno set.
long long ReadAt(int fd, void* data, size_t size, uint64_t offset);

// Deletes a file (not a folder); FALSE with the last error on failure.
BOOL DeleteFileA(LPCSTR fileName);

// The running executable's path (module null: the process's own file).
// Returns the number of characters copied without the terminator; when the
// buffer is too small the path is cut to size - 1 characters, the result is
// size and the last error is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// Program entry may name another program folder than the executable's own
// (--folder DIR); the program folder helper asks for it. GetModuleFileNameA
// keeps giving the executable itself, whose version resource stays readable.
// An empty or null folder removes the override; the result is null when
// there is none.
void SetProgramFolderOverride(const char* folder);
const char* GetProgramFolderOverride();

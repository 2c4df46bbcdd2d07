// Opening, reading and writing files and asking about them, as Win32 does
// it. A handle stands for an open file (here a descriptor); CloseHandle
// ends it.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

// 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard };

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;  // FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL (files.h)
  FILETIME ftCreationTime;  // the last change of the entry where the system keeps no birth time
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};

// What the entry at the path is (a link is followed). FALSE with the last
// error: ERROR_FILE_NOT_FOUND when nothing is there, ERROR_PATH_NOT_FOUND
// when a folder on the way is missing or is no folder.
BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information);

// A FILETIME as one number of 100-nanosecond intervals.
inline int64_t FileTimeValue(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

// Opens (or makes) a file. Sharing
// and the remaining arguments are accepted as Windows takes them; a file
// made here gets what the umask leaves of 0666. INVALID_HANDLE_VALUE with
// the last error on failure. The handle is not inherited by child processes.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPVOID securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to `toRead` bytes (0 read at the end of the file); FALSE with
// the last error. Reading a folder fails.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped);

// Writes all `toWrite` bytes (a write that takes nothing is
// ERROR_DISK_FULL); FALSE with the last error.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID overlapped);

// Moves the file position; FALSE with the last error.
BOOL SetFilePointerEx(HANDLE file, int64_t distance, int64_t* newPosition, DWORD moveMethod);

// Ends the handle; FALSE with the last error (a failed close of a written
// file may be its only report of a lost write).
BOOL CloseHandle(HANDLE object);

// Who a file is: the volume it lies on and its number there, the same for
// every path (a link, a hard link, "..") that reaches it. Windows gives the
// two as the volume serial number and the file index of
// GetFileInformationByHandle.
struct FileIdentity {
  uint64_t volume;
  uint64_t index;
  bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};

// The identity of the file at the path (a link is followed); FALSE with the
// last error. Needs no right to read the file.
BOOL GetFileIdentity(LPCSTR fileName, FileIdentity* identity);

// TRUE when this user may make files in the folder (its rights allow it;
// the disk may refuse all the same).
BOOL FolderTakesNewFiles(LPCSTR folder);

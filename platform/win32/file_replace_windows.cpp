// Replacing a file on Windows. The contents go into a hidden
// ".~brevan-XXXXXX" file in the target's own folder, made only where no
// entry stands, locked by its writer and marked to go away when its last
// handle closes, so that a writer killed at any moment leaves nothing. The
// commit flushes it to the disk, keeps and shows it, and renames it into
// place through to the disk (MoveFileExW with MOVEFILE_WRITE_THROUGH):
// refusing a file that is already there, or over it when replacing was
// agreed. Nothing is moved aside or removed first, so the path holds the
// older file or the whole new one at every moment. A hidden file whose
// writer died between keeping and renaming it is unlocked, and the next
// writer in that folder removes it.
#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/win32/file_replace.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/windows_calls.h"

namespace {

const int kNameAttempts = 100;
const char kTempPrefix[] = ".~brevan-";
const char kSuffixChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const size_t kSuffixLength = 6;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_t LastSeparator(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  // "C:name" names a file in the drive's current folder.
  if (at == std::string::npos && path.size() >= 2 && path[1] == ':') return 1;
  return at;
}

std::string FolderOf(const std::string& path) {
  size_t at = LastSeparator(path);
  if (at == std::string::npos) return ".";
  if (at == 1 && path[1] == ':') return path.substr(0, 2) + (IsSeparator(path[at]) ? "\\" : "");
  if (at == 2 && path[1] == ':') return path.substr(0, 3);
  return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

std::string NameOf(const std::string& path) {
  size_t at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return IsSeparator(folder.back()) || (folder.size() == 2 && folder[1] == ':') ? folder + name
                                                                              : folder + "\\" + name;
}

std::string RandomSuffix() {
  unsigned char bytes[kSuffixLength];
  if (!wincall::RandomBytes(bytes, sizeof bytes)) {
    uint64_t seed = static_cast<uint64_t>(wincall::Now()) * 2654435761u;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(seed >>= 7);
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kSuffixChars[b % 62];
  return suffix;
}

bool IsHiddenName(const std::string& name) {
  size_t prefix = sizeof kTempPrefix - 1;
  return name.compare(0, prefix, kTempPrefix) == 0 && name.size() == prefix + kSuffixLength &&
         name.find_first_not_of(kSuffixChars, prefix) == std::string::npos;
}

// Removes the hidden files of writers that are gone: a live writer holds
// its file locked.
void RemoveLeftovers(const std::string& folder) {
  for (const std::string& name : wincall::FindNames(folder, std::string(kTempPrefix) + "*"))
    if (IsHiddenName(name)) wincall::RemoveIfUnlocked(Join(folder, name));
}

// A new hidden file of ours in the folder; -1 with the Windows code.
int CreateHiddenFile(const std::string& folder, std::string* path, uint32_t* error) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = Join(folder, kTempPrefix + RandomSuffix());
    int fd = wincall::CreatePrivateFile(candidate, error);
    if (fd >= 0) {
      *path = candidate;
      return fd;
    }
    if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) return -1;
  }
  *error = ERROR_FILE_EXISTS;
  return -1;
}

// The code a caller sees for a failure of the folder or the new file.
DWORD FolderCode(uint32_t error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME ? ERROR_PATH_NOT_FOUND : error;
}

}  // namespace

std::string FinalPathOf(const std::string& path) { return path; }

namespace {
// The program's last word before a file goes in place (SetBeforePutInPlace).
std::atomic<void (*)()> g_beforePutInPlace{nullptr};
}  // namespace

void SetBeforePutInPlace(void (*check)()) { g_beforePutInPlace = check; }

PathHolds WhatPathHolds(const std::string& path) {
  wincall::FileFacts facts;
  uint32_t error = 0;
  if (!wincall::GetFacts(path, &facts, &error)) return PathHolds::Nothing;
  return facts.attributes & FILE_ATTRIBUTE_DIRECTORY ? PathHolds::Folder : PathHolds::RegularFile;
}

int OpenUnnamedFile(const std::string& folder) {
  RemoveLeftovers(folder);
  std::string path;
  uint32_t error = 0;
  int fd = CreateHiddenFile(folder, &path, &error);
  if (fd < 0) {
    SetLastError(FolderCode(error));
    errno = error == ERROR_DISK_FULL ? ENOSPC : error == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
  }
  return fd;
}

CFileReplacement::~CFileReplacement() { Abandon(); }

BOOL CFileReplacement::Fail(int code) {
  Abandon();
  SetLastError(static_cast<DWORD>(code));
  return FALSE;
}

BOOL CFileReplacement::Create(const std::string& target, ExistingFile existing) {
  Abandon();
  m_existing = existing;
  m_final = FinalPathOf(target);
  m_name = NameOf(m_final);
  std::string folder = FolderOf(m_final);
  wincall::FileFacts facts;
  uint32_t error = 0;
  if (!wincall::GetFacts(folder, &facts, &error)) return Fail(static_cast<int>(FolderCode(error)));
  if (!(facts.attributes & FILE_ATTRIBUTE_DIRECTORY)) return Fail(ERROR_PATH_NOT_FOUND);
  RemoveLeftovers(folder);
  if (existing == ExistingFile::Refuse && SomethingExistsAt(m_final.c_str())) return Fail(ERROR_FILE_EXISTS);
  m_fd = CreateHiddenFile(folder, &m_temp, &error);
  if (m_fd < 0) return Fail(static_cast<int>(FolderCode(error)));
  return TRUE;
}

BOOL CFileReplacement::Write(const void* data, size_t size) {
  if (m_fd < 0) return Fail(ERROR_INVALID_HANDLE);
  uint32_t error = 0;
  return wincall::WriteAll(m_fd, data, size, &error) ? TRUE : Fail(static_cast<int>(error));
}

BOOL CFileReplacement::KeepOlderFileAttributes() {
  // The new file shows as a plain file; the older one's rights are the
  // folder's, which the new file inherits.
  uint32_t error = 0;
  return wincall::ShowFile(m_fd, &error) ? TRUE : Fail(static_cast<int>(error));
}

BOOL CFileReplacement::PutInPlace() {
  uint32_t error = 0;
  if (!wincall::KeepOnClose(m_fd, true, &error)) return Fail(static_cast<int>(error));
  if (wincall::RenameFile(m_temp, m_final, m_existing == ExistingFile::Replace, &error)) return TRUE;
  if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
  return Fail(static_cast<int>(error));
}

BOOL CFileReplacement::Commit() {
  if (m_fd < 0) return Fail(ERROR_INVALID_HANDLE);
  uint32_t error = 0;
  // On the disk before it gets the name: after a crash the target holds the
  // older contents or the new, never an empty or partial file.
  if (!wincall::Flush(m_fd, &error)) return Fail(static_cast<int>(error));
  if (!KeepOlderFileAttributes()) return FALSE;
  if (void (*check)() = g_beforePutInPlace.load()) check();
  if (!PutInPlace()) return FALSE;
  m_temp.clear();
  _close(m_fd);
  m_fd = -1;
  return TRUE;
}

void CFileReplacement::Abandon() {
  if (m_fd >= 0) {
    // Marked again to go away, then closed: nothing stays behind.
    bool marked = m_temp.empty() || wincall::KeepOnClose(m_fd, false, nullptr);
    _close(m_fd);
    if (!marked) wincall::RemoveFile(m_temp, nullptr);
  }
  m_fd = -1;
  m_temp.clear();
}

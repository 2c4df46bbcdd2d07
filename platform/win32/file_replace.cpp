#include "platform/win32/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

namespace {

// Tries before giving up on finding a free name.
const int kNameAttempts = 100;
// The hidden names of new files that have a name before they are in place.
const char kTempPrefix[] = ".~brevan-";
// The letters and digits after the prefix, and how many.
const char kSuffixChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const size_t kSuffixLength = 6;
// Links followed before a path counts as a loop.
const int kMaxLinks = 40;

// Six letters or digits that another writer is unlikely to pick as well.
std::string RandomSuffix() {
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    bits = (static_cast<uint64_t>(now.tv_nsec) * 2654435761u) ^ (static_cast<uint64_t>(getpid()) << 32);
  }
  std::string suffix;
  for (size_t i = 0; i < kSuffixLength; ++i) {
    suffix += kSuffixChars[bits % 62];
    bits /= 62;
  }
  return suffix;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The file system cannot make a file without a name (or the kernel
// predates it: it then takes the flag for a folder opened to write).
bool NoUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A name that this program gives its hidden files, and no other: the prefix
// and exactly the suffix it draws. A person's ".~brevan-notes.txt" is not one.
bool IsHiddenName(const char* name) {
  size_t prefix = sizeof kTempPrefix - 1;
  return std::strncmp(name, kTempPrefix, prefix) == 0 && std::strlen(name) == prefix + kSuffixLength &&
         std::strspn(name + prefix, kSuffixChars) == kSuffixLength;
}

// Removes the hidden files of writers that are gone: each writer holds
// its file locked for as long as it lives.
void RemoveLeftovers(int folder) {
  int scan = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan < 0) return;
  DIR* dir = fdopendir(scan);
  if (!dir) {
    close(scan);
    return;
  }
  bool removed = false;
  while (struct dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!IsHiddenName(name)) continue;
    int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened, named;
    // The name must still be the file that was locked: another cleaner may
    // have removed it and a writer taken the name again.
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named) &&
        unlinkat(folder, name, 0) == 0)
      removed = true;
    close(fd);
  }
  closedir(dir);
  if (removed) fsync(folder);
}

// A new hidden file in the folder, locked by this process; its name in
// `name`. -1 with errno on failure.
int CreateNamedFile(int folder, mode_t mode, std::string* name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = kTempPrefix + RandomSuffix();
    int fd = openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    struct stat opened, named;
    // Where the file system has no locks, no cleaner can take one either,
    // and the file serves unlocked.
    flock(fd, LOCK_EX);
    // A cleaner that came between the creation and the lock has removed it.
    if (fstat(fd, &opened) == 0 &&
        fstatat(folder, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named)) {
      *name = candidate;
      return fd;
    }
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

// An unnamed file in the folder that can be given a name through
// /proc/self/fd; -1 with errno (EOPNOTSUPP when none can be made). It is
// the first thing opened in the folder, by the folder's path.
int CreateUnnamedFile(const std::string& folder, mode_t mode) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  // Without /proc the file could never get its name.
  if (access(ProcPath(fd).c_str(), F_OK) != 0) {
    close(fd);
    errno = EOPNOTSUPP;
    return -1;
  }
  return fd;
}

}  // namespace

std::string FinalPathOf(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = readlink(current.c_str(), &target[0], target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
    target.resize(static_cast<size_t>(n));
    current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
  }
  return current;
}

int OpenUnnamedFile(const std::string& folder) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || !NoUnnamedFiles(errno)) return fd;
  // A named one, unlinked at once; should the process end in between, the
  // next writer in the folder removes it.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  RemoveLeftovers(dir);
  std::string name;
  fd = CreateNamedFile(dir, 0600, &name);
  if (fd >= 0) unlinkat(dir, name.c_str(), 0);
  int err = errno;
  close(dir);
  errno = err;
  return fd;
}

CFileReplacement::~CFileReplacement() { Abandon(); }

BOOL CFileReplacement::Fail(int err) {
  Abandon();
  // The new file's own names are always free to create, so a missing
  // entry is the folder.
  DWORD code = err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND
               : err == EEXIST                 ? ERROR_FILE_EXISTS
                                               : Win32ErrorFromErrno(err);
  SetLastError(code);
  return FALSE;
}

BOOL CFileReplacement::Create(const std::string& target, ExistingFile existing) {
  Abandon();
  m_existing = existing;
  m_final = FinalPathOf(target);
  m_name = NameOf(m_final);
  std::string folder = FolderOf(m_final);
  m_fd = CreateUnnamedFile(folder, 0666);
  bool named = m_fd < 0 && NoUnnamedFiles(errno);
  if (m_fd < 0 && !named) return Fail(errno);
  m_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_folder < 0) return Fail(errno);
  RemoveLeftovers(m_folder);
  struct stat st;
  bool there = fstatat(m_folder, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (existing == ExistingFile::Refuse && there) return Fail(EEXIST);
  // A named file that is to replace another is private until the commit
  // gives it that file's mode: made with the umask's, it would show a
  // private report to everyone meanwhile.
  if (named) m_fd = CreateNamedFile(m_folder, there && S_ISREG(st.st_mode) ? 0600 : 0666, &m_temp);
  if (m_fd < 0) return Fail(errno);
  // Locked from the start, in case it is given a hidden name later.
  if (m_temp.empty()) flock(m_fd, LOCK_EX);
  return TRUE;
}

BOOL CFileReplacement::KeepOlderFileAttributes() {
  struct stat older;
  if (fstatat(m_folder, m_name.c_str(), &older, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(older.st_mode)) return TRUE;
  struct stat own;
  if (fstat(m_fd, &own) != 0) return Fail(errno);
  // The owner only an administrator may give; the group any member of it.
  // Changing them clears the set-id bits, so the mode comes after.
  if ((own.st_uid != older.st_uid || own.st_gid != older.st_gid) && fchown(m_fd, older.st_uid, older.st_gid) != 0)
    (void)fchown(m_fd, static_cast<uid_t>(-1), older.st_gid);
  if (fchmod(m_fd, older.st_mode & 07777) != 0) return Fail(errno);
  return TRUE;
}

BOOL CFileReplacement::Write(const void* data, size_t size) {
  if (m_fd < 0) return Fail(EBADF);
  int err = WriteAll(m_fd, data, size);
  return err == 0 ? TRUE : Fail(err);
}

BOOL CFileReplacement::PutInPlace() {
  const char* name = m_name.c_str();
  if (m_temp.empty()) {
    std::string self = ProcPath(m_fd);
    if (linkat(AT_FDCWD, self.c_str(), m_folder, name, AT_SYMLINK_FOLLOW) == 0) return TRUE;
    if (errno != EEXIST || m_existing == ExistingFile::Refuse) return Fail(errno);
    // A file cannot be renamed from no name: a hidden one first.
    for (int attempt = 0; attempt < kNameAttempts && m_temp.empty(); ++attempt) {
      std::string candidate = kTempPrefix + RandomSuffix();
      if (linkat(AT_FDCWD, self.c_str(), m_folder, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
        m_temp = candidate;
      else if (errno != EEXIST)
        return Fail(errno);
    }
    if (m_temp.empty()) return Fail(EEXIST);
  }
  if (m_existing == ExistingFile::Replace) {
    if (renameat(m_folder, m_temp.c_str(), m_folder, name) != 0) return Fail(errno);
  } else if (renameat2(m_folder, m_temp.c_str(), m_folder, name, RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
    // A file system that cannot rename without replacing can still link.
    if (linkat(m_folder, m_temp.c_str(), m_folder, name, 0) != 0) return Fail(errno);
    unlinkat(m_folder, m_temp.c_str(), 0);
  }
  m_temp.clear();
  return TRUE;
}

BOOL CFileReplacement::Commit() {
  if (m_fd < 0) return Fail(EBADF);
  // The older file's mode and group as they are now, at the end.
  if (m_existing == ExistingFile::Replace && !KeepOlderFileAttributes()) return FALSE;
  // On the disk before it gets the name: after a crash the target holds the
  // older contents or the new, never an empty or partial file.
  if (fsync(m_fd) != 0) return Fail(errno);
  if (!PutInPlace()) return FALSE;
  // The new name on the disk too. A folder that cannot be flushed (some
  // file systems refuse) does not undo a file that is in place.
  fsync(m_folder);
  close(m_fd);
  m_fd = -1;
  close(m_folder);
  m_folder = -1;
  return TRUE;
}

void CFileReplacement::Abandon() {
  if (!m_temp.empty() && m_folder >= 0) unlinkat(m_folder, m_temp.c_str(), 0);
  m_temp.clear();
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  if (m_folder >= 0) close(m_folder);
  m_folder = -1;
}

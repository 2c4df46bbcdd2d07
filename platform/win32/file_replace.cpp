#include "platform/win32/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

namespace {

// The program's last word before a file goes in place (SetBeforePutInPlace).
std::atomic<void (*)()> g_beforePutInPlace{nullptr};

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

// May this process follow the link at `link`? In a folder that is sticky
// and writable by everyone (/tmp) only a link of the folder's owner or of
// this user, as the kernel follows links there when fs.protected_symlinks
// is on; here the rule holds whether it is on or not. Another user's link
// there could name any file this process may write.
bool MayFollow(const std::string& link, const struct stat& linkStat) {
  struct stat folder;
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  if (!(folder.st_mode & S_ISVTX) || !(folder.st_mode & S_IWOTH)) return true;
  return linkStat.st_uid == geteuid() || linkStat.st_uid == folder.st_uid;
}

// Follows the symbolic links at `path` one by one: `final` is the file the
// last one names (a dangling link gives the file it would name; a path that
// is no link, itself). 0, EACCES for a link that MayFollow refuses (`final`
// is then that link), or ELOOP.
int ResolveLinks(const std::string& path, std::string* final) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    *final = current;
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (!MayFollow(current, st)) return EACCES;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = readlink(current.c_str(), &target[0], target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return 0;
    target.resize(static_cast<size_t>(n));
    current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
  }
  *final = current;
  return ELOOP;
}

// May the entry `name` of the folder be replaced? 0 when it is a regular
// file that this user may write itself; ENOENT when nothing is there;
// otherwise why not (EACCES for anything else: a device, a pipe or a socket
// would be renamed over, a folder cannot be, and a folder this user may
// write does not make another user's file in it this user's).
int ReplaceableAt(int folder, const char* name, struct stat* st) {
  if (fstatat(folder, name, st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISREG(st->st_mode)) return EACCES;
  if (faccessat(folder, name, W_OK, AT_EACCESS) != 0) return errno == EROFS ? EROFS : EACCES;
  return 0;
}

// The file system has no hard links (FAT, exFAT, many FUSE ones).
bool NoLinks(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS; }

// The extended attribute that holds a file's access ACL.
const char kAccessAcl[] = "system.posix_acl_access";

// The extended attributes of the file at `path` (no link followed) that a
// replacing file takes over: the access ACL and the user's own ones.
std::vector<std::string> KeptAttributeNames(const std::string& path) {
  std::vector<std::string> names;
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t size = llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return names;
    std::string list(static_cast<size_t>(size), '\0');
    ssize_t got = llistxattr(path.c_str(), &list[0], list.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return names;
    list.resize(static_cast<size_t>(got));
    for (size_t at = 0; at < list.size();) {
      size_t end = list.find('\0', at);
      if (end == std::string::npos) end = list.size();
      std::string name = list.substr(at, end - at);
      if (name == kAccessAcl || name.compare(0, 5, "user.") == 0) names.push_back(name);
      at = end + 1;
    }
    return names;
  }
  return names;
}

bool AttributeValue(const std::string& path, const std::string& name, std::string* value) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t size = lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value->assign(static_cast<size_t>(size) + 1, '\0');
    ssize_t got = lgetxattr(path.c_str(), name.c_str(), &(*value)[0], value->size());
    if (got >= 0) {
      value->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

// What an access ACL leaves the file's own group, as the group bits of a
// mode: its group entry within its mask. 0 for a value that is no ACL.
mode_t GroupBitsOfAcl(const std::string& acl) {
  // A version word, then entries of a tag, rights and an id (16, 16 and 32
  // bits, little-endian).
  const unsigned kGroupObject = 0x04, kMask = 0x10;
  if (acl.size() < 4 || (acl.size() - 4) % 8 != 0) return 0;
  auto word = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(acl[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(acl[at + 1])) << 8;
  };
  unsigned group = 0, mask = 7;
  for (size_t at = 4; at < acl.size(); at += 8) {
    if (word(at) == kGroupObject) group = word(at + 2) & 7;
    if (word(at) == kMask) mask = word(at + 2) & 7;
  }
  return static_cast<mode_t>((group & mask) << 3);
}

}  // namespace

std::string FinalPathOf(const std::string& path) {
  std::string final;
  ResolveLinks(path, &final);
  return final;
}

void SetBeforePutInPlace(void (*check)()) { g_beforePutInPlace = check; }

PathHolds WhatPathHolds(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return PathHolds::Nothing;
  return S_ISDIR(st.st_mode) ? PathHolds::Folder : S_ISREG(st.st_mode) ? PathHolds::RegularFile : PathHolds::OtherFile;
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
  if (int refused = ResolveLinks(target, &m_final)) return Fail(refused);
  m_name = NameOf(m_final);
  std::string folder = FolderOf(m_final);
  m_fd = CreateUnnamedFile(folder, 0666);
  bool named = m_fd < 0 && NoUnnamedFiles(errno);
  if (m_fd < 0 && !named) return Fail(errno);
  m_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_folder < 0) return Fail(errno);
  RemoveLeftovers(m_folder);
  struct stat st;
  int refused = ReplaceableAt(m_folder, m_name.c_str(), &st);
  bool there = refused != ENOENT;
  if (existing == ExistingFile::Refuse && there) return Fail(EEXIST);
  if (there && refused != 0) return Fail(refused);
  // A named file that is to replace another is private until the commit
  // gives it that file's mode: made with the umask's, it would show a
  // private report to everyone meanwhile.
  if (named) m_fd = CreateNamedFile(m_folder, there ? 0600 : 0666, &m_temp);
  if (m_fd < 0) return Fail(errno);
  // Locked from the start, in case it is given a hidden name later.
  if (m_temp.empty()) flock(m_fd, LOCK_EX);
  return TRUE;
}

BOOL CFileReplacement::KeepOlderFileAttributes() {
  struct stat older;
  int refused = ReplaceableAt(m_folder, m_name.c_str(), &older);
  if (refused == ENOENT) return TRUE;
  if (refused != 0) return Fail(refused);
  struct stat own;
  if (fstat(m_fd, &own) != 0) return Fail(errno);
  // The owner only an administrator may give; the group any member of it.
  if ((own.st_uid != older.st_uid || own.st_gid != older.st_gid) && fchown(m_fd, older.st_uid, older.st_gid) != 0)
    (void)fchown(m_fd, static_cast<uid_t>(-1), older.st_gid);
  // Those who could read the older file, and no one else: its ACL and the
  // user's attributes go over. An ACL that the file system refuses leaves
  // the own group only what the ACL left it; the named users and groups
  // lose their access rather than the whole group gaining it.
  mode_t mode = older.st_mode & 07777;
  bool olderHasAcl = false;
  for (const std::string& name : KeptAttributeNames(m_final)) {
    std::string value;
    bool read = AttributeValue(m_final, name, &value);
    bool copied = read && fsetxattr(m_fd, name.c_str(), value.data(), value.size(), 0) == 0;
    if (name != kAccessAcl) continue;
    olderHasAcl = true;
    if (!copied) mode = (mode & ~static_cast<mode_t>(070)) | (read ? GroupBitsOfAcl(value) : 0);
  }
  // An ACL the new file took from its folder's default one would let in
  // those the older file kept out; where it cannot go, neither does its
  // group.
  if (!olderHasAcl && fremovexattr(m_fd, kAccessAcl) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
    mode &= ~static_cast<mode_t>(070);
  // The mode last: changing the owner clears the set-id bits, and an ACL
  // set above has set the group bits to its mask, which the older mode
  // holds already.
  if (fchmod(m_fd, mode) != 0) {
    int err = errno;
    // A file system without modes (FAT) gives every file the same one:
    // never wider than the older file's, it stays.
    struct stat now;
    if (fstat(m_fd, &now) != 0 || (now.st_mode & 0777 & ~mode) != 0) return Fail(err);
  }
  return TRUE;
}

BOOL CFileReplacement::Write(const void* data, size_t size) {
  if (m_fd < 0) return Fail(EBADF);
  int err = WriteAll(m_fd, data, size);
  return err == 0 ? TRUE : Fail(err);
}

BOOL CFileReplacement::ClaimNameThenRename() {
  const char* name = m_name.c_str();
  int claim = openat(m_folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (claim < 0) return Fail(errno);
  struct stat claimed;
  bool known = fstat(claim, &claimed) == 0;
  close(claim);
  if (renameat(m_folder, m_temp.c_str(), m_folder, name) == 0) return TRUE;
  int err = errno;
  struct stat now;
  if (known && fstatat(m_folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, claimed))
    unlinkat(m_folder, name, 0);
  return Fail(err);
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
    // What stands there now, just before it goes.
    struct stat older;
    int refused = ReplaceableAt(m_folder, name, &older);
    if (refused != 0 && refused != ENOENT) return Fail(refused);
    if (renameat(m_folder, m_temp.c_str(), m_folder, name) != 0) return Fail(errno);
  } else if (renameat2(m_folder, m_temp.c_str(), m_folder, name, RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
    // A file system that cannot rename without replacing may still link;
    // one that cannot do either gets the name claimed first.
    if (linkat(m_folder, m_temp.c_str(), m_folder, name, 0) == 0)
      unlinkat(m_folder, m_temp.c_str(), 0);
    else if (!NoLinks(errno))
      return Fail(errno);
    else if (!ClaimNameThenRename())
      return FALSE;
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
  if (void (*check)() = g_beforePutInPlace.load()) check();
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

// CFileReplacement: the one way this program puts a new file at a path.
// The contents go into an unnamed file in the target's own folder
// (O_TMPFILE), which is flushed to the disk and then linked into place in
// one step: refusing a file that is already there, or renamed over it when
// replacing it was agreed. Nothing is moved aside or removed first, so at
// every moment, whatever ends the process, the path holds the older file or
// the whole new one, and an unnamed file leaves nothing behind. The folder
// is flushed after the link, so that a power cut after success keeps the
// new name.
//
// Where the file system has no unnamed files, or replacing needs a name to
// rename from, a hidden ".~brevan-XXXXXX" file stands in the folder for a
// moment. It is locked by its writer for as long as the writer lives, and
// any later writer in that folder removes the ones whose writer is gone
// (where the file system keeps no locks, a killed writer's file stays).
// Where it has neither a rename that refuses an existing name nor hard
// links (FAT and exFAT sticks, many FUSE file systems), the name is claimed
// by an exclusive create of an empty file, and the hidden file, whole and
// flushed, is renamed over that claim: the name holds nothing, that empty
// claim for the moment between two calls, or the whole new file, never a
// part of it.
//
// What is replaced: only a regular file that this user may write itself;
// anything else at the path (a device, a pipe, a socket, a folder, another
// user's file that this user may only read) is refused, when the save
// starts and again just before the rename. A replacing file takes the
// older one's mode, its owner and group where the process may set them, its
// access ACL and its user.* attributes; where the ACL cannot go, the file's
// group keeps only what the ACL left it, so the new file is never readable
// by more than the older one. A file system without modes (FAT) keeps its
// one mode.
//
// A symbolic link at the path is kept: the file it names is written, in
// that file's own folder, except for a link that the kernel would not
// follow either: one in a sticky folder writable by everyone (/tmp) whose
// owner is neither that folder's owner nor this user (ERROR_ACCESS_DENIED).
// A new file gets what the umask leaves of 0666. One thread uses an object.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/types.h"

// What a save does with a file that already stands at its path.
enum class ExistingFile {
  Refuse,   // the save fails with ERROR_FILE_EXISTS and the file stays
  Replace,  // the new file takes its place
};

class CFileReplacement {
 public:
  CFileReplacement() = default;
  ~CFileReplacement();  // a file that was not committed goes away
  CFileReplacement(const CFileReplacement&) = delete;
  CFileReplacement& operator=(const CFileReplacement&) = delete;

  // Starts the new file for `target` (which need not exist). FALSE with the
  // last error: ERROR_PATH_NOT_FOUND when the folder is missing or is no
  // folder, ERROR_ACCESS_DENIED when it refuses new files or when what
  // stands at the target may not be replaced (see above), ERROR_FILE_EXISTS
  // when anything stands there and `existing` refuses it.
  BOOL Create(const std::string& target, ExistingFile existing);
  // Appends all of `data`; a short write is an error (disk full, file too
  // large), never a shorter file.
  BOOL Write(const void* data, size_t size);
  // Flushes the new file to the disk and puts it at the target; FALSE with
  // the last error, the target then as it was (ERROR_FILE_EXISTS when a file
  // appeared there meanwhile and `existing` refuses it).
  BOOL Commit();
  // Drops the new file; nothing happens to the target.
  void Abandon();

  // The new file, for a writer of its own (-1 when there is none).
  int Descriptor() const { return m_fd; }
  // The file that is written: the target, or the file its link names.
  const std::string& FinalPath() const { return m_final; }

 private:
  BOOL Fail(int err);
  BOOL KeepOlderFileAttributes();
  BOOL PutInPlace();
  BOOL ClaimNameThenRename();

  std::string m_final;   // the path the new file gets
  std::string m_name;    // its name in the folder
  std::string m_temp;    // the hidden name of a named new file; empty when unnamed
  ExistingFile m_existing = ExistingFile::Refuse;
  int m_folder = -1;     // the target's folder
  int m_fd = -1;
};

// The path of the file that `path` names when every symbolic link on the
// way is followed as a save follows them; a dangling link gives the file it
// would name. A path that is no link comes back as it is, and so does a
// link that a save refuses to follow.
std::string FinalPathOf(const std::string& path);

// The moment before a new file is put in place (its contents written and
// flushed) is the last at which the process may end and leave the path as
// it was. A program that ends on a signal names a function that every
// commit calls then, on the committing thread: it may end the process,
// and the path keeps the older file (or nothing). Once it returns, the file
// goes in place. Null: none.
void SetBeforePutInPlace(void (*check)());

// What stands at `path` once the kernel has followed its links.
enum class PathHolds {
  Nothing,      // no entry, or a link that names nothing
  Folder,
  RegularFile,
  OtherFile,    // a device, a pipe, a socket: never replaced by a save
};
PathHolds WhatPathHolds(const std::string& path);

// An unnamed file in `folder` for data no one else reads (a spool), open
// for reading and writing; it disappears with its descriptor. -1 with
// errno set on failure.
int OpenUnnamedFile(const std::string& folder);

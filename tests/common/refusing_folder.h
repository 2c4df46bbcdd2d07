// A folder of a test that refuses files, for the save's failure paths.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// A folder in which nothing can be created, renamed or removed. Root is
// not stopped by permissions, so for root the folder gets the immutable
// attribute; for anyone else it loses its write permission.
class CRefusingFolder {
 public:
  explicit CRefusingFolder(const std::string& path) : m_path(path) {
    if (geteuid() == 0) {
      m_fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      m_set = m_fd >= 0 && ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0 &&
              (flags |= FS_IMMUTABLE_FL, ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0);
    } else {
      m_set = chmod(path.c_str(), 0555) == 0;
    }
    // Whether it really refuses: a file system without the attribute
    // takes the probe.
    std::string probe = path + "/probe";
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      close(fd);
      unlink(probe.c_str());
      m_refuses = false;
    } else {
      m_refuses = m_set;
    }
  }
  ~CRefusingFolder() {
    if (geteuid() == 0) {
      int flags = 0;
      if (m_set && ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
      }
      if (m_fd >= 0) close(m_fd);
    } else if (m_set) {
      chmod(m_path.c_str(), 0755);
    }
  }
  CRefusingFolder(const CRefusingFolder&) = delete;
  CRefusingFolder& operator=(const CRefusingFolder&) = delete;

  bool Refuses() const { return m_refuses; }

 private:
  std::string m_path;
  int m_fd = -1;
  bool m_set = false;
  bool m_refuses = false;
};

#include "platform/win32/versioninfo.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/lasterror.h"

namespace {

const char kSectionName[] = ".brevan_version";
const DWORD kSignature = 0xFEEF04BDu;

// The version block handed to the caller: a signature of ours ahead of the
// fixed file information, so that VerQueryValueA can tell it is one.
struct VersionBlock {
  char magic[8];
  VS_FIXEDFILEINFO fixed;
};
const char kBlockMagic[8] = {'B', 'R', 'V', 'V', 'E', 'R', '1', '\0'};

// A program file read where its ELF headers point, and only there: its
// header, the section headers, the section names and the version section.
class CElfFile {
 public:
  explicit CElfFile(const char* path) : m_fd(open(path, O_RDONLY | O_CLOEXEC)) {
    struct stat st;
    if (m_fd >= 0 && fstat(m_fd, &st) == 0) m_size = static_cast<uint64_t>(st.st_size);
  }
  ~CElfFile() {
    if (m_fd >= 0) close(m_fd);
  }
  CElfFile(const CElfFile&) = delete;
  CElfFile& operator=(const CElfFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }

  // `length` bytes from `offset`, all inside the file (checked so that no
  // sum can wrap around, whatever a damaged header holds).
  bool Read(uint64_t offset, uint64_t length, void* out) const {
    if (offset > m_size || length > m_size - offset) return false;
    char* p = static_cast<char*>(out);
    while (length > 0) {
      ssize_t n = pread(m_fd, p, length, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      offset += static_cast<uint64_t>(n);
      length -= static_cast<uint64_t>(n);
    }
    return true;
  }

  // Finds the fixed file information of a 64-bit ELF file.
  bool FindFixedInfo(VS_FIXEDFILEINFO* info) const {
    Elf64_Ehdr eh;
    if (!Read(0, sizeof eh, &eh)) return false;
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return false;
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum) return false;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!Read(eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr), sections.data())) return false;
    const Elf64_Shdr& namesSection = sections[eh.e_shstrndx];
    // Section names are short: a names section larger than this is damage.
    const uint64_t kMaxNames = uint64_t(1) << 20;
    if (namesSection.sh_size > kMaxNames) return false;
    std::vector<char> names(namesSection.sh_size);
    if (!Read(namesSection.sh_offset, names.size(), names.data())) return false;
    for (const Elf64_Shdr& sh : sections) {
      if (sh.sh_name >= names.size()) return false;
      const char* name = names.data() + sh.sh_name;
      size_t room = names.size() - sh.sh_name;
      if (strnlen(name, room) == room || std::strcmp(name, kSectionName) != 0) continue;
      if (sh.sh_type == SHT_NOBITS || sh.sh_size < sizeof(VS_FIXEDFILEINFO)) return false;
      if (!Read(sh.sh_offset, sizeof *info, info)) return false;
      return info->dwSignature == kSignature;
    }
    return false;
  }

 private:
  int m_fd;
  uint64_t m_size = 0;
};

bool LoadFixedInfo(LPCSTR fileName, VS_FIXEDFILEINFO* info) {
  if (!fileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  CElfFile file(fileName);
  if (!file.IsOpen()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (!file.FindFixedInfo(info)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  return true;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  VS_FIXEDFILEINFO info;
  if (!LoadFixedInfo(fileName, &info)) return 0;
  return sizeof(VersionBlock);
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD /*handle*/, DWORD length, LPVOID data) {
  VS_FIXEDFILEINFO info;
  if (!data || length < sizeof(VersionBlock)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (!LoadFixedInfo(fileName, &info)) return FALSE;
  VersionBlock block;
  std::memcpy(block.magic, kBlockMagic, sizeof block.magic);
  block.fixed = info;
  std::memcpy(data, &block, sizeof block);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer || std::strcmp(subBlock, "\\") != 0 ||
      std::memcmp(block, kBlockMagic, sizeof kBlockMagic) != 0)
    return FALSE;
  auto* vb = static_cast<VersionBlock*>(const_cast<void*>(block));
  *buffer = &vb->fixed;
  if (length) *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}

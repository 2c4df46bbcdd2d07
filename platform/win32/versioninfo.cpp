/*
 * Reads a program's version out of an ELF section and offers it through the Windows version calls.
 * The file is loaded into memory, its section headers are walked to the named section, and the
 * information there is copied out. Callers ask for the size, pass a buffer at least that large to
 * be filled, then query the root block. Nothing is kept between calls, so the size call and the
 * fill call each load the file again.
 */
#include "platform/win32/versioninfo.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>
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

bool ReadFile(const char* path, std::vector<char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// length bytes from offset lie inside a file of that size (written so that
// no sum can wrap around, whatever a damaged header holds).
bool Inside(uint64_t offset, uint64_t length, size_t size) { return offset <= size && length <= size - offset; }

// Finds the fixed file information in a 64-bit ELF file.
bool FindFixedInfo(const std::vector<char>& file, VS_FIXEDFILEINFO* info) {
  if (file.size() < sizeof(Elf64_Ehdr)) return false;
  Elf64_Ehdr eh;
  std::memcpy(&eh, file.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return false;
  // Also refuses a file with no section headers, as no index is below a count of zero.
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum) return false;
  auto section = [&](size_t i, Elf64_Shdr* sh) {
    // The table offset is checked against the file size first, so that adding the entry's offset
    // cannot wrap.
    if (eh.e_shoff > file.size() || !Inside(eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof(Elf64_Shdr), file.size()))
      return false;
    std::memcpy(sh, file.data() + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof *sh);
    return true;
  };
  Elf64_Shdr names;
  if (!section(eh.e_shstrndx, &names) || !Inside(names.sh_offset, names.sh_size, file.size())) return false;
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    if (!section(i, &sh) || sh.sh_name >= names.sh_size) return false;
    const char* name = file.data() + names.sh_offset + sh.sh_name;
    size_t room = names.sh_size - sh.sh_name;
    // strnlen returning room means the name has no terminator inside the names section; strcmp
    // would then run past it, so the entry is skipped.
    if (strnlen(name, room) == room || std::strcmp(name, kSectionName) != 0) continue;
    // A SHT_NOBITS section takes no space in the file, so its offset leads to no data of its own.
    if (sh.sh_type == SHT_NOBITS || sh.sh_size < sizeof(VS_FIXEDFILEINFO) ||
        !Inside(sh.sh_offset, sizeof(VS_FIXEDFILEINFO), file.size()))
      return false;
    // Copied rather than cast, since the offset comes from the file and may not be aligned.
    std::memcpy(info, file.data() + sh.sh_offset, sizeof *info);
    return info->dwSignature == kSignature;
  }
  return false;
}

bool LoadFixedInfo(LPCSTR fileName, VS_FIXEDFILEINFO* info) {
  std::vector<char> file;
  if (!fileName || !ReadFile(fileName, file)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (!FindFixedInfo(file, info)) {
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
  // 8 bytes of magic and 13 words of 4 bytes: 60.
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
  // The block must have at least 8 readable bytes, as its length is not passed in.
  if (!block || !subBlock || !buffer || std::strcmp(subBlock, "\\") != 0 ||
      std::memcmp(block, kBlockMagic, sizeof kBlockMagic) != 0)
    return FALSE;
  // The result points into the caller's block, so it lasts only as long as that buffer.
  auto* vb = static_cast<VersionBlock*>(const_cast<void*>(block));
  *buffer = &vb->fixed;
  if (length) *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}

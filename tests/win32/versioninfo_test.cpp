/*
 * Checks the version lookup against the running test program, files with no version, and ELF files
 * assembled byte by byte. A successful lookup goes in a fixed order: ask for the size, allocate a
 * block that large, fill it, then query the root "\\" for a pointer to the fixed version record.
 * That pointer is used only while the block is alive. Failing lookups stop at the first call,
 * which returns 0 and leaves the reason in the last error.
 */
#include "platform/win32/versioninfo.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/common/temp_folder.h"

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"

TEST(VersionInfo, ReadsTheProductVersionTheBuildEmbedded) {
  char self[4096];
  GetModuleFileNameA(nullptr, self, sizeof self);
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeA(self, &handle);
  ASSERT_GT(size, 0u);
  // The handle starts at 1, so reading 0 here proves that the size call wrote it.
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(self, handle, size, block.data()));
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length));
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
  // Each DWORD packs two 16-bit parts, high word first, so these four checks spell 2.5.17.3. They
  // must change together with the version embedded in this test program.
  EXPECT_EQ(HIWORD(info->dwProductVersionMS), 2);
  EXPECT_EQ(LOWORD(info->dwProductVersionMS), 5);
  EXPECT_EQ(HIWORD(info->dwProductVersionLS), 17);
  EXPECT_EQ(LOWORD(info->dwProductVersionLS), 3);
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo", reinterpret_cast<LPVOID*>(&info), &length));
}

TEST(VersionInfo, FilesWithoutAVersionReadAsMissing) {
  struct Case {
    const char* path;
    DWORD error;
  } cases[] = {
      {"/bin/sh", ERROR_RESOURCE_TYPE_NOT_FOUND},  // an ELF file without the section
      {"/etc/os-release", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"/nonexistent/brevan", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    DWORD handle = 0;
    // Clearing the last error first keeps a code left by the previous case from passing for this
    // one.
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeA(c.path, &handle), 0u) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
}

// A damaged program file whose offsets would wrap around when added up reads
// as a file without a version, and is never read outside its bytes.
TEST(VersionInfo, ADamagedElfFileReadsAsMissing) {
  // Builds a 128-byte file: a 64-byte ELF header, then one 64-byte section header that also serves
  // as the names section (index 0). Everything but the arguments is plausible, so the bad offset
  // is what the lookup has to catch.
  auto elf = [](uint64_t tableOffset, uint64_t namesOffset, uint64_t namesSize) {
    Elf64_Ehdr eh = {};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_shoff = tableOffset;
    eh.e_shentsize = sizeof(Elf64_Shdr);
    eh.e_shnum = 1;
    eh.e_shstrndx = 0;
    Elf64_Shdr names = {};
    names.sh_offset = namesOffset;
    names.sh_size = namesSize;
    std::string bytes(reinterpret_cast<const char*>(&eh), sizeof eh);
    bytes.append(reinterpret_cast<const char*>(&names), sizeof names);
    return bytes;
  };
  // In 64 bits, the first table starts at 2^64 - 64 and its one 64-byte entry ends at 0; the
  // second names section starts at 2^64 - 8 and its 16 bytes end at 8. A plain "offset + size <=
  // file size" test would accept both.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"section table offset", elf(UINT64_MAX - sizeof(Elf64_Shdr) + 1, 0, 0)},
      {"section names offset", elf(sizeof(Elf64_Ehdr), UINT64_MAX - 7, 16)},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    folder.Write("brevan", c.bytes);
    DWORD handle = 0;
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeA(folder.Path("brevan").c_str(), &handle), 0u) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND)) << c.name;
  }
}

// Symptom: the whole program file was read, twice, for the few bytes of its
// version (48 MB and a tenth of a second for --version, far more under the
// sanitizers). A file of 64 GiB, nearly all of it a hole, whose headers and
// version lie at its start and at its end, reads in a moment.
TEST(VersionInfo, ReadsOnlyTheHeadersAndTheVersionSection) {
  const char names[] = "\0.shstrtab\0.brevan_version\0";
  // Thirteen 32-bit words match VS_FIXEDFILEINFO; words 4 and 5 hold the product version, here
  // 7.8.9.10. Four different parts expose swapped halves or words.
  const uint32_t fixed[13] = {0xFEEF04BDu, 0x10000u, 0, 0, (7u << 16) | 8u, (9u << 16) | 10u};
  const uint64_t kFileSize = uint64_t(64) << 30;
  for (bool tableAtTheEnd : {false, true}) {
    Elf64_Ehdr eh = {};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_shentsize = sizeof(Elf64_Shdr);
    eh.e_shnum = 3;
    eh.e_shstrndx = 1;
    uint64_t namesAt = sizeof eh, fixedAt = namesAt + sizeof names;
    // The names take 28 bytes from 64 and the version 52 bytes from 92, so the table sits at 144,
    // or in the file's last 192 bytes.
    eh.e_shoff = tableAtTheEnd ? kFileSize - 3 * sizeof(Elf64_Shdr) : fixedAt + sizeof fixed;
    Elf64_Shdr sections[3] = {};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = namesAt;
    sections[1].sh_size = sizeof names;
    // Offset 11 skips the leading NUL, the nine characters of ".shstrtab" and its NUL, landing on
    // ".brevan_version".
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_offset = fixedAt;
    sections[2].sh_size = sizeof fixed;

    TempFolder folder;
    std::string path = folder.Path("brevan");
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Growing the empty file first makes the hole; the writes below then fill in small pieces
    // without changing its size.
    ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(kFileSize)));
    ASSERT_EQ(static_cast<ssize_t>(sizeof eh), pwrite(fd, &eh, sizeof eh, 0));
    ASSERT_EQ(static_cast<ssize_t>(sizeof names), pwrite(fd, names, sizeof names, static_cast<off_t>(namesAt)));
    ASSERT_EQ(static_cast<ssize_t>(sizeof fixed), pwrite(fd, fixed, sizeof fixed, static_cast<off_t>(fixedAt)));
    ASSERT_EQ(static_cast<ssize_t>(sizeof sections),
              pwrite(fd, sections, sizeof sections, static_cast<off_t>(eh.e_shoff)));
    close(fd);

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u) << tableAtTheEnd;
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), handle, size, block.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length));
    EXPECT_EQ(HIWORD(info->dwProductVersionMS), 7);
    EXPECT_EQ(LOWORD(info->dwProductVersionMS), 8);
    EXPECT_EQ(HIWORD(info->dwProductVersionLS), 9);
    EXPECT_EQ(LOWORD(info->dwProductVersionLS), 10);
  }
}

// Version resources on Windows: the program file's real VERSIONINFO
// resource (cmake: brevan_embed_version writes it), read by the system's
// version functions.
#include <cstring>

#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/versioninfo.h"
#include "platform/win32/windows_calls.h"

namespace {

const DWORD kSignature = 0xFEEF04BDu;

// The version block handed to the caller, as on Linux: a signature of ours
// ahead of the fixed file information.
struct VersionBlock {
  char magic[8];
  VS_FIXEDFILEINFO fixed;
};
const char kBlockMagic[8] = {'B', 'R', 'V', 'V', 'E', 'R', '1', '\0'};

bool LoadFixedInfo(LPCSTR fileName, VS_FIXEDFILEINFO* info) {
  uint32_t words[13];
  uint32_t error = 0;
  if (!fileName || !wincall::ReadFixedVersion(fileName, words, &error)) {
    // A file that is there but has no version resource reads as such.
    SetLastError(fileName && SomethingExistsAt(fileName) ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return false;
  }
  static_assert(sizeof(VS_FIXEDFILEINFO) == sizeof words, "fixed file information is 13 words");
  std::memcpy(info, words, sizeof words);
  if (info->dwSignature != kSignature) {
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

// Version resources. A program file carries its version as the fixed file
// information that the build embeds in the ELF section ".brevan_version"
// (cmake: brevan_embed_version). A file without that section has no version
// resource: the size reads as 0 with ERROR_RESOURCE_TYPE_NOT_FOUND. Only
// the ELF header, the section headers, the section names and that section
// are read, never the rest of the file.
#pragma once

#include "platform/win32/types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data);
// Only the root block "\" (the fixed file information) is known.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);

#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

const size_t kPrefix = sizeof(uint32_t);

uint32_t* PrefixOf(BSTR bstr) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(bstr) - kPrefix);
}

size_t TextLength(const OLECHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// A string of `length` units in the memory of `old` (null: new memory), its
// byte-length prefix and terminator set and `text` (if any) copied in;
// null, with `old` untouched, when the memory cannot be had.
BSTR FillBlock(BSTR old, const OLECHAR* text, UINT length) {
  // The byte length has to fit the 32-bit prefix.
  if (length > (0xFFFFFFFFu - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR)) return nullptr;
  size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
  char* block = static_cast<char*>(std::realloc(old ? PrefixOf(old) : nullptr, kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  uint32_t prefix = static_cast<uint32_t>(bytes);
  std::memcpy(block, &prefix, kPrefix);
  BSTR bstr = reinterpret_cast<BSTR>(block + kPrefix);
  if (text) std::memcpy(bstr, text, bytes);
  bstr[length] = 0;
  return bstr;
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) { return FillBlock(nullptr, text, length); }

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(TextLength(text)));
}

BOOL SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length) {
  if (!bstr) return FALSE;
  BSTR copy = FillBlock(*bstr, text, length);
  if (!copy) return FALSE;  // the old string is still there
  *bstr = copy;
  return TRUE;
}

void SysFreeString(BSTR bstr) {
  if (bstr) std::free(PrefixOf(bstr));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t prefix;
  std::memcpy(&prefix, PrefixOf(bstr), kPrefix);
  return prefix;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

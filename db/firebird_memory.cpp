/*
 * Raises a request of zero bytes to one, since calloc(1, 0) may return null without having failed.
 */
#include "db/firebird_memory.h"

#include <cstdlib>

namespace {
FirebirdAllocator g_allocator = nullptr;
}  // namespace

void* AllocateFirebirdMemory(size_t bytes) {
  if (bytes == 0) bytes = 1;
  return g_allocator ? g_allocator(bytes) : std::calloc(1, bytes);
}

void SetFirebirdAllocator(FirebirdAllocator allocator) { g_allocator = allocator; }

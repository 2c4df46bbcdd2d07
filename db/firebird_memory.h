// Heap memory of the Firebird descriptor areas, value buffers and NULL
// indicators, from one place, so that tests can make it run out. Every
// caller checks for null and fails with a message.
#pragma once

#include <cstddef>

// Zero-filled memory of at least one byte, released with std::free; null
// when there is none.
void* AllocateFirebirdMemory(size_t bytes);

// What AllocateFirebirdMemory calls instead of the C library's calloc (tests
// only; null puts calloc back). It must give zero-filled memory that
// std::free releases, or null. Not for use while another thread reads a
// Firebird database.
typedef void* (*FirebirdAllocator)(size_t bytes);
void SetFirebirdAllocator(FirebirdAllocator allocator);

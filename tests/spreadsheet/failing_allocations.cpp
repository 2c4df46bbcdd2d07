/*
 * Replaces the global operator new and delete so that tests can make a chosen allocation fail. A
 * thread arms a countdown for itself with FailNthAllocation, runs the code under test, then asks
 * whether the failure happened and how many allocations were counted. A separate process-wide
 * switch makes other threads' allocations fail while sparing the thread that set it.
 */
#include "tests/spreadsheet/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts from 1, and 0 turns the failure off. With 3, the third allocation after arming throws and
// the fourth succeeds again, because the count is compared for equality.
thread_local long t_failAt = 0;
thread_local long t_count = 0;
thread_local bool t_failed = false;
std::atomic<bool> g_othersFail{false};
thread_local bool t_spared = false;

void* Allocate(std::size_t size) {
  if (g_othersFail.load() && !t_spared) throw std::bad_alloc();
  ++t_count;
  if (t_failAt > 0 && t_count == t_failAt) {
    t_failed = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like a lack of memory, while operator new must
  // return a non-null pointer even for size 0.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void FailNthAllocation(long n) {
  t_failAt = n;
  t_count = 0;
  t_failed = false;
}

bool AllocationFailed() { return t_failed; }
long AllocationsSinceArmed() { return t_count; }

void FailAllocationsOfOtherThreads(bool on) {
  // Set before the shared flag, so that the calling thread is already spared when the failures
  // start.
  t_spared = on;
  g_othersFail.store(on);
}

// Every form of the global operator new and delete, so that none of them
// pairs a block of this malloc with another allocator's free.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

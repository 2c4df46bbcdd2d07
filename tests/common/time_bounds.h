// The time bounds of the tests: what the normal build must meet, stretched
// in the sanitizer builds, whose programs run several times slower (and
// under ThreadSanitizer sleep a second at exit while other threads run).
// The build names the factor (tests/CMakeLists.txt): 1 in the normal build,
// so that its bounds are exactly the ones written in the tests.
#pragma once

#include <chrono>

#ifndef BREVAN_TEST_TIME_FACTOR
#error "BREVAN_TEST_TIME_FACTOR comes from the build (brevan_add_test)"
#endif

constexpr int kTestTimeFactor = BREVAN_TEST_TIME_FACTOR;
static_assert(kTestTimeFactor >= 1, "a factor that stretches, never shortens");

// `bound` as this build may take it.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> Stretched(std::chrono::duration<Rep, Period> bound) {
  return bound * kTestTimeFactor;
}

// Tests that need a component (a reader of workbooks, the private Firebird
// server, a display, a locale, root for a mount) fail without it when the
// test script runs them (BREVAN_REQUIRE_ALL=1), and are skipped, saying
// why, in a hand run.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

inline bool RequireAllComponents() {
  const char* value = std::getenv("BREVAN_REQUIRE_ALL");
  return value && std::strcmp(value, "1") == 0;
}

// Ends the test for a missing component: FAIL under BREVAN_REQUIRE_ALL=1,
// else skip. For a test body or SetUp.
#define BREVAN_MISSING_COMPONENT(why)              \
  do {                                             \
    if (RequireAllComponents()) FAIL() << (why);   \
    GTEST_SKIP() << (why);                         \
  } while (0)

// Ends the test, as for a missing component, when the process is not root:
// `what` names what takes root ("a private mount namespace (unshare)").
#define BREVAN_REQUIRE_ROOT(what)                                                 \
  do {                                                                            \
    if (geteuid() != 0) BREVAN_MISSING_COMPONENT(what ": run the suite as root"); \
  } while (0)

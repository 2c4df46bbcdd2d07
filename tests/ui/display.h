// The display of the GUI tests: one wx desktop and its driver per process,
// made on first use; null without a display.
#pragma once

#include "tests/ui/display_driver.h"

DisplayDriver* TestDisplay();
// BREVAN_REQUIRE_ALL=1: a missing component fails the test instead of
// skipping it.
bool RequireAll();

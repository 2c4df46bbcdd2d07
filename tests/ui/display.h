// The display of the GUI tests: one wx desktop and its driver per process,
// made on first use; null without a display.
#pragma once

#include "tests/common/components.h"
#include "tests/ui/display_driver.h"

DisplayDriver* TestDisplay();

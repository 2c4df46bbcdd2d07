// The display of the GUI tests: one wx desktop per process, made on first
// use; null without a display.
#pragma once

#include "platform/ui/wx_desktop.h"

DisplayDesktop* TestDesktop();
// BREVAN_REQUIRE_ALL=1: a missing component fails the test instead of
// skipping it.
bool RequireAll();

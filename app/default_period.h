// The period the main dialog offers when none is stored: the calendar
// quarter before the one that holds `now`, each bound at local 00:00:00 of
// its day (daylight saving decided by the conversion).
#pragma once

#include "platform/win32/localtime.h"

void PreviousQuarter(__time64_t now, __time64_t* firstDay, __time64_t* lastDay);

// The sales report's two statements, taken from the report itself so that
// the benchmark's peers run exactly the text the export runs.
#pragma once

#include <cstdint>
#include <string>

// The main query for the period (both bounds inclusive, seconds since 1970).
std::string SalesQuery(int64_t periodStart, int64_t periodEnd);
// The linkage statement; two parameters, the period's start and end.
std::string SalesLinkage();

// The reports' statements, taken from the reports themselves so that the
// benchmark's peers run exactly the text the export runs.
#pragma once

#include <cstdint>
#include <string>

// The main query for the period (both bounds inclusive, seconds since 1970).
std::string SalesQuery(int64_t periodStart, int64_t periodEnd);
// The linkage statement; two parameters, the period's start and end.
std::string SalesLinkage();
// The purchase payments' and the other expenses' queries for the period.
std::string PurchasesQuery(int64_t periodStart, int64_t periodEnd);
std::string ExpensesQuery(int64_t periodStart, int64_t periodEnd);

// The help of `brevan export` (--help), in Russian.
#pragma once

#include <string>

// The whole help text, each report named with its file name.
std::string ExportUsage();

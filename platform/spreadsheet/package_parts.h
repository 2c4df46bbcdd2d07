// The fixed parts of a workbook package with one worksheet, and their
// names.
#pragma once

#include <ctime>
#include <string>

namespace spreadsheet {

extern const char kContentTypesPart[];
extern const char kRootRelationshipsPart[];
extern const char kAppPropertiesPart[];
extern const char kWorkbookPart[];
extern const char kWorkbookRelationshipsPart[];
extern const char kThemePart[];

// docProps/core.xml: created and modified at `now` (UTC).
std::string CorePropertiesPart(std::time_t now);

}  // namespace spreadsheet

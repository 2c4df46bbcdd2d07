#include "export/export_report.h"

#include <cstdarg>

namespace {

// The template is one of the reports' own constants, never outside text.
CString FormatQuery(const char* queryTemplate, ...) {
  va_list args;
  va_start(args, queryTemplate);
  CString query;
  query.FormatV(queryTemplate, args);
  va_end(args);
  return query;
}

}  // namespace

CString CExportReport::BuildQuery(int64_t periodStart, int64_t periodEnd) const {
  return FormatQuery(m_pszQuery, periodStart, periodEnd);
}

#include "bench/report_sql.h"

#include "db/sqlite_database.h"
#include "export/other_expenses_report.h"
#include "export/purchase_payments_report.h"
#include "export/sales_report.h"

namespace {

// Keeps the text of the statement it is asked to prepare, and prepares
// nothing.
class CTextCatcher : public CSQLiteDatabase {
 public:
  // Each call overwrites the text, so the last statement offered is the one kept. The null
  // recordset and FALSE tell the caller there is nothing to bind or run.
  BOOL Prepare(const char* sql, CString& error, CAbstractRecordset** recordset) override {
    text = sql;
    *recordset = nullptr;
    error = "not prepared";
    return FALSE;
  }
  std::string text;
};

}  // namespace

std::string SalesQuery(int64_t periodStart, int64_t periodEnd) {
  return CSalesReport().BuildQuery(periodStart, periodEnd).str();
}

std::string SalesLinkage() {
  CTextCatcher catcher;
  CSalesReport report;
  CString error;
  // The result is ignored because the catcher refuses every statement; only the text it kept
  // matters.
  report.PrepareStatements(catcher, error);
  return catcher.text;
}

std::string PurchasesQuery(int64_t periodStart, int64_t periodEnd) {
  return CPurchasePaymentsReport().BuildQuery(periodStart, periodEnd).str();
}

std::string ExpensesQuery(int64_t periodStart, int64_t periodEnd) {
  return COtherExpensesReport().BuildQuery(periodStart, periodEnd).str();
}

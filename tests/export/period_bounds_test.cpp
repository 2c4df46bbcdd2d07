// The period's bounds across the changes of summer time, one table of
// moments over the reports that select by a stored moment: a row belongs
// to the period from the first local second of its first day to the last
// local second of its last day, whichever side of a clock change they lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/export/export_fixture.h"

namespace {

// Berlin changes its clocks forward on 2024-03-31 and 2025-03-30 and back
// on 2024-10-27. Period A, 31.03.2024 to 27.10.2024, has both bounds in
// winter time; period B, 27.10.2024 to 30.03.2025, both in summer time.
// Moments 1 to 8 lie one second either side of the bounds (UTC):
//   1 1711839599 2024-03-30 22:59:59   2 1711839600 2024-03-30 23:00:00 (A from)
//   3 1729979999 2024-10-26 21:59:59   4 1729980000 2024-10-26 22:00:00 (B from)
//   5 1730069999 2024-10-27 22:59:59 (A to)   6 1730070000 2024-10-27 23:00:00
//   7 1743371999 2025-03-30 21:59:59 (B to)   8 1743372000 2025-03-30 22:00:00
const __time64_t kMoments[] = {1711839599, 1711839600, 1729979999, 1729980000,
                               1730069999, 1730070000, 1743371999, 1743372000};

struct Period {
  int from[3], to[3];  // local dates; the pickers' time of day plays no part
  // The moments inside, by number, as the report orders them (newest
  // first), with their local dates.
  std::vector<std::pair<int, const char*>> rows;
};

const Period kPeriods[] = {
    {{2024, 3, 31}, {2024, 10, 27}, {{5, "2024-10-27"}, {4, "2024-10-27"}, {3, "2024-10-26"}, {2, "2024-03-31"}}},
    {{2024, 10, 27}, {2025, 3, 30}, {{7, "2025-03-30"}, {6, "2024-10-28"}, {5, "2024-10-27"}, {4, "2024-10-27"}}},
};

struct ReportCase {
  const char* name;
  int button;
  int columns;
  // The shop: one row of the report for each moment, its amount the
  // moment's number.
  std::vector<std::string> (*shop)();
  // The data row of moment `number` on local date `date`, as DataRows
  // gives it.
  std::string (*row)(int number, const char* date);
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> PaymentsShop() {
  std::vector<std::string> rows = {
      Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
          "10, 1709251200, 'З-10', NULL, NULL, 1, 1000, 1000, 0")};
  for (int number = 1; number <= 8; ++number)
    rows.push_back(Row("payments", "id, waybill_id, payment_date, cost, is_deleted",
                       std::to_string(number) + ", 10, " + std::to_string(kMoments[number - 1]) + ", " +
                           std::to_string(number) + ", 0"));
  return rows;
}

std::vector<std::string> ExpensesShop() {
  std::vector<std::string> rows;
  for (int number = 1; number <= 8; ++number)
    rows.push_back(Row("expenses",
                       "id, expense_date, name, cost, currency_id, is_deleted, record_type, expense_type_id, "
                       "payment_type",
                       std::to_string(number) + ", " + std::to_string(kMoments[number - 1]) + ", 'Аренда', " +
                           std::to_string(number) + ", NULL, 0, -1, 0, 0"));
  return rows;
}

const ReportCase kReports[] = {
    {"PurchasePayments", IDC_EXPORT_PURCHASE_PAYMENTS, 6, PaymentsShop,
     [](int number, const char* date) {
       return std::string(date) + "|З-10||" + std::to_string(number) + "||" + std::to_string(number);
     }},
    {"OtherExpenses", IDC_EXPORT_OTHER_EXPENSES, 5, ExpensesShop,
     [](int number, const char* date) {
       return std::string(date) + "|Аренда|" + std::to_string(number) + "||" + std::to_string(number);
     }},
};

class PeriodBoundsTest : public ExportTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(PeriodBoundsTest, AreTheLocalFirstAndLastSecondAcrossSummerTime) {
  const ReportCase& report = GetParam();
  TimeZoneGuard::Use("Europe/Berlin");
  MakeShop(report.shop());
  int file = 0;
  for (const Period& period : kPeriods) {
    const std::string name = "period-" + std::to_string(++file) + ".xlsx";
    ExportResult result =
        Click(report.button, Local(period.from[0], period.from[1], period.from[2], 12),
              Local(period.to[0], period.to[1], period.to[2], 12), name);
    ASSERT_EQ(result.outcome, ExportOutcome::Saved) << name;
    std::vector<std::string> expected;
    for (const auto& row : period.rows) expected.push_back(report.row(row.first, row.second));
    EXPECT_EQ(DataRows(name, report.columns), expected) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, PeriodBoundsTest, ::testing::ValuesIn(kReports),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

}  // namespace

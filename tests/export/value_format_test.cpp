// The texts that database values become in the report cells: amounts,
// quantities, dates and taxation names, and the same texts written by an
// export run whose process locale uses a comma.
#include "export/value_format.h"
#include "tests/common/components.h"
#include "tests/common/locale_guard.h"
#include "tests/common/time_zone.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/win32/comerror.h"
#include "tests/export/export_fixture.h"

namespace {

// Keeps the process's time zone and gives it back after the test.
class ValueFormatTest : public ::testing::Test {
 protected:
  // Can be called once per case: the guard member is built before the test body and destroyed
  // after it, so one restore undoes any number of changes.
  static void UseZone(const char* zone) { TimeZoneGuard::Use(zone); }

 private:
  TimeZoneGuard m_zone;
};

// One row of the table: call is only the label printed on failure, text is the exact expected
// result.
struct FormatCase {
  const char* call;
  const char* zone;  // for FormatDate; null: the zone does not matter
  // A deferred call, not a finished text: FormatDate depends on the zone, so it must run after the
  // loop has set this row's zone, not while the table is being built.
  std::function<CString()> format;
  const char* text;
};

// 1709677800 is 2024-03-05 22:30:00 UTC: 23:30 in Berlin, 01:30 of the
// 6th in Moscow, 17:30 in New York. 2147483647, the last 32-bit moment, is
// 2038-01-19 03:14:07 UTC.
TEST_F(ValueFormatTest, HelpersGiveTheseTexts) {
  // The quantity rows fix the digit count at its edges: 0 or a negative count gives no decimal
  // point, 2 gives three digits just as 3 does, and from 15 up it stays at 15. An amount that
  // rounds to zero keeps its minus sign. Taxation codes outside 0 to 5 give an empty text.
  const FormatCase cases[] = {
      {"FormatQuantity(0, 3)", nullptr, [] { return FormatQuantity(0, 3); }, "3"},
      {"FormatQuantity(3, 2.5)", nullptr, [] { return FormatQuantity(3, 2.5); }, "2.500"},
      {"FormatQuantity(2, -0.004)", nullptr, [] { return FormatQuantity(2, -0.004); }, "-0.004"},
      {"FormatQuantity(-1, 3): no point", nullptr, [] { return FormatQuantity(-1, 3); }, "3"},
      {"FormatQuantity(INT_MIN, 7)", nullptr, [] { return FormatQuantity(INT_MIN, 7); }, "7"},
      // 0.1 is 0.1000000000000000055...: 15 digits, not 16 or 17.
      {"FormatQuantity(15, 0.1)", nullptr, [] { return FormatQuantity(15, 0.1); }, "0.100000000000000"},
      {"FormatQuantity(16, 0.1)", nullptr, [] { return FormatQuantity(16, 0.1); }, "0.100000000000000"},
      {"FormatQuantity(99, 0.1)", nullptr, [] { return FormatQuantity(99, 0.1); }, "0.100000000000000"},
      {"FormatQuantity(INT_MAX, 2)", nullptr, [] { return FormatQuantity(INT_MAX, 2); }, "2.000000000000000"},
      {"FormatMoney(0)", nullptr, [] { return FormatMoney(0); }, "0.00"},
      {"FormatMoney(1234.5)", nullptr, [] { return FormatMoney(1234.5); }, "1234.50"},
      {"FormatMoney(1234567.891): no grouping", nullptr, [] { return FormatMoney(1234567.891); }, "1234567.89"},
      {"FormatMoney(-0.001)", nullptr, [] { return FormatMoney(-0.001); }, "-0.00"},
      {"FormatMoney(-76.27)", nullptr, [] { return FormatMoney(-76.27); }, "-76.27"},
      {"TaxModeName(0)", nullptr, [] { return TaxModeName(0); }, "ОСН"},
      {"TaxModeName(1)", nullptr, [] { return TaxModeName(1); }, "УСН 12%"},
      {"TaxModeName(2)", nullptr, [] { return TaxModeName(2); }, "УСН 6%"},
      {"TaxModeName(3)", nullptr, [] { return TaxModeName(3); }, "ЕНВД"},
      {"TaxModeName(4)", nullptr, [] { return TaxModeName(4); }, "ЕСН"},
      {"TaxModeName(5)", nullptr, [] { return TaxModeName(5); }, "Патент"},
      {"TaxModeName(6)", nullptr, [] { return TaxModeName(6); }, ""},
      {"TaxModeName(-1)", nullptr, [] { return TaxModeName(-1); }, ""},
      {"TaxModeName(1000000)", nullptr, [] { return TaxModeName(1000000); }, ""},
      {"TaxModeName(INT_MAX)", nullptr, [] { return TaxModeName(INT_MAX); }, ""},
      {"TaxModeName(INT_MIN)", nullptr, [] { return TaxModeName(INT_MIN); }, ""},
      {"FormatDate(0) in Moscow", "Europe/Moscow", [] { return FormatDate(0); }, "01.01.1970"},
      {"FormatDate(0) in Tokyo", "Asia/Tokyo", [] { return FormatDate(0); }, "01.01.1970"},
      {"FormatDate(0) in UTC", "UTC", [] { return FormatDate(0); }, "01.01.1970"},
      {"FormatDate late on 5 March UTC, in UTC", "UTC", [] { return FormatDate(1709677800); }, "05.03.2024"},
      {"the same moment in Berlin", "Europe/Berlin", [] { return FormatDate(1709677800); }, "05.03.2024"},
      {"the same moment in Moscow", "Europe/Moscow", [] { return FormatDate(1709677800); }, "06.03.2024"},
      {"the same moment in New York", "America/New_York", [] { return FormatDate(1709677800); }, "05.03.2024"},
      {"FormatDate(INT_MAX) in Moscow", "Europe/Moscow", [] { return FormatDate(INT_MAX); }, "19.01.2038"},
  };
  for (const FormatCase& c : cases) {
    // A row without a zone still gets a fixed one, so it does not run in whatever zone the row
    // before it left behind.
    UseZone(c.zone ? c.zone : "Europe/Moscow");
    EXPECT_EQ(std::string(c.format().GetString()), c.text) << c.call;
  }
}

// Moments before 1970 UTC have no local date, whatever the zone shows.
TEST_F(ValueFormatTest, DateBefore1970Throws) {
  // The sign of the moment decides, not the local calendar: -1 is 18:59:59 on 31 December 1969 in
  // New York but already 02:59:59 on 1 January 1970 in Moscow, and both must throw.
  const struct {
    const char* zone;
    int seconds;
  } cases[] = {
      {"America/New_York", -1},
      {"America/New_York", -86400},
      {"America/New_York", INT_MIN},
      {"Europe/Moscow", -1},
      {"UTC", -1},
  };
  for (const auto& c : cases) {
    UseZone(c.zone);
    // Starts as success, so a FormatDate that returns without throwing fails the comparison below.
    HRESULT status = S_OK;
    try {
      FormatDate(c.seconds);
    } catch (const _com_error& e) {
      status = e.Error();
    }
    EXPECT_EQ(status, E_INVALIDARG) << c.zone << " " << c.seconds;
  }
}

// A process locale whose decimal mark is a comma, given back after the test.
class RussianLocaleTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // A return inside the base SetUp leaves only that function, so a skip or fatal failure there
    // has to be checked here before the locale is switched.
    if (IsSkipped() || HasFatalFailure()) return;
    m_russian.reset(new LocaleGuard("ru_RU.UTF-8"));
    if (!m_russian->ok()) BREVAN_MISSING_COMPONENT("the locale ru_RU.UTF-8 is not installed (locales-all)");
  }
  void TearDown() override {
    // Undone in reverse order: the base class cleans up in the original locale. This also runs
    // after a skipped SetUp, when the pointer is still null and reset does nothing.
    m_russian.reset();
    ExportTest::TearDown();
  }

 private:
  // Held by pointer because the switch must wait until the base SetUp has finished; a plain member
  // would switch the locale as soon as the fixture is constructed.
  std::unique_ptr<LocaleGuard> m_russian;
};

TEST_F(RussianLocaleTest, HelpersAndExportRunWritePoints) {
  char plain[16];
  // Checks the effect on the C runtime itself: the results below mean something only if ordinary
  // formatting really writes a comma here.
  std::snprintf(plain, sizeof plain, "%.1f", 2.5);
  ASSERT_STREQ(plain, "2,5") << "the locale does not use a comma: the test would prove nothing";

  EXPECT_EQ(std::string(FormatMoney(1234.5).GetString()), "1234.50");
  EXPECT_EQ(std::string(FormatQuantity(3, 2.5).GetString()), "2.500");

  // One sale line of 2.5 at 493.8 without links: one rest row of 2.500
  // for 1234.50 with VAT 12.50.
  std::string day = std::to_string(Local(2024, 3, 5, 12));
  // The figures agree with each other: 2.5 at 493.8 is 1234.5, which is also the waybill's cost,
  // its paid sum and the single payment.
  MakeShop({
      Row("goods", "id, name, decimal_places", "1, 'Мука', 3"),
      Row("waybills", "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, is_deleted",
          "20, " + day + ", '7', NULL, NULL, -1, 1234.5, 1234.5, 0"),
      Row("waybill_items", "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
          "21, 20, 1, 493.8, 2.5, 0, 12.5, 0, 0"),
      Row("payments", "id, waybill_id, payment_date, cost, is_deleted", "30, 20, " + day + ", 1234.5, 0"),
  });
  ExportResult result = Click(IDC_EXPORT_SALES, Local(2024, 3, 1), Local(2024, 3, 31));
  ASSERT_EQ(result.outcome, ExportOutcome::Saved) << (desktop.messages.empty() ? "" : desktop.messages[0].text);
  WorkbookContent content = Read("report.xlsx");
  // The goods row has three decimal places, and the quantity's cell format shows three. In all
  // three cells both the number and its format must carry a point, although the run formats under
  // the comma locale.
  EXPECT_EQ(content.cells["C2"], "n 2.5 0.000 Calibri/11");
  EXPECT_EQ(content.cells["F2"], "n 1234.5 0.00 Calibri/11");
  EXPECT_EQ(content.cells["H2"], "n 12.5 0.00 Calibri/11");
}

}  // namespace

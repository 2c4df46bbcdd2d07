// The Firebird value readers under the Russian locale of a shop's machine,
// whose decimal separator is a comma: the text of a double keeps its point,
// and a number in a text is read with a point, whether LC_NUMERIC is set
// back to "C" (as program entry does) or left Russian.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/common/components.h"
#include "tests/common/locale_guard.h"
#include "tests/firebird/firebird_test_support.h"

namespace {
struct LocaleCase {
  const char* name;
  bool numericC;  // LC_NUMERIC set back to "C" after LC_ALL
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class FirebirdLocaleTest : public FirebirdTest, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  void SetUp() override {
    FirebirdTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("create table t (d1 double precision, d2 double precision, n15 numeric(15,2), f float, "
         "v1 varchar(10), c1 char(8), v2 varchar(10))");
    Exec("insert into t values (2.5, -1234.5678, 12.34, 0.5, '3.75', ' 1.5e2', '3,75')");

    m_russian.reset(new LocaleGuard("ru_RU.UTF-8"));
    if (!m_russian->ok()) BREVAN_MISSING_COMPONENT("the locale ru_RU.UTF-8 is missing (Debian locales-all)");
    if (GetParam().numericC) std::setlocale(LC_NUMERIC, "C");
  }
  void TearDown() override {
    m_russian.reset();
    FirebirdTest::TearDown();
  }

  std::unique_ptr<LocaleGuard> m_russian;
};
}  // namespace

TEST_P(FirebirdLocaleTest, NumbersAreReadAndWrittenWithAPoint) {
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 2.5);
  ASSERT_STREQ(printed, GetParam().numericC ? "2.5" : "2,5") << "the locale is the one this case is about";

  CAbstractRecordset* rs = Query("select d1, d2, n15, f, v1, c1, v2 from t");
  ASSERT_NE(rs, nullptr);
  ASSERT_TRUE(rs->Fetch());
  struct Cell {
    int column;
    const char* text;
    double real;
  } cells[] = {
      {0, "2.500000", 2.5},            // DOUBLE PRECISION
      {1, "-1234.567800", -1234.5678},
      {2, "12.340000", 12.34},         // NUMERIC(15,2), a double in dialect 1
      {3, "0.500000", 0.5},            // FLOAT
      {4, "3.75", 3.75},               // the leading number of a text
      {5, " 1.5e2", 150.0},
      {6, "3,75", 3.0},                // a comma ends the number
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE("column " + std::to_string(cell.column));
    EXPECT_EQ(rs->GetString(cell.column), cell.text);
    EXPECT_DOUBLE_EQ(rs->GetDouble(cell.column), cell.real);
  }
  Release(rs);
}

INSTANTIATE_TEST_SUITE_P(Locales, FirebirdLocaleTest,
                         ::testing::Values(LocaleCase{"RussianWithCNumbers", true},
                                           LocaleCase{"PlainRussian", false}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                           return std::string(info.param.name);
                         });

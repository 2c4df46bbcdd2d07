// The figures of a report cell are the shop's own: an amount's cents are
// rounded as the accountant rounds them (half away from zero on the
// 15-digit decimal form), and a quantity is never rounded to another value
// by its good's decimal count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "export/value_format.h"
#include "tests/common/components.h"
#include "tests/common/temp_folder.h"

namespace {

TEST(FigureTexts, MoneyRoundsHalvesAwayFromZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      // Stored as 0.125 exactly, 2.67499999..., 1.00499999..., -2.67499999...
      {0.125, "0.13"},
      {2.675, "2.68"},
      {1.005, "1.01"},
      {-2.675, "-2.68"},
      {-0.125, "-0.13"},
      {0.005, "0.01"},
      {9.995, "10.00"},
      {-999999.995, "-1000000.00"},
      {123456789.015, "123456789.02"},
      {999999999999.995, "1000000000000.00"},
      // Not halves: as before.
      {2.674, "2.67"},
      {2.6749999, "2.67"},
      {0.1 + 0.2, "0.30"},
      {-0.001, "-0.00"},
      {-0.004, "-0.00"},
      {0, "0.00"},
      {1234.5, "1234.50"},
      // 1e12 and above: no third decimal among the fifteen digits; the
      // binary value's own digits, as before.
      {1000000000000.125, "1000000000000.12"},
      {12345678901234567.0, "12345678901234568.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(FormatMoney(c.value)), c.text) << "FormatMoney(" << c.value << ")";
}

TEST(FigureTexts, QuantityKeepsItsValue) {
  const struct {
    int decimals;
    double value;
    const char* text;
  } cases[] = {
      // The good's count where it shows the value.
      {0, 3, "3"},
      {3, 2.5, "2.500"},
      {2, 1.999999999999, "2.00"},  // off by 1e-12: within 1e-9
      {0, 1e-10, "0"},
      {15, 0.1, "0.100000000000000"},
      // Rounding would change it: the fewest decimals that do not change it
      // by more than 1e-9.
      {0, 2.5, "2.5"},
      {0, -2.5, "-2.5"},
      {-1, 3.25, "3.25"},
      {2, -0.004, "-0.004"},
      {1, 0.125, "0.125"},
      {3, 1.0000001, "1.0000001"},
      {0, 2.0000000011, "2.000000001"},
      {0, 5.0015 - 5, "0.0015"},  // 0.0015000000000000568: a rest as computed
      {0, 0.1 + 0.2, "0.3"},      // 0.30000000000000004
      {0, 1.0 / 3, "0.333333333"},
      {2, 123456.0 / 7, "17636.571428571"},
      {0, 0.000001, "0.000001"},
      // At most fifteen significant digits.
      {0, 1234567.1234567891, "1234567.12345679"},
      {0, 12345678901234.56, "12345678901234.6"},
      // 1e14 and more keep no decimal among fifteen digits.
      {0, 100000000000000.5, "100000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string(FormatQuantity(c.decimals, c.value)), c.text)
        << "FormatQuantity(" << c.decimals << ", " << c.value << ")";
}

// 10,000 amounts against Python's decimal arithmetic: ties at the third
// decimal, cents, plain doubles of every size up to 1e12 and beyond it.
TEST(FigureTexts, MoneyMatchesADecimalReference) {
  const char kPython[] = "/usr/bin/python3";
  TempFolder folder;
  std::mt19937_64 random(20241103);
  std::vector<double> amounts;
  for (int i = 0; i < 10000; ++i) {
    std::uniform_int_distribution<int64_t> thousandths(-2000000000000LL, 2000000000000LL);
    switch (i % 5) {
      case 0:  // a half at the third decimal
        amounts.push_back(static_cast<double>(thousandths(random) / 10 * 10 + 5) / 1000);
        break;
      case 1:  // thousandths
        amounts.push_back(static_cast<double>(thousandths(random) / (1 + random() % 1000000)) / 1000);
        break;
      case 2: {  // any double from 1e-4 to 1e11
        double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4, 11)(random));
        amounts.push_back((random() % 2 ? -1 : 1) * magnitude * std::uniform_real_distribution<double>(1, 10)(random));
        break;
      }
      case 3:  // cents
        amounts.push_back(static_cast<double>(thousandths(random) / 10) / 100);
        break;
      default: {  // 1e11 to 1e16
        double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(11, 16)(random));
        amounts.push_back((random() % 2 ? -1 : 1) * magnitude);
      }
    }
  }
  std::string input;
  for (double amount : amounts) {
    char line[64];
    std::snprintf(line, sizeof line, "%a\n", amount);
    input += line;
  }
  folder.Write("amounts.txt", input);
  const std::string script =
      "import sys\n"
      "from decimal import Decimal, ROUND_HALF_UP\n"
      "for line in open(sys.argv[1]):\n"
      "    x = float.fromhex(line)\n"
      "    if abs(x) < 1e12:\n"
      "        print(Decimal('%.14e' % x).quantize(Decimal('0.01'), rounding=ROUND_HALF_UP))\n"
      "    else:\n"
      "        print('%.2f' % x)\n";
  folder.Write("reference.py", script);
  std::string command = std::string(kPython) + " " + folder.Path("reference.py") + " " + folder.Path("amounts.txt");
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  int status = pclose(pipe);
  if (status != 0 || output.empty()) BREVAN_MISSING_COMPONENT(std::string("the decimal reference needs ") + kPython);

  size_t at = 0, differences = 0, halves = 0;
  for (double amount : amounts) {
    size_t end = output.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "the reference stopped early";
    std::string expected = output.substr(at, end - at);
    at = end + 1;
    std::string text(FormatMoney(amount));
    char binary[64];
    std::snprintf(binary, sizeof binary, "%.2f", amount);
    if (text != binary) ++halves;
    if (text != expected && ++differences <= 10) ADD_FAILURE() << "%a " << amount << ": " << text << ", not " << expected;
  }
  EXPECT_EQ(differences, 0u);
  // The table holds amounts that the binary value's rounding would get wrong.
  EXPECT_GT(halves, 100u);
}

}  // namespace

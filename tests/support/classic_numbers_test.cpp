// The classic-locale number texts against the C library's own conversions
// in the C locale, byte for byte, while the thread's locale is a Russian
// one whose decimal mark is a comma: printf's "%.*f" and "%.*e", and
// strtod's reading. The integer way of the short decimal counts is checked
// on millions of numbers.
#include "support/classic_numbers.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/common/components.h"

namespace {

const double kTwo53 = 9007199254740992.0;
const double kScales[] = {1, 10, 100, 1000, 10000};

// The exact binary value, for a failure's message.
std::string Bits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// The C library's conversions run in the C locale of this thread; the
// code under test runs in a Russian one, where printf writes "2,5" and
// strtod stops at a point.
class ClassicNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(m_classic, static_cast<locale_t>(0));
    m_russian = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", static_cast<locale_t>(0));
    if (m_russian == static_cast<locale_t>(0))
      BREVAN_MISSING_COMPONENT("the ru_RU.UTF-8 locale is missing (locales-all)");
    m_previous = uselocale(m_russian);
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    ASSERT_STREQ(text, "2,5") << "the locale of the code under test writes a comma";
  }
  void TearDown() override {
    if (m_previous) uselocale(m_previous);
    if (m_russian) freelocale(m_russian);
    if (m_classic) freelocale(m_classic);
  }

  std::string Printf(const char* format, int decimals, double value) {
    uselocale(m_classic);
    char text[400];
    std::snprintf(text, sizeof text, format, decimals, value);
    uselocale(m_russian);
    return text;
  }
  double Strtod(const char* text) { return strtod_l(text, nullptr, m_classic); }

  // False after the first mismatch, so that a fault gives a few lines, not
  // millions.
  bool Same(double value, int decimals) {
    const std::string expected = Printf("%.*f", decimals, value);
    FixedText fixed;
    std::memset(&fixed, 0x55, sizeof fixed);
    const bool taken = ShortFixedText(decimals, value, fixed);
    const bool fits = std::isfinite(value) && std::fabs(value) * kScales[decimals] < kTwo53;
    if (taken != fits) {
      ADD_FAILURE() << Bits(value) << " with " << decimals << " decimals: taken " << taken;
      return false;
    }
    if (taken) {
      ++m_taken;
      if (std::string(fixed.text, static_cast<size_t>(fixed.length)) != expected ||
          std::strlen(fixed.text) != static_cast<size_t>(fixed.length)) {
        ADD_FAILURE() << Bits(value) << " with " << decimals << " decimals: " << fixed.text << ", printf " << expected;
        return false;
      }
    }
    return SameText(value, decimals, expected);
  }
  // FixedNumberText, whichever way it takes, and the number it stands for.
  bool SameText(double value, int decimals, const std::string& expected) {
    double shown = 0;
    const std::string text = FixedNumberText(value, decimals, &shown);
    if (text != expected) {
      ADD_FAILURE() << Bits(value) << " with " << decimals << " decimals: " << text << ", printf " << expected;
      return false;
    }
    const double read = Strtod(expected.c_str());
    if (std::memcmp(&read, &shown, sizeof read) != 0 && !(std::isnan(read) && std::isnan(shown))) {
      ADD_FAILURE() << Bits(value) << " with " << decimals << " decimals: stands for " << shown << ", strtod " << read;
      return false;
    }
    return true;
  }
  bool SameAtEveryCount(double value) {
    for (int decimals = 0; decimals <= 4; ++decimals)
      if (!Same(value, decimals)) return false;
    return true;
  }

  long m_taken = 0;
  locale_t m_classic = static_cast<locale_t>(0);
  locale_t m_russian = static_cast<locale_t>(0);

 private:
  locale_t m_previous = static_cast<locale_t>(0);
};

// A fixed-seed generator (splitmix64): the same numbers on every run.
struct Numbers {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST_F(ClassicNumbersTest, EdgesGivePrintfsText) {
  const double edges[] = {
      0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.125, -0.125, 0.375, 2.675, 1.005, 9.995, -9.995, 0.045, 0.0005,
      0.00005, 0.00015, 0.4999999999999999, 0.5000000000000001, -0.4, -0.001, -0.00001, 1e-300, -1e-300,
      DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 4.9406564584124654e-320, 1e15, 1e15 + 0.5, 999999999999999.9,
      9007199254740991.0, 9007199254740992.0, 900719925474099.1, 900719925474099.2, 90071992547409.9,
      90071992547409.93, 9007199254740.99, 9007199254740.993, 900719925474.0991, 900719925474.0992,
      4503599627370495.5, 4503599627370496.5, 123456789.125, 76.27, 1234567.891, DBL_MAX, -DBL_MAX, HUGE_VAL,
      -HUGE_VAL, NAN, -NAN,
  };
  for (double value : edges) EXPECT_TRUE(SameAtEveryCount(value)) << value;
  // The bounds of the integer way at each count, and their neighbours.
  for (int decimals = 0; decimals <= 4; ++decimals) {
    const double bound = kTwo53 / kScales[decimals];
    double value = bound;
    for (int step = 0; step < 8; ++step) value = std::nextafter(value, 0.0);
    for (int step = 0; step < 16; ++step, value = std::nextafter(value, HUGE_VAL)) {
      EXPECT_TRUE(Same(value, decimals)) << value;
      EXPECT_TRUE(Same(-value, decimals)) << -value;
    }
  }
}

// Exact halves of the last digit kept, and the doubles either side of
// them: what the rounding has to get right.
TEST_F(ClassicNumbersTest, HalvesAndTheirNeighboursGivePrintfsText) {
  Numbers numbers{17};
  for (int decimals = 0; decimals <= 4; ++decimals) {
    for (int i = 0; i < 25000; ++i) {
      // Small whole numbers make exact binary halves (k + 0.5) / 10^d only
      // for d = 0 and the powers of two; the rest are the nearest doubles.
      const uint64_t range = i % 2 ? 1000 : 1000000000000ull;
      const double half = (static_cast<double>(numbers.Next() % range) + 0.5) / kScales[decimals];
      const double sign = numbers.Next() % 2 ? -1 : 1;
      ASSERT_TRUE(Same(sign * half, decimals));
      ASSERT_TRUE(Same(sign * std::nextafter(half, 0.0), decimals));
      ASSERT_TRUE(Same(sign * std::nextafter(half, HUGE_VAL), decimals));
    }
    // Binary halves at this count: odd multiples of 2^-(d+1)... and finer.
    for (int i = 0; i < 20000; ++i) {
      const int shift = 1 + static_cast<int>(numbers.Next() % 20);
      const double value = std::ldexp(static_cast<double>(numbers.Next() % (1u << 30) | 1), -shift);
      ASSERT_TRUE(Same(value, decimals));
      ASSERT_TRUE(Same(-value, decimals));
    }
  }
  EXPECT_GT(m_taken, 500000);
}

// Doubles of any mantissa from the subnormals up past where the integer
// way stops, and amounts in cents, tenths of a kopeck and finer.
TEST_F(ClassicNumbersTest, ManyNumbersGivePrintfsText) {
  Numbers numbers{20240101};
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = numbers.Next();
    // Exponent fields 0..1086: subnormals to 2^63.
    const uint64_t exponent = (bits >> 52 & 0x7FF) % 1087;
    const double value = FromBits((bits & 0x800FFFFFFFFFFFFFull) | exponent << 52);
    ASSERT_TRUE(SameAtEveryCount(value));
  }
  for (int i = 0; i < 200000; ++i) {
    const uint64_t units = numbers.Next() % (i % 2 ? 100000ull : 100000000000000ull);
    const double sign = numbers.Next() % 2 ? -1 : 1;
    ASSERT_TRUE(SameAtEveryCount(sign * static_cast<double>(units) / kScales[2 + i % 3]));
  }
  EXPECT_GT(m_taken, 1500000);
}

// Past the integer way: larger counts, huge and tiny numbers, infinities.
TEST_F(ClassicNumbersTest, FixedTextsOfAnyCountArePrintfs) {
  Numbers numbers{7};
  const double edges[] = {0.0, -0.0, 2.675, -0.125, 1e-300, DBL_TRUE_MIN, 1e15 + 0.5, 1e22, 123456789012345678.0,
                          DBL_MAX, -DBL_MAX, HUGE_VAL, -HUGE_VAL, NAN, -NAN};
  for (int decimals = 0; decimals <= 17; ++decimals) {
    for (double value : edges) ASSERT_TRUE(SameText(value, decimals, Printf("%.*f", decimals, value))) << value;
    for (int i = 0; i < 3000; ++i) {
      const uint64_t bits = numbers.Next();
      const uint64_t exponent = (bits >> 52 & 0x7FF) % 0x7FF;  // every finite double
      const double value = FromBits((bits & 0x800FFFFFFFFFFFFFull) | exponent << 52);
      ASSERT_TRUE(SameText(value, decimals, Printf("%.*f", decimals, value)));
    }
  }
  EXPECT_EQ(FixedNumberText(2.5, -3), "2") << "a count below 0 counts as 0";
}

TEST_F(ClassicNumbersTest, ScientificTextsArePrintfs) {
  Numbers numbers{11};
  const double edges[] = {0.0, -0.0, 1.0, 9.5, 99.5, 1e100, 1e-100, 2.675, DBL_MAX, DBL_TRUE_MIN, HUGE_VAL, -NAN};
  for (int decimals = 0; decimals <= 17; ++decimals) {
    for (double value : edges) ASSERT_EQ(ScientificNumberText(value, decimals), Printf("%.*e", decimals, value));
    for (int i = 0; i < 3000; ++i) {
      const uint64_t bits = numbers.Next();
      const double value = FromBits((bits & 0x800FFFFFFFFFFFFFull) | ((bits >> 52 & 0x7FF) % 0x7FF) << 52);
      ASSERT_EQ(ScientificNumberText(value, decimals), Printf("%.*e", decimals, value)) << Bits(value);
    }
  }
}

// What a shop's text can hold where a number is read: every form strtod
// knows, and what ends it.
TEST_F(ClassicNumbersTest, LeadingNumbersAreStrtods) {
  const std::string zeros(400, '0');
  const std::string texts[] = {
      "2.5", "-2.5", "+2.5", " \t\n\v\f\r7", "  -2.5e3 rest", "2,5", ".5", "-.5e-2", "5.", "1e", "1e+", "1e-x",
      "1.5E+10", "0x1p3", "-0X.8", "0x1.8P-1", "0x", "0xg", "0x.p1", "inf", "-Infinity", "INFx", "nan", "-NAN",
      "nan(123)", "--5", "+-5", "-+5", "++5", "", " ", "abc", "-", ".", "e5", "1e400", "-1e400", "1e-400", "-1e-400",
      "4.9e-324", "2.4e-324", "2.5e-324", "1.7976931348623157e308", "1.7976931348623158e308",
      "1.7976931348623159e308", "1" + zeros, "-1" + zeros + ".5", "0." + zeros + "1", "-0." + zeros + "1e100",
      "0." + zeros + "1e500", "1" + zeros + "e-800", "0x1p99999", "-0x1p-99999", "0x1" + zeros,
      "1e99999999999999999999", "1e-99999999999999999999", "00012", "0.000", "-0", "9007199254740993", "123456789012345678901234567890"};
  for (const std::string& text : texts) {
    const double expected = Strtod(text.c_str());
    const double read = LeadingNumber(text.c_str());
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(read)) << text;
      EXPECT_EQ(std::signbit(read), std::signbit(expected)) << text;
    } else {
      EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << ": " << read << ", strtod " << expected;
    }
  }
  EXPECT_EQ(LeadingNumber(nullptr), 0.0);
  Numbers numbers{5};
  for (int i = 0; i < 100000; ++i) {
    const double value = FromBits(numbers.Next());
    uselocale(m_classic);
    char text[64];
    std::snprintf(text, sizeof text, i % 2 ? "%.17g" : "%a", value);
    uselocale(m_russian);
    const double expected = Strtod(text);
    const double read = LeadingNumber(text);
    ASSERT_TRUE(std::memcmp(&read, &expected, sizeof read) == 0 || (std::isnan(read) && std::isnan(expected))) << text;
  }
}

}  // namespace

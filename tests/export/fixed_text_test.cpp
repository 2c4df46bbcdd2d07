// The integer-arithmetic "%.*f" text of amounts and quantities against
// printf's own conversion, byte for byte, and the number each text stands
// for against strtod's reading of it.
#include "export/fixed_text.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const double kTwo53 = 9007199254740992.0;
const double kScales[] = {1, 10, 100, 1000, 10000};

// The exact binary value, for a failure's message.
std::string Bits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Compares one number at every short decimal count; counts the numbers the
// integer way took.
class FixedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(m_classic, static_cast<locale_t>(0));
    m_previous = uselocale(m_classic);
  }
  void TearDown() override {
    uselocale(m_previous);
    freelocale(m_classic);
  }

  // False after the first mismatch, so that a fault gives a few lines, not
  // millions.
  bool Same(double value, int decimals) {
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
    FixedText fixed;
    std::memset(&fixed, 0x55, sizeof fixed);
    const bool taken = ShortFixedText(decimals, value, fixed);
    const bool fits = std::isfinite(value) && std::fabs(value) * kScales[decimals] < kTwo53;
    if (taken != fits) {
      ADD_FAILURE() << Bits(value) << " with " << decimals << " decimals: taken " << taken;
      return false;
    }
    if (!taken) return true;
    ++m_taken;
    if (std::string(fixed.text, static_cast<size_t>(fixed.length)) != expected ||
        std::strlen(fixed.text) != static_cast<size_t>(fixed.length)) {
      ADD_FAILURE() << Bits(value) << " with " << decimals << " decimals: " << fixed.text << ", printf " << expected;
      return false;
    }
    const double read = std::strtod(expected, nullptr);
    if (std::memcmp(&read, &fixed.shown, sizeof read) != 0) {
      ADD_FAILURE() << Bits(value) << " with " << decimals << " decimals: stands for " << fixed.shown << ", strtod "
                    << read;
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

 private:
  locale_t m_classic = static_cast<locale_t>(0);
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

TEST_F(FixedTextTest, EdgesGivePrintfsText) {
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
TEST_F(FixedTextTest, HalvesAndTheirNeighboursGivePrintfsText) {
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
TEST_F(FixedTextTest, ManyNumbersGivePrintfsText) {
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

}  // namespace

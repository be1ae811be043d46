// Tests of the float rules: what counts as zero, and float-to-integer conversion with both
// roundings, at the int32 limits and for values that are not numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "anno/doc/anno_float_convert.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

TEST(CountsAsZero, OnlyStrictlyInsideTheTolerance) {
  EXPECT_TRUE(CountsAsZero(0.0));
  EXPECT_TRUE(CountsAsZero(-0.0));
  EXPECT_TRUE(CountsAsZero(9.99e-7));
  EXPECT_TRUE(CountsAsZero(-9.99e-7));
  EXPECT_FALSE(CountsAsZero(1e-6));
  EXPECT_FALSE(CountsAsZero(-1e-6));
  EXPECT_FALSE(CountsAsZero(kNaN));
}

struct ConvertCase {
  const char* name;
  double value;
  FloatRounding rounding;
  std::optional<int32_t> expected;
};

TEST(FloatToInt32, RoundsOrRefuses) {
  constexpr auto kHalf = FloatRounding::kHalfAwayFromZero;
  constexpr auto kTrunc = FloatRounding::kTowardZero;
  const ConvertCase cases[] = {
      {"HalfGoesUp", 1.5, kHalf, 2},
      {"NegativeHalfGoesDown", -1.5, kHalf, -2},
      {"TwoAndAHalfIsNotBankersRounded", 2.5, kHalf, 3},
      {"MinusHalf", -0.5, kHalf, -1},
      {"JustBelowHalfFloat", 0.49999997f, kHalf, 0},
      {"MinusZero", -0.0, kHalf, 0},
      {"TruncatesPositive", 1.9, kTrunc, 1},
      {"TruncatesNegative", -1.9, kTrunc, -1},
      {"Int32Max", 2147483647.0, kHalf, kInt32Max},
      {"RoundsPastInt32Max", 2147483647.5, kHalf, std::nullopt},
      {"TruncatesBackToInt32Max", 2147483647.9, kTrunc, kInt32Max},
      {"Int32Min", -2147483648.0, kHalf, kInt32Min},
      {"RoundsPastInt32Min", -2147483648.5, kHalf, std::nullopt},
      {"TruncatesBackToInt32Min", -2147483648.9, kTrunc, kInt32Min},
      {"FloatBeyondRange", 3e9f, kTrunc, std::nullopt},
      {"NaN", kNaN, kHalf, std::nullopt},
      {"Infinity", kInfinity, kTrunc, std::nullopt},
      {"MinusInfinity", -kInfinity, kHalf, std::nullopt},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FloatToInt32(c.value, c.rounding), c.expected);
  }
}

}  // namespace

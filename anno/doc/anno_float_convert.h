// The two numeric rules of the annotation side: when a float counts as zero, and how a float
// becomes an integer. Every float-to-integer conversion goes through FloatToInt32, which is the
// one place that keeps NaN, infinities and out-of-range values from reaching a cast.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Alphas, widths, scales, transform components and angles count as zero strictly inside
// (-kFloatZeroTolerance, kFloatZeroTolerance).
inline constexpr double kFloatZeroTolerance = 1e-6;

inline bool CountsAsZero(double value) {
  return value > -kFloatZeroTolerance && value < kFloatZeroTolerance;
}

enum class FloatRounding {
  kHalfAwayFromZero,  // 1.5 -> 2, -1.5 -> -2, 1.49 -> 1: the rule unless a routine says otherwise
  kTowardZero,        // 1.9 -> 1, -1.9 -> -1: for the few routines that truncate
};

// The integer that value rounds to, or nothing when value is NaN or infinite or the rounded
// result lies outside int32_t. Floats widen to double exactly, so float inputs round exactly as
// "add 0.5 with the value's sign, then truncate" would.
inline std::optional<int32_t> FloatToInt32(
    double value, FloatRounding rounding = FloatRounding::kHalfAwayFromZero) {
  if (!std::isfinite(value)) return std::nullopt;
  const double whole =
      rounding == FloatRounding::kHalfAwayFromZero ? std::round(value) : std::trunc(value);
  constexpr double kLowest = std::numeric_limits<int32_t>::min();
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  if (whole < kLowest || whole > kHighest) return std::nullopt;
  return static_cast<int32_t>(whole);
}

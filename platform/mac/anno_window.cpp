// Packing view points into the l_param of pointer input records, and reading them back.
#include "platform/mac/anno_window.h"

#include <algorithm>
#include <cmath>

namespace {

// Each coordinate travels as 16 signed bits; views far larger than any screen could produce more.
constexpr double kMaxPackedCoordinate = 32767;
constexpr uint64_t kCoordinateMask = 0xFFFF;
constexpr int kYShift = 16;

// Half away from zero, then clamped; a coordinate that is not a number packs as 0.
int32_t RoundAndClamp(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::trunc(value > 0 ? value + 0.5 : value - 0.5);
  return static_cast<int32_t>(std::clamp(rounded, -kMaxPackedCoordinate, kMaxPackedCoordinate));
}

}  // namespace

int32_t AnnoRoundViewCoordinate(double value) { return RoundAndClamp(value); }

uint64_t AnnoPackPoint(double x, double y) {
  const auto packed_x = static_cast<uint64_t>(static_cast<uint32_t>(RoundAndClamp(x))) &
                        kCoordinateMask;
  const auto packed_y = static_cast<uint64_t>(static_cast<uint32_t>(RoundAndClamp(y))) &
                        kCoordinateMask;
  return (packed_y << kYShift) | packed_x;
}

int16_t AnnoPackedX(uint64_t l_param) {
  return static_cast<int16_t>(static_cast<uint16_t>(l_param & kCoordinateMask));
}

int16_t AnnoPackedY(uint64_t l_param) {
  return static_cast<int16_t>(static_cast<uint16_t>((l_param >> kYShift) & kCoordinateMask));
}

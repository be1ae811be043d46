// Taking a tool's scaled line width back to host units.
#include "whiteboard/tools/dc_tool_format_width.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kScaleTolerance = 1e-6;

bool LeavesWidth(float scale) {
  const double s = scale;
  return !std::isfinite(s) || std::fabs(s) <= kScaleTolerance || std::fabs(s - 1.0) <= kScaleTolerance;
}

}  // namespace

uint32_t DCUnscaledLineWidth(uint32_t width, float scale) {
  if (LeavesWidth(scale)) return width;
  const double unscaled = std::trunc(static_cast<double>(width) / static_cast<double>(scale) + 0.5);
  // A scale just above the tolerance can make the width outgrow its field.
  constexpr double kWidest = std::numeric_limits<uint32_t>::max();
  if (!(unscaled >= 0.0)) return 0;
  return unscaled >= kWidest ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(unscaled);
}

void DCUnscaleFormatWidth(tagAnnoToolFormat& format, float scale) {
  format.line.color_line.width = DCUnscaledLineWidth(format.line.color_line.width, scale);
}

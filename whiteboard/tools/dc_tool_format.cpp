// The whiteboard tools' shared format conversions.
#include "whiteboard/tools/dc_tool_format.h"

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
  const float quotient = static_cast<float>(width) / scale;
  const double unscaled = std::trunc(static_cast<double>(quotient) + 0.5);
  // A negative scale has no width to give: keep the one there is.
  if (!(unscaled >= 0.0)) return width;
  // A scale just above the tolerance can make the width outgrow its field.
  constexpr double kWidest = std::numeric_limits<uint32_t>::max();
  return unscaled >= kWidest ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(unscaled);
}

void DCUnscaleFormatWidth(tagAnnoToolFormat& format, float scale) {
  format.line.color_line.width = DCUnscaledLineWidth(format.line.color_line.width, scale);
}

wbsdk::data::WBLineStyle DCLineStyleRecord(const AnnoToolStrokeStyle& style) {
  return {style.width, style.color, style.dash, style.join, style.start_cap, style.end_cap};
}

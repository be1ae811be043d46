// Whiteboard line record to line style, line attributes to line format: width scaling, colour byte order, code shifts.
#include "anno/doc/anno_line_style.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_dpi_scale.h"

namespace {

constexpr uint16_t kLineFormatSize = sizeof(tagAnnoLineFormat);
constexpr int32_t kLineKindNone = 0;
constexpr int32_t kLineKindColor = 1;

constexpr uint32_t kFirstDashStyle = 1;
constexpr uint32_t kLastDashStyle = 5;
constexpr uint32_t kSolidDash = 0;

// Line formats count joins and caps from 0 (0 to 3), line styles from 1 (1 to 4); a code
// outside the range falls back to the round one (1 in a line format, 2 in a line style).
constexpr uint32_t kFormatCodeCount = 4;
constexpr uint32_t kFormatCodeRound = 1;
constexpr uint32_t kStyleCodeRound = kFormatCodeRound + 1;

constexpr float kMaxByte = 255.0f;

uint32_t KeptDashStyle(uint32_t dash_style) {
  return dash_style >= kFirstDashStyle && dash_style <= kLastDashStyle ? dash_style : kSolidDash;
}

uint32_t FormatCodeToStyle(uint32_t code) {
  return code < kFormatCodeCount ? code + 1 : kStyleCodeRound;
}

uint32_t StyleCodeToFormat(uint32_t code) {
  return code >= 1 && code <= kFormatCodeCount ? code - 1 : kFormatCodeRound;
}

// Adds 0.5 and truncates, the width rounding of line styles.
std::optional<int32_t> RoundWidth(float width) {
  return FloatToInt32(width + 0.5f, FloatRounding::kTowardZero);
}

uint32_t ScaledWidth(uint32_t line_width, float scale, float display_scale) {
  float width = static_cast<float>(line_width);
  if (std::isfinite(scale) && !CountsAsZero(scale)) width /= scale;
  const bool display_scaled = std::isfinite(display_scale) && !CountsAsZero(display_scale) &&
                              !CountsAsZero(display_scale - 1.0);
  if (display_scaled) {
    const std::optional<int32_t> shown = RoundWidth(width / display_scale);
    if (!shown) return 0;
    width = static_cast<float>(*shown);
  }
  const std::optional<int32_t> rounded = RoundWidth(width);
  return rounded && *rounded > 0 ? static_cast<uint32_t>(*rounded) : 0;
}

uint8_t AlphaByte(float alpha) {
  const std::optional<int32_t> byte = FloatToInt32(alpha * kMaxByte, FloatRounding::kTowardZero);
  if (!byte) return std::isnan(alpha) || alpha < 0 ? 0 : 0xFF;
  return static_cast<uint8_t>(std::clamp<int32_t>(*byte, 0, 0xFF));
}

// 0x00BBGGRR with a separate alpha -> 0xRRGGBBAA.
uint32_t StyleColor(uint32_t packed_rgb, float alpha) {
  const uint32_t red = packed_rgb & 0xFF;
  const uint32_t green = (packed_rgb >> 8) & 0xFF;
  const uint32_t blue = (packed_rgb >> 16) & 0xFF;
  return red << 24 | green << 16 | blue << 8 | AlphaByte(alpha);
}

// 0xRRGGBBAA -> 0x00BBGGRR; the alpha byte is handed back separately.
uint32_t PackedRgb(uint32_t style_color) {
  const uint32_t red = style_color >> 24;
  const uint32_t green = (style_color >> 16) & 0xFF;
  const uint32_t blue = (style_color >> 8) & 0xFF;
  return red | green << 8 | blue << 16;
}

}  // namespace

uint32_t BuildLineStyle(tagAnnoLineStyle& style, const tagAnnoWbLineRecord& line, float scale,
                        float display_scale) {
  const uint32_t join = FormatCodeToStyle(line.join);
  // ScaledWidth answers 0 for anything beyond int32_t.
  style.width = static_cast<int32_t>(ScaledWidth(line.width, scale, display_scale));
  style.color = StyleColor(line.color, line.alpha);
  style.dash_style = KeptDashStyle(line.dash_style);
  style.cap = FormatCodeToStyle(line.cap);
  style.start_join = join;
  style.end_join = join;
  return kLineStyleBuilt;
}

uint32_t BuildLineStyle(tagAnnoLineStyle& style, const tagAnnoWbLineRecord& line, float scale) {
  return BuildLineStyle(style, line, scale, GetDpiScale().DisplayScale());
}

void BuildStrokeStyle(tagAnnoLineFormat& format, const tagAnnoLineStyle& style) {
  const uint32_t alpha_byte = style.color & 0xFF;
  format.header_length = kLineFormatSize;
  format.total_length = 0;
  format.kind = alpha_byte != 0 ? kLineKindColor : kLineKindNone;
  tagAnnoColorLine& line = format.color_line;
  line.header_length = 0;
  line.reserved = 0;
  line.data_length = 0;
  line.dash_style = static_cast<int32_t>(KeptDashStyle(style.dash_style));
  line.join = static_cast<int32_t>(StyleCodeToFormat(style.start_join));
  line.cap = static_cast<int32_t>(StyleCodeToFormat(style.cap));
  line.width = static_cast<uint32_t>(style.width);
  line.color = PackedRgb(style.color);
  line.alpha = static_cast<float>(alpha_byte) / kMaxByte;
}

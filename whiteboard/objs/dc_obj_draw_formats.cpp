// The drawing formats the kinds build from their stored attributes: the stroke as a line format
// and a fill colour as a colour fill, in the byte order the device context takes.
#include <cstdint>

#include "anno/doc/anno_line_style.h"
#include "whiteboard/objs/dc_obj_walk.h"

namespace {

// 0xRRGGBBAA as the device context's 0x00BBGGRR.
uint32_t BgrOf(uint32_t rgba) {
  return (rgba >> 24 & 0xFF) | (rgba >> 8 & 0xFF00) | (rgba << 8 & 0xFF0000);
}

}  // namespace

tagAnnoLineFormat LineFormatOf(const wbsdk::data::WBLineStyle& stroke) {
  const tagAnnoLineStyle style{static_cast<int32_t>(stroke[0]), stroke[1], stroke[2],
                               stroke[3],                       stroke[4], stroke[5]};
  tagAnnoLineFormat format{};
  BuildStrokeStyle(format, style);
  return format;
}

tagAnnoFillFormat ColourFillOf(uint32_t rgba, float alpha) {
  tagAnnoFillFormat fill{};
  fill.header_length = sizeof(tagAnnoFillFormat);
  fill.kind = (rgba & 0xFF) != 0 ? 1 : 0;
  fill.color_fill.color = BgrOf(rgba);
  fill.color_fill.alpha = alpha;
  return fill;
}

tagAnnoFillFormat ColourFillOf(uint32_t rgba) {
  return ColourFillOf(rgba, static_cast<float>(rgba & 0xFF) / 255.0f);
}

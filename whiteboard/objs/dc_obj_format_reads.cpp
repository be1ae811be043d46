// What the drawables tell of their formats: the stroke format, the fill colour and the one colour.
#include <algorithm>
#include <cmath>
#include <optional>

#include "wbsdk/src/data/wb_obj_note.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_objs.h"

namespace {

constexpr size_t kStyleColour = 1;

// Colours 0xRRGGBBAA that agree in red, green and blue; the first one seen is kept.
class CommonColour {
 public:
  // False once a colour differs from the first one.
  bool Take(uint32_t rgba) {
    if (!seen_) {
      seen_ = true;
      first_ = rgba;
      return true;
    }
    return (first_ ^ rgba) <= 0xFF;
  }
  std::optional<uint32_t> Argb() const {
    if (!seen_) return std::nullopt;
    return first_ >> 8 | 0xFF000000u;
  }

 private:
  bool seen_ = false;
  uint32_t first_ = 0;
};


}  // namespace

wbsdk::data::WBLineStyle CDCObj::GetStrokeFormat() const {
  wbsdk::data::WBLineStyle style{};
  if (obj_ != nullptr && obj_->GetAttr23(style) != 0) style = {};
  return style;
}

uint32_t CDCObj::GetFillColor() const {
  uint32_t colour = 0;
  if (obj_ != nullptr && obj_->GetFillColor(colour) != 0) colour = 0;
  return colour;
}

uint32_t CDCObj::GetColor(uint32_t* colour) const {
  if (colour == nullptr || obj_ == nullptr) return 1;
  CommonColour common;
  wbsdk::data::WBLineStyle style{};
  if (obj_->GetAttr23(style) == 0 && !common.Take(style[kStyleColour])) return 1;
  uint32_t fill = 0;
  if (obj_->GetFillColor(fill) == 0 && !common.Take(fill)) return 1;
  const std::optional<uint32_t> argb = common.Argb();
  if (!argb) return 1;
  *colour = *argb;
  return 0;
}


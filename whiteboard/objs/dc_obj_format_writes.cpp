// What the drawables take of format changes from the whiteboard controller's selection
// operations: the line style, the fill colour, the one colour, and the text state they hand out
// for style reads.
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_kinds.h"

namespace {

constexpr size_t kStyleColour = 1;

// The new red, green and blue (given as 0xRRGGBBFF) over a stored 0xRRGGBBAA, its alpha kept.
uint32_t KeepAlpha(uint32_t stored, uint32_t rgb_ff) { return (stored | 0xFFFFFF00u) & rgb_ff; }

}  // namespace

uint32_t CDCObj::SetStrokeFormat(const wbsdk::data::WBLineStyle& style) {
  if (obj_ == nullptr) return 1;
  return obj_->SetAttr23(style[0], style[1], static_cast<int32_t>(style[2]),
                         static_cast<int32_t>(style[3]), static_cast<int32_t>(style[4]),
                         static_cast<int32_t>(style[5]));
}

uint32_t CDCObj::SetFillColor(uint64_t value) {
  return obj_ != nullptr ? obj_->SetFillColor(static_cast<uint32_t>(value)) : 1;
}

uint32_t CDCObj::SetColor(uint32_t rgb) {
  if (obj_ == nullptr) return 0;
  const uint32_t rgb_ff = rgb << 8 | 0xFF;
  wbsdk::data::WBLineStyle style{};
  if (obj_->GetAttr23(style) == 0) {
    style[kStyleColour] = KeepAlpha(style[kStyleColour], rgb_ff);
    SetStrokeFormat(style);
  }
  uint32_t fill = 0;
  if (obj_->GetFillColor(fill) == 0) obj_->SetFillColor(KeepAlpha(fill, rgb_ff));
  const auto text = obj_->QueryText();
  uint32_t text_colour = 0;
  if (text != nullptr && text->GetAttr43(text_colour) == 0) {
    text->SetAttr43(KeepAlpha(text_colour, rgb_ff));
  }
  return 0;
}

wbsdk::data::WBTextState* GetObjTextAttrs(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                                          bool no_reload) {
  const auto text = obj != nullptr ? obj->QueryText() : nullptr;
  if (text == nullptr) return nullptr;
  wbsdk::data::WBTextState* state = nullptr;
  text->GetTextAttrs(&state, no_reload);
  return state;
}

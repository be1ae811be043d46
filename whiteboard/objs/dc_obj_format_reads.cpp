// What the drawables tell of their formats to the whiteboard controller's selection report: line
// style, fill, the one colour, the decorated box, whether members are drawn natively, the note
// colour and whether a text is being edited.
#include <algorithm>
#include <cmath>
#include <optional>

#include "wbsdk/src/data/wb_obj_note.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_objs.h"

namespace {

constexpr uint32_t kNoTextFace = 3;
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

// A float as a whole bound widened outward; none when it does not fit an i32.
std::optional<int32_t> OutwardBound(float value, bool upper) {
  const double bound = upper ? std::ceil(static_cast<double>(value))
                             : std::floor(static_cast<double>(value));
  if (!std::isfinite(bound) || bound < INT32_MIN || bound > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(bound);
}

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

tagAnnoRect CDCObj::GetDecorationBounds() const {
  const CDCObjOutline bounds = GetTransformedOrientedBounds();
  if (bounds.points.empty()) return {0, 0, 0, 0};
  float left = bounds.points.front().x, right = left;
  float top = bounds.points.front().y, bottom = top;
  for (const tagAnnoPointF& point : bounds.points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  const auto l = OutwardBound(left, false), t = OutwardBound(top, false);
  const auto r = OutwardBound(right, true), b = OutwardBound(bottom, true);
  if (!l || !t || !r || !b) return {0, 0, 0, 0};
  return {*l, *t, *r, *b};
}

bool CDCObjs::AreMembersSupported() const {
  return std::all_of(members_.begin(), members_.end(), [](const std::shared_ptr<CDCObj>& member) {
    return member == nullptr || member->IsRenderable();
  });
}

uint32_t CDCObjs::GetColor(uint32_t* colour) const {
  if (colour == nullptr || members_.empty()) return 1;
  std::optional<uint32_t> common;
  for (const std::shared_ptr<CDCObj>& member : members_) {
    if (member == nullptr) continue;
    uint32_t own = 0;
    if (member->GetColor(&own) != 0) return 1;
    if (common && *common != own) return 1;
    common = own;
  }
  if (!common) return 1;
  *colour = *common;
  return 0;
}

tagAnnoRect CDCObjs::GetDecorationBounds() const {
  std::optional<tagAnnoRect> united;
  for (const std::shared_ptr<CDCObj>& member : members_) {
    if (member == nullptr) continue;
    const tagAnnoRect box = member->GetDecorationBounds();
    if (!united) {
      united = box;
      continue;
    }
    united->left = std::min(united->left, box.left);
    united->top = std::min(united->top, box.top);
    united->right = std::max(united->right, box.right);
    united->bottom = std::max(united->bottom, box.bottom);
  }
  return united.value_or(tagAnnoRect{0, 0, 0, 0});
}

uint32_t CDCObjNote::GetNoteColor() const {
  const auto note = obj_ != nullptr ? obj_->QueryStickyNote() : nullptr;
  uint32_t colour = 0;
  if (note == nullptr || note->GetNoteColor(colour) != 0) return 0;
  return colour;
}

uint32_t GetObjTextLocalState(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
  const auto text = obj != nullptr ? obj->QueryText() : nullptr;
  uint32_t state = 0;
  if (text == nullptr || text->GetTextLocalState(state) != 0) return kNoTextFace;
  return state;
}

// The drawable base: kind and identity queries over the data object, the forwarders to it, its
// formats and its one colour.
#include "whiteboard/objs/dc_obj.h"

#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::IWBObj;
using wbsdk::data::WBMatrix;

namespace {

constexpr uint32_t kSelectedState = 2;
constexpr uint32_t kLeavingSelectedState = 3;

// The data object hears of a selection change when the object becomes selected, or when it
// leaves the selected state for 3.
bool NotifiesSelectState(uint32_t old_state, uint32_t new_state) {
  // Entering 2 counts even from 2 itself, so setting 2 twice gives true both times; 2 to 3 gives
  // true, while 2 to 0 and 0 to 3 give false.
  return new_state == kSelectedState ||
         (old_state == kSelectedState && new_state == kLeavingSelectedState);
}

}  // namespace

// The element is taken from obj_, not from the parameter, which has been moved from by then; this
// relies on obj_ being declared before element_ in the class.
CDCObj::CDCObj(std::shared_ptr<IWBObj> obj)
    : obj_(std::move(obj)), element_(obj_ ? obj_->QueryElement() : nullptr) {}

// Goes through the virtual IsRenderable, so a kind that overrides that changes its rotate handle
// too.
bool CDCObj::HasRotateHandle() const { return IsRenderable(); }

uint64_t CDCObj::GetObjID() const {
  uint64_t id = kDCNoObjId;
  if (element_) element_->GetElementID(id);
  return id;
}

bool CDCObj::IsRenderable() const { return IsObjRenderable(obj_); }

uint64_t ObjElementId(const std::shared_ptr<IWBObj>& obj) {
  auto element = obj ? obj->QueryElement() : nullptr;
  uint64_t id = kDCNoObjId;
  if (element) element->GetElementID(id);
  return id;
}

// ---- Colour ----

uint32_t CDCObj::GetColor(uint32_t* colour) const {
  if (colour == nullptr || obj_ == nullptr) return 1;
  uint32_t running = 0;
  bool have_colour = false;
  // The three merges share running and have_colour, so each compares against what the earlier ones
  // found; a 0 from any ends the query before the output is written.
  if (MergeObjStrokeColor(obj_, running, have_colour) == 0) return 1;
  if (MergeObjFillColor(obj_, running, have_colour) == 0) return 1;
  if (MergeObjTextColor(obj_, running, have_colour) == 0) return 1;
  if (!have_colour) return 1;
  *colour = ReportedColour(running);
  return 0;
}

uint32_t CDCObj::GetObjType() const {
  uint32_t type = 0;
  if (!obj_ || obj_->GetObjType(type) != 0) return 0;
  return type;
}

// ---- Selection state and transforms ----

void CDCObj::SetLocalState(uint32_t state) {
  if (!obj_) return;
  uint32_t old_state = 0;
  // The old state has to be read before SetSelectState replaces it, since the notify flag depends
  // on both.
  obj_->GetSelectState(old_state);
  obj_->SetSelectState(state, NotifiesSelectState(old_state, state));
}

uint32_t CDCObj::GetLocalState() const {
  uint32_t state = 0;
  if (obj_) obj_->GetSelectState(state);
  return state;
}

uint32_t CDCObj::SetWorldTransform(const tagAnnoTransform& transform) {
  if (!obj_) return 1;
  obj_->SetWorldTransform(ToWBMatrix(transform));
  return 0;
}

uint32_t CDCObj::SetTransform(const tagAnnoTransform& transform) {
  if (!obj_) return 1;
  obj_->SetTransform(ToWBMatrix(transform));
  return 0;
}

tagAnnoTransform CDCObj::GetTransform() const {
  WBMatrix m = wbsdk::data::kWBIdentity;
  // Identity is set again after a failed read, so nothing the call may have written to m gets out.
  if (obj_ && obj_->GetTransform(m) != 0) m = wbsdk::data::kWBIdentity;
  return ToAnnoTransform(m);
}

// ---- Formats ----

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

uint32_t CDCObj::GetStrokeColor() const {
  if (!obj_) return 0;
  // Element 1 of the style is the colour, 0xRRGGBBAA: 0x11223380 comes back as 0x80112233. A
  // failed read leaves a zeroed style, hence colour 0 here.
  const uint32_t stroke = GetStrokeFormat()[1];
  return ArgbOfRgba(stroke);
}

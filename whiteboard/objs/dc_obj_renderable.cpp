// Which objects the drawables draw themselves (by kind, by the values of their kind's attributes,
// by attributes unknown at load time), the flag that leaves an object out of collections, and the
// small rectangle and outline helpers the drawables share.
#include "whiteboard/objs/dc_obj_renderable.h"

#include <algorithm>

#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"

using wbsdk::data::IWBObj;

namespace {

bool InRange(uint32_t value, uint32_t low, uint32_t high) { return value >= low && value <= high; }

bool IsDrawnObjType(uint32_t type) { return InRange(type, 1, 3) || InRange(type, 5, 8); }

bool IsDrawnEndMarker(uint32_t code) { return code == 1 || code == 3 || code == 4; }

bool IsDrawnShapeType(uint32_t type) {
  return InRange(type, 1, 4) || InRange(type, 6, 21) || InRange(type, 1000, 1008) ||
         InRange(type, 1010, 1021) || InRange(type, 2000, 2005) || InRange(type, 3000, 3005);
}

// A connector without line face passes: only the values it carries can rule it out.
bool IsDrawnLine(IWBObj& obj) {
  auto line = obj.QueryLine();
  if (!line) return true;
  uint32_t type = 0;
  uint32_t start_marker = 0;
  uint32_t end_marker = 0;
  line->GetLineType(type);
  line->GetAttr32(start_marker);
  line->GetAttr33(end_marker);
  return InRange(type, 1, 4) && IsDrawnEndMarker(start_marker) && IsDrawnEndMarker(end_marker);
}

bool IsDrawnScribble(IWBObj& obj) {
  auto scribble = obj.QueryScribble();
  uint32_t kind = 0;
  return scribble && scribble->GetAttr34(kind) == 0 && InRange(kind, 1, 2);
}

bool IsDrawnShape(IWBObj& obj) {
  auto shape = obj.QueryShape();
  uint32_t type = 0;
  return shape && shape->GetShapeType(type) == 0 && IsDrawnShapeType(type);
}

// Text runs carrying a 1307 string use a format the drawables do not lay out.
bool IsDrawnText(IWBObj& obj) {
  auto text = obj.QueryText();
  wbsdk::data::WBTextState* state = nullptr;
  if (!text || text->GetTextAttrs(&state, false) != 0 || state == nullptr) return false;
  return std::all_of(state->runs.begin(), state->runs.end(),
                     [](const auto& run) { return run.string_1307.empty(); });
}

}  // namespace

bool IsObjRenderable(const std::shared_ptr<IWBObj>& obj) {
  if (!obj) return true;
  uint32_t type = 0;
  bool known_attributes = false;
  if (obj->GetObjType(type) != 0 || !IsDrawnObjType(type)) return false;
  if (obj->GetLocalFlagA(known_attributes) != 0 || !known_attributes) return false;
  using namespace wbsdk::data;  // the object kinds
  if (type == kWBObjLine && !IsDrawnLine(*obj)) return false;
  if (type == kWBObjScribble && !IsDrawnScribble(*obj)) return false;
  if (type == kWBObjShape && !IsDrawnShape(*obj)) return false;
  const bool holds_text = type == kWBObjShape || type == kWBObjText || type == kWBObjStickyNote;
  return !holds_text || IsDrawnText(*obj);
}

bool IsObjFlag2Set(const std::shared_ptr<IWBObj>& obj) {
  auto element = obj ? obj->QueryElement() : nullptr;
  bool set = false;
  return element && element->IsFlag2Set(set) == 0 && set;
}

void TransformRectBounds(tagAnnoRectF& rect, const tagAnnoTransform& transform) {
  const tagAnnoPointF corners[] = {
      {rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom},
      {rect.right, rect.bottom}};
  bool first = true;
  for (const tagAnnoPointF& corner : corners) {
    const float x = transform.a * corner.x + transform.c * corner.y + transform.tx;
    const float y = transform.b * corner.x + transform.d * corner.y + transform.ty;
    if (first) {
      rect = {x, y, x, y};
      first = false;
      continue;
    }
    rect.left = std::min(rect.left, x);
    rect.top = std::min(rect.top, y);
    rect.right = std::max(rect.right, x);
    rect.bottom = std::max(rect.bottom, y);
  }
}

CDCObjOutline MakeObjOutline(const DCObjCorners& corners) {
  return CDCObjOutline{{corners.begin(), corners.end()}, true};
}

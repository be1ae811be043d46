// The single data object a drawable stands for, its parent group, the outlines the selection
// marks go around, and the tests the view makes on connector lines and groups.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anno_dpi_scale.h"
#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_objs.h"

using wbsdk::data::IWBObj;

namespace {

constexpr float kSelectionMargin = 3.0f;
constexpr float kCollectionMargin = 13.5f;

// Moves each of the first four corners away from their centre by margin on both axes.
void Widen(CDCObjOutline& outline, float margin) {
  if (outline.points.size() < 4) return;
  float cx = 0;
  float cy = 0;
  for (size_t i = 0; i < 4; ++i) {
    cx += outline.points[i].x / 4;
    cy += outline.points[i].y / 4;
  }
  for (size_t i = 0; i < 4; ++i) {
    tagAnnoPointF& p = outline.points[i];
    p.x += p.x < cx ? -margin : margin;
    p.y += p.y < cy ? -margin : margin;
  }
}

// The axis-aligned quad (top-left, top-right, bottom-right, bottom-left) around both outlines.
CDCObjOutline UnionBounds(const CDCObjOutline& a, const CDCObjOutline& b) {
  float left = std::numeric_limits<float>::max();
  float top = left;
  float right = std::numeric_limits<float>::lowest();
  float bottom = right;
  for (const CDCObjOutline* outline : {&a, &b}) {
    for (const tagAnnoPointF& p : outline->points) {
      left = std::min(left, p.x);
      top = std::min(top, p.y);
      right = std::max(right, p.x);
      bottom = std::max(bottom, p.y);
    }
  }
  CDCObjOutline quad;
  quad.closed = a.closed || b.closed;
  quad.points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  return quad;
}

bool AllCornersFinite(const CDCObjOutline& outline) {
  return std::all_of(outline.points.begin(), outline.points.end(), [](const tagAnnoPointF& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
  });
}

}  // namespace

std::shared_ptr<IWBObj> CDCObj::GetSingleWBObj() const { return GetWBObj(); }

std::shared_ptr<wbsdk::data::IWBObjGroup> CDCObj::GetParentGroup() const {
  const std::shared_ptr<wbsdk::data::IWBElement> parent = GetParentElement();
  if (!parent) return nullptr;
  const std::shared_ptr<IWBObj> obj = parent->QueryObj();
  return obj ? obj->QueryGroup() : nullptr;
}

CDCObjOutline CDCObj::GetPaddedOutline() const {
  CDCObjOutline outline = GetTransformedOrientedBounds();
  Widen(outline, DpiScaleFloat(kSelectionMargin));
  return outline;
}

CDCObjOutline CDCObj::GetSelectionOutline() const { return GetPaddedOutline(); }

std::shared_ptr<IWBObj> CDCObjs::GetSingleWBObj() const {
  if (IsMultiple() || members_.size() != 1 || !members_.front()) return nullptr;
  return members_.front()->GetWBObj();
}

CDCObjOutline CDCObjs::GetPaddedOutline() const {
  CDCObjOutline result;
  result.points.assign(4, tagAnnoPointF{0, 0});
  for (const std::shared_ptr<CDCObj>& member : members_) {
    if (!member) continue;
    const CDCObjOutline outline = member->GetSelectionOutline();
    // A member whose bounds could not be read has only a stand-in at the origin, and one with a
    // corner that is not finite would spread over the whole plane (or vanish from the box).
    if (!outline.closed || !AllCornersFinite(outline)) continue;
    if (!result.closed) {
      result.points = outline.points;
      result.closed = outline.closed;
    }
    result = UnionBounds(result, outline);
  }
  if (members_.size() >= 2) Widen(result, DpiScaleFloat(kCollectionMargin));
  return result;
}

bool IsLineAttached(const std::shared_ptr<IWBObj>& line) {
  const std::shared_ptr<wbsdk::data::IWBObjLine> face = line ? line->QueryLine() : nullptr;
  if (!face) return false;
  std::shared_ptr<IWBObj> start;
  face->GetStartObj(start);
  if (start) return true;
  std::shared_ptr<IWBObj> end;
  face->GetEndObj(end);
  return end != nullptr;
}

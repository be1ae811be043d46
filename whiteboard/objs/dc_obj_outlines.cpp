// The geometry of a drawable in page coordinates: whether and how far it is turned, its corners
// with and without the turn, the outlines its marks go around and the rectangles views redraw.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/anno_dpi_scale.h"
#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_walk.h"
#include "whiteboard/objs/dc_objs.h"

using wbsdk::data::IWBObj;
using wbsdk::data::WBOrientedBounds;

namespace {

// A float as a whole bound widened outward; none when it does not fit an i32.
std::optional<int32_t> OutwardBound(float value, bool upper) {
  const double bound = upper ? std::ceil(static_cast<double>(value))
                             : std::floor(static_cast<double>(value));
  if (!std::isfinite(bound) || bound < INT32_MIN || bound > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(bound);
}

constexpr float kSelectionMargin = 3.0f;

}  // namespace

// Moves each of the first four corners away from their centre by margin on both axes.

void WidenOutline(CDCObjOutline& outline, float margin) {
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
CDCObjOutline UnionOutlines(const CDCObjOutline& a, const CDCObjOutline& b) {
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


CDCObjOutline CDCObj::GetPaddedOutline() const {
  CDCObjOutline outline = GetTransformedOrientedBounds();
  WidenOutline(outline, DpiScaleFloat(kSelectionMargin));
  return outline;
}

CDCObjOutline CDCObj::GetSelectionOutline() const { return GetPaddedOutline(); }

CDCObjOutline CDCObj::GetTransformedOrientedBounds() const {
  CDCObjOutline outline{std::vector<tagAnnoPointF>(4, tagAnnoPointF{0, 0}), false};
  WBOrientedBounds corners{};
  if (!obj_ || obj_->GetTransformedOrientedBounds(corners) != 0) return outline;
  for (size_t i = 0; i < corners.size(); ++i) outline.points[i] = {corners[i].x, corners[i].y};
  outline.closed = true;
  return outline;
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

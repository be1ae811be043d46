// The geometry of a drawable in page coordinates: whether and how far it is turned, its corners
// with and without the turn, the outlines its marks go around and the rectangles views redraw.
// Every operation shows the pending transform while a gesture has one open.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "anno/doc/anno_outline_bounds.h"
#include "engine/anno_dpi_scale.h"
#include "wbsdk/src/data/wb_obj.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_renderable.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::SizeToInt;
using wbsdk::data::WBObjRect;
using wbsdk::data::WBOrientedBounds;

namespace {

// Components of a transform within this of zero count as zero (compared after widening).
constexpr double kTurnTolerance = 1e-6;
// The selection margin on each axis, before display scaling.
constexpr float kSelectionMargin = 3.0f;
// The smallest margin around the marks, before display scaling, and what connection points
// (drawn outside the frame) and the rotate handle (above it) need.
constexpr float kMinDecorationMargin = 12.0f;
constexpr float kConnectionPointMargin = 32.0f;
constexpr float kRotateHandleMargin = 30.0f;
// The margin the stroke adds beyond its width.
constexpr float kStrokeMarginExtra = 0.5f;
constexpr size_t kOutlineCorners = 4;

bool CountsAsZero(double value) { return value > -kTurnTolerance && value < kTurnTolerance; }

// acos(a / |(a, b)|), negative unless b > 0: the turn of the transform's first column. 0 for a
// column of length 0, whose turn cannot be read.
double ColumnAngle(const tagAnnoTransform& t) {
  const double a = t.a;
  const double b = t.b;
  const double length = std::hypot(a, b);
  if (!(length > 0)) return 0;
  const double angle = std::acos(std::clamp(a / length, -1.0, 1.0));
  return b > 0 ? angle : -angle;
}

// The turn of a transform: 0 when b and c count as zero, except for a half turn (a and d both
// negative), which reads as -pi.
double TurnAngle(const tagAnnoTransform& t) {
  const bool half_turn = t.a < 0 && t.d < 0;
  if (CountsAsZero(t.b) && CountsAsZero(t.c) && !half_turn) return 0;
  return ColumnAngle(t);
}

tagAnnoTransform InverseOf(const tagAnnoTransform& t) {
  // A transform that cannot be inverted leaves the identity.
  tagAnnoTransform inverse = kAnnoIdentityTransform;
  InvertAffine(inverse, t);
  return inverse;
}

// What a corner of the stored geometry becomes under the pending transform: back through the
// transform it was made with, then forward through the current one.
tagAnnoTransform PendingMap(const tagAnnoTransform& made_with, const tagAnnoTransform& current) {
  return ConcatAffine(InverseOf(made_with), current);
}

// The centre of the first four points: the middle of the middles of the edges 0-1 and 2-3.
tagAnnoPointF OutlineCentre(const CDCObjOutline& outline) {
  if (outline.points.size() < kOutlineCorners) return {0, 0};
  const auto& p = outline.points;
  return {((p[0].x + p[1].x) / 2 + (p[2].x + p[3].x) / 2) / 2,
          ((p[0].y + p[1].y) / 2 + (p[2].y + p[3].y) / 2) / 2};
}

// Every point turned by angle (radians) about the centre of the first four; a short outline
// stays as it is.
void TurnOutline(CDCObjOutline& outline, double angle) {
  if (outline.points.size() < kOutlineCorners) return;
  const tagAnnoPointF o = OutlineCentre(outline);
  const double cos_a = std::cos(angle);
  const double sin_a = std::sin(angle);
  for (tagAnnoPointF& p : outline.points) {
    const double x = p.x - o.x;
    const double y = p.y - o.y;
    p.x = static_cast<float>(x * cos_a - y * sin_a + o.x);
    p.y = static_cast<float>(x * sin_a + y * cos_a + o.y);
  }
}

// The integer a coordinate becomes: truncated, NaN as 0, clamped to i32 (the data model's rule
// for sizes; a peer's transform can put a corner far beyond the i32 range).
int32_t CoordToInt(float value) { return SizeToInt(value); }

// A margin as a whole number: half away from zero, clamped like a coordinate.
int32_t RoundMargin(float margin) {
  return CoordToInt(margin > 0 ? margin + 0.5f : margin - 0.5f);
}

int32_t SaturatingAdd(int32_t value, int32_t delta) {
  const int64_t sum = int64_t{value} + delta;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The rectangle grown by margin on every side; the sides stop at the i32 range.
tagAnnoRect Grow(const tagAnnoRect& r, int32_t margin) {
  return {SaturatingAdd(r.left, -margin), SaturatingAdd(r.top, -margin),
          SaturatingAdd(r.right, margin), SaturatingAdd(r.bottom, margin)};
}

// Two float corners truncated and put in order.
tagAnnoRect OrderedRect(tagAnnoPointF p, tagAnnoPointF q) {
  const int32_t x0 = CoordToInt(p.x), x1 = CoordToInt(q.x);
  const int32_t y0 = CoordToInt(p.y), y1 = CoordToInt(q.y);
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

// ---- Shared outline steps (declared in dc_obj_walk.h) ----

void WidenOutline(CDCObjOutline& outline, float margin) {
  if (outline.points.size() < kOutlineCorners) return;
  const tagAnnoPointF o = OutlineCentre(outline);
  for (size_t i = 0; i < kOutlineCorners; ++i) {
    tagAnnoPointF& p = outline.points[i];
    p.x += p.x < o.x ? -margin : margin;
    p.y += p.y < o.y ? -margin : margin;
  }
}

CDCObjOutline UnionOutlines(const CDCObjOutline& a, const CDCObjOutline& b) {
  CDCObjOutline quad{a.points, a.closed || b.closed};
  UnionOutlineBounds(quad.points, b.points);
  quad.points.resize(kOutlineCorners);
  return quad;
}

bool AllCornersFinite(const CDCObjOutline& outline) {
  return AllPointsFinite(outline.points);
}

// ---- Turn ----

bool CDCObj::IsRotated() const {
  if (!obj_) return false;
  const tagAnnoTransform w = GetWorldTransform();
  if (!CountsAsZero(w.b) || !CountsAsZero(w.c)) return true;
  return w.a < 0 && w.d < 0;
}

bool CDCObj::IsAxisAligned() const {
  if (!obj_) return false;
  const tagAnnoTransform w = GetWorldTransform();
  return CountsAsZero(w.b) && CountsAsZero(w.c);
}

float CDCObj::GetRotationAngle() const {
  if (!obj_) return 0;
  return static_cast<float>(TurnAngle(GetWorldTransform()));
}

DCObjCorners CDCObj::GetUnrotatedCorners() const {
  DCObjCorners result{};
  WBOrientedBounds corners{};
  if (!obj_ || obj_->GetTransformedOrientedBounds(corners) != 0) return result;
  // The stored transform is read once: outside a gesture it is also the world transform.
  const tagAnnoTransform stored = StoredWorldTransform(obj_);
  const tagAnnoTransform w = transform_pending_ ? current_transform_ : stored;
  const tagAnnoTransform to_own = InverseOf(stored);
  // The scales along the object's own axes, a / cos(angle) and d / cos(angle) with the angle of
  // the first column. a / cos(angle) is |(a, b)|. Where a counts as zero (a quarter turn) the
  // cosine is near zero too and d / cos(angle) is read from c and b instead, as the
  // decomposition does; dividing would put every corner on the translation.
  const double a = w.a, b = w.b, c = w.c, d = w.d;
  const double scale_x = std::hypot(a, b);
  double scale_y = d;
  if (!CountsAsZero(a)) {
    scale_y = d * scale_x / a;
  } else if (!CountsAsZero(b)) {
    scale_y = -c * scale_x / b;
  }
  for (size_t i = 0; i < corners.size(); ++i) {
    const tagAnnoPointF own = ApplyAffine(to_own, {corners[i].x, corners[i].y});
    result[i] = {static_cast<float>(own.x * scale_x + w.tx),
                 static_cast<float>(own.y * scale_y + w.ty)};
  }
  return result;
}

tagAnnoRect CDCObj::GetUnrotatedRect() const {
  const DCObjCorners c = GetUnrotatedCorners();
  return {CoordToInt(c[0].x), CoordToInt(c[0].y), CoordToInt(c[1].x), CoordToInt(c[2].y)};
}

DCRotationCenter CDCObj::GetRotationCenter() const {
  const tagAnnoPointF o = OutlineCentre(GetPaddedOutline());
  return {o.x, o.y, GetRotationAngle()};
}

// ---- Bounds ----

tagAnnoRectF CDCObj::GetBoundsRect() const {
  if (!obj_) return {0, 0, 0, 0};
  if (IsTransformCaptured()) return GetLocalRect();
  if (IsRotated()) {
    const CDCObjOutline outline = GetUnrotatedOutline();
    if (outline.points.size() < kOutlineCorners) return {0, 0, 0, 0};
    return {outline.points[0].x, outline.points[0].y, outline.points[2].x, outline.points[2].y};
  }
  WBOrientedBounds corners{};
  if (obj_->GetTransformedOrientedBounds(corners) != 0) return {0, 0, 0, 0};
  tagAnnoPointF p0{corners[0].x, corners[0].y};
  tagAnnoPointF p2{corners[2].x, corners[2].y};
  if (transform_pending_) {
    const tagAnnoTransform map = PendingMap(start_transform_, current_transform_);
    p0 = ApplyAffine(map, p0);
    p2 = ApplyAffine(map, p2);
  }
  return {p0.x, p0.y, p2.x, p2.y};
}

tagAnnoRect CDCObj::GetTransformedBounds() const {
  WBObjRect r{};
  if (!obj_ || obj_->GetTransformedBounds(r) != 0) return kDCEmptyRect;
  if (IsRotated()) return GetUnrotatedRect();
  tagAnnoPointF top_left{r.left, r.top};
  tagAnnoPointF bottom_right{r.right, r.bottom};
  if (transform_pending_) {
    const tagAnnoTransform map = PendingMap(start_transform_, current_transform_);
    top_left = ApplyAffine(map, top_left);
    bottom_right = ApplyAffine(map, bottom_right);
  }
  return OrderedRect(top_left, bottom_right);
}

tagAnnoRect CDCObj::GetInvalidateBounds() const {
  return Grow(GetTransformedBounds(), RoundMargin(DpiScaleFloat(kSelectionMargin)));
}

tagAnnoRect CDCObj::GetSelectionBounds() const {
  CDCObjOutline outline = GetSelectionOutline();
  if (outline.points.size() < kOutlineCorners) return kDCEmptyRect;
  UnionOutlineBounds(outline.points, {});
  return OrderedRect(outline.points[0], outline.points[2]);
}

tagAnnoRect CDCObj::GetDecorationBounds() const {
  float margin = kMinDecorationMargin;
  if (IsRenderable() && GetObjType() != wbsdk::data::kWBObjImage) {
    const float stroke = static_cast<float>(GetStrokeFormat()[0]);
    margin = std::max(margin, stroke + kStrokeMarginExtra);
  }
  if (HasConnectionPoints()) margin = std::max(kConnectionPointMargin, margin);
  if (HasRotateHandle()) margin = std::max(kRotateHandleMargin, margin);
  margin = std::max(margin, DpiScaleLineWidth(margin));
  return Grow(GetSelectionBounds(), RoundMargin(margin));
}

// ---- Outlines ----

CDCObjOutline CDCObj::GetTransformedOrientedBounds() const {
  WBOrientedBounds corners{};
  // The empty outline: four zero points, not closed.
  if (!obj_ || obj_->GetTransformedOrientedBounds(corners) != 0) {
    return {std::vector<tagAnnoPointF>(kOutlineCorners, tagAnnoPointF{0, 0}), false};
  }
  DCObjCorners points{};
  for (size_t i = 0; i < corners.size(); ++i) points[i] = {corners[i].x, corners[i].y};
  if (transform_pending_) {
    const tagAnnoTransform map = PendingMap(StoredWorldTransform(obj_), current_transform_);
    for (tagAnnoPointF& p : points) p = ApplyAffine(map, p);
  }
  return MakeObjOutline(points);
}

CDCObjOutline CDCObj::GetUnrotatedOutline() const {
  CDCObjOutline outline = GetTransformedOrientedBounds();
  TurnOutline(outline, -TurnAngle(GetWorldTransform()));
  return outline;
}

uint32_t CDCObj::RotateOutline(CDCObjOutline& outline, bool use_pending) const {
  if (!use_pending && !obj_) return 1;
  const tagAnnoTransform t = use_pending ? GetWorldTransform() : StoredWorldTransform(obj_);
  TurnOutline(outline, TurnAngle(t));
  return 0;
}

CDCObjOutline CDCObj::GetPaddedOutline() const {
  CDCObjOutline outline = GetUnrotatedOutline();
  WidenOutline(outline, DpiScaleFloat(kSelectionMargin));
  return outline;
}

CDCObjOutline CDCObj::GetSelectionOutline() const {
  CDCObjOutline outline = GetPaddedOutline();
  RotateOutline(outline, true);
  return outline;
}

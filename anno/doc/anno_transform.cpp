// The affine transform's wire form, point and rectangle mapping with its inverse, rectangle
// bounds, rectangle-onto-rectangle mapping and the split into rotation, scale and offset.
#include "anno/doc/anno_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_log.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// Stored as the float 1.5707964, the angle of a matrix that turns the x axis straight down.
constexpr float kQuarterTurn = static_cast<float>(std::numbers::pi / 2);

static_assert(offsetof(tagAnnoTransform, a) == 0 && offsetof(tagAnnoTransform, ty) == 20,
              "the wire order is the field order");

bool IsFinite(const tagAnnoTransform& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

// The forward mapping in float arithmetic, as the drawing side computes it.
tagAnnoPointF Apply(const tagAnnoTransform& m, float x, float y) {
  return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

// Both coordinates rounded, or nothing when either does not fit.
std::optional<tagAnnoPoint> ToIntPoint(double x, double y, FloatRounding rounding) {
  const std::optional<int32_t> ix = FloatToInt32(x, rounding);
  const std::optional<int32_t> iy = FloatToInt32(y, rounding);
  if (!ix || !iy) return std::nullopt;
  return tagAnnoPoint{*ix, *iy};
}

std::optional<tagAnnoPoint> MapRounded(const tagAnnoTransform& m, const tagAnnoPoint& p) {
  const tagAnnoPointF mapped = Apply(m, static_cast<float>(p.x), static_cast<float>(p.y));
  return ToIntPoint(mapped.x, mapped.y, FloatRounding::kHalfAwayFromZero);
}

// Solved in double through the full inverse, so rotations and shears come back as well as
// scales: x = (d·(X - tx) - c·(Y - ty)) / det, y = (a·(Y - ty) - b·(X - tx)) / det.
std::optional<tagAnnoPoint> UnmapRounded(const tagAnnoTransform& m, const tagAnnoPoint& p) {
  const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
  if (CountsAsZero(det)) return std::nullopt;
  const double dx = static_cast<double>(p.x) - m.tx;
  const double dy = static_cast<double>(p.y) - m.ty;
  return ToIntPoint((m.d * dx - m.c * dy) / det, (m.a * dy - m.b * dx) / det,
                    FloatRounding::kHalfAwayFromZero);
}

tagAnnoRect OrderedRect(const tagAnnoPoint& p, const tagAnnoPoint& q) {
  return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

// The rotation TransformRectBounds uses to choose between its two ways: acos of a over the length
// of (a, b), negative unless b > 0. A matrix whose first column is zero, or not finite, has no
// angle and takes the general way, which is right for every matrix.
std::optional<double> RotationAngle(const tagAnnoTransform& m) {
  const double length = std::hypot(static_cast<double>(m.a), static_cast<double>(m.b));
  if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
  const double angle = std::acos(std::clamp(m.a / length, -1.0, 1.0));
  return m.b > 0 ? angle : -angle;
}

// Bounds of the two mapped corners, rounded half away from zero.
std::optional<tagAnnoRect> BoundsWithoutRotation(const tagAnnoTransform& m, const tagAnnoRect& r) {
  const std::optional<tagAnnoPoint> p = MapRounded(m, {r.left, r.top});
  const std::optional<tagAnnoPoint> q = MapRounded(m, {r.right, r.bottom});
  if (!p || !q) return std::nullopt;
  return OrderedRect(*p, *q);
}

// Bounding box of the four mapped corners, truncated toward zero.
std::optional<tagAnnoRect> BoundsOfFourCorners(const tagAnnoTransform& m, const tagAnnoRect& r) {
  const auto left = static_cast<float>(r.left);
  const auto top = static_cast<float>(r.top);
  const auto right = static_cast<float>(r.right);
  const auto bottom = static_cast<float>(r.bottom);
  const std::array<tagAnnoPointF, 4> corners = {Apply(m, left, top), Apply(m, right, top),
                                                Apply(m, left, bottom), Apply(m, right, bottom)};
  // std::min and std::max would let a NaN corner vanish from the bounds; FloatToInt32 below only
  // sees it when it is carried along.
  tagAnnoPointF low = corners[0];
  tagAnnoPointF high = corners[0];
  for (const tagAnnoPointF& corner : corners) {
    if (std::isnan(corner.x) || std::isnan(corner.y)) return std::nullopt;
    low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
    high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
  }
  const std::optional<tagAnnoPoint> p = ToIntPoint(low.x, low.y, FloatRounding::kTowardZero);
  const std::optional<tagAnnoPoint> q = ToIntPoint(high.x, high.y, FloatRounding::kTowardZero);
  if (!p || !q) return std::nullopt;
  return tagAnnoRect{p->x, p->y, q->x, q->y};
}

// Scale and offset of one axis of SetRectMapping. An axis without source extent keeps scale 1;
// the offset then moves the source's leading edge onto the target's.
struct AxisMapping {
  float scale;
  float offset;
};

AxisMapping MapAxis(int32_t from_low, int32_t from_high, int32_t to_low, int32_t to_high) {
  // Extents in 64 bits: right - left of two int32 values can exceed int32_t.
  const int64_t from_extent = static_cast<int64_t>(from_high) - from_low;
  const int64_t to_extent = static_cast<int64_t>(to_high) - to_low;
  const float scale =
      from_extent == 0 ? 1.0f : static_cast<float>(static_cast<double>(to_extent) / from_extent);
  const float offset = static_cast<float>(static_cast<double>(to_low) -
                                          static_cast<double>(from_low) * scale);
  return {scale, offset};
}

bool SameRect(const tagAnnoRect& r, const tagAnnoRect& s) {
  return r.left == s.left && r.top == s.top && r.right == s.right && r.bottom == s.bottom;
}

}  // namespace

bool CAnnoTransform::IsIdentity() const {
  const tagAnnoTransform& m = matrix_;
  const tagAnnoTransform& i = kAnnoIdentityTransform;
  return m.a == i.a && m.b == i.b && m.c == i.c && m.d == i.d && m.tx == i.tx && m.ty == i.ty;
}

// ---- Wire form --------------------------------------------------------------------------------

uint32_t CAnnoTransform::Serialize(CAnnoBuf& stream) const {
  const std::array<float, 6> values = {matrix_.a, matrix_.b,  matrix_.c,
                                       matrix_.d, matrix_.tx, matrix_.ty};
  return stream.Write(values.data(), kWireSize) ? kOk : kFailed;
}

uint32_t CAnnoTransform::Deserialize(CAnnoBuf& stream) {
  matrix_ = kAnnoIdentityTransform;
  tagAnnoTransform read = kAnnoIdentityTransform;
  bool complete = true;
  for (float* value : {&read.a, &read.b, &read.c, &read.d, &read.tx, &read.ty}) {
    complete = complete && stream.ReadValue(*value);
  }
  if (!complete) {
    ANNO_LOG_WARNING("[CAnnoTransform::Deserialize] fewer than %u bytes, identity kept",
                     static_cast<unsigned>(kWireSize));
    return kFailed;
  }
  if (!IsFinite(read)) {
    ANNO_LOG_WARNING("[CAnnoTransform::Deserialize] NaN or infinite component, identity kept");
    return kFailed;
  }
  matrix_ = read;
  return kOk;
}

// ---- Mapping ----------------------------------------------------------------------------------

void CAnnoTransform::TransformPoint(tagAnnoPointF& point) const {
  if (IsIdentity()) return;
  point = Apply(matrix_, point.x, point.y);
}

uint32_t CAnnoTransform::MapPointRounded(tagAnnoPoint& point) const {
  if (IsIdentity()) return kOk;
  const std::optional<tagAnnoPoint> mapped = MapRounded(matrix_, point);
  if (!mapped) return kFailed;
  point = *mapped;
  return kOk;
}

uint32_t CAnnoTransform::MapPoints(std::span<tagAnnoPoint> points) const {
  if (IsIdentity()) return kOk;
  uint32_t result = kOk;
  for (tagAnnoPoint& point : points) result |= MapPointRounded(point);
  return result;
}

uint32_t CAnnoTransform::MapRect(tagAnnoRect& rect) const {
  if (IsIdentity()) return kOk;
  const std::optional<tagAnnoPoint> p = MapRounded(matrix_, {rect.left, rect.top});
  const std::optional<tagAnnoPoint> q = MapRounded(matrix_, {rect.right, rect.bottom});
  if (!p || !q) return kFailed;
  rect = {p->x, p->y, q->x, q->y};
  return kOk;
}

uint32_t CAnnoTransform::UnmapPoint(tagAnnoPoint& point) const {
  if (IsIdentity()) return kOk;
  const std::optional<tagAnnoPoint> unmapped = UnmapRounded(matrix_, point);
  if (!unmapped) return kFailed;
  point = *unmapped;
  return kOk;
}

uint32_t CAnnoTransform::UnmapRect(tagAnnoRect& rect) const {
  if (IsIdentity()) return kOk;
  const std::optional<tagAnnoPoint> p = UnmapRounded(matrix_, {rect.left, rect.top});
  const std::optional<tagAnnoPoint> q = UnmapRounded(matrix_, {rect.right, rect.bottom});
  if (!p || !q) return kFailed;
  rect = {p->x, p->y, q->x, q->y};
  return kOk;
}

// ---- Rectangles -------------------------------------------------------------------------------

uint32_t TransformRectBounds(tagAnnoRect& rect, const CAnnoTransform& transform) {
  if (transform.IsIdentity()) return kOk;
  const tagAnnoTransform& m = transform.Matrix();
  const std::optional<double> angle = RotationAngle(m);
  const std::optional<tagAnnoRect> bounds = angle && std::abs(*angle) < kFloatZeroTolerance
                                                ? BoundsWithoutRotation(m, rect)
                                                : BoundsOfFourCorners(m, rect);
  if (!bounds) return kFailed;
  rect = *bounds;
  return kOk;
}

uint32_t SetRectMapping(const tagAnnoRect& from, const tagAnnoRect& to, CAnnoTransform& transform) {
  if (SameRect(from, to)) return kOk;
  const AxisMapping x = MapAxis(from.left, from.right, to.left, to.right);
  const AxisMapping y = MapAxis(from.top, from.bottom, to.top, to.bottom);
  tagAnnoTransform m = transform.Matrix();
  m.a = x.scale;
  m.tx = x.offset;
  m.d = y.scale;
  m.ty = y.offset;
  transform.SetMatrix(m);
  return kOk;
}

// ---- Decomposition ----------------------------------------------------------------------------

// Computed in double and stored as float: a float angle near a quarter turn can have a negative
// cosine, which would flip the sign of a scale.
tagAnnoTransformParts DecomposeTransform(const tagAnnoTransform& matrix) {
  const double a = matrix.a;
  const double b = matrix.b;
  const double c = matrix.c;
  const double d = matrix.d;
  tagAnnoTransformParts parts = {0.0f, 0.0f, 0.0f, matrix.tx, matrix.ty};

  if (CountsAsZero(a) && CountsAsZero(b)) {
    if (CountsAsZero(c) && CountsAsZero(d)) return parts;  // collapses everything: all zero
    if (CountsAsZero(d)) {
      parts.angle = kQuarterTurn;
      parts.scale_y = static_cast<float>(-c);
      return parts;
    }
    const double t = std::atan(c / d);
    parts.angle = static_cast<float>(-t);
    // c / sin(t) tends to d as c goes to zero; with c (and so sin(t)) zero the quotient is 0/0.
    const double sin_t = std::sin(t);
    parts.scale_y = static_cast<float>(CountsAsZero(sin_t) ? d : c / sin_t);
    return parts;
  }
  if (CountsAsZero(c) && CountsAsZero(d)) {
    if (CountsAsZero(a)) {
      parts.angle = kQuarterTurn;
      parts.scale_x = static_cast<float>(b);
      return parts;
    }
    const double angle = std::atan(b / a);
    parts.angle = static_cast<float>(angle);
    parts.scale_x = static_cast<float>(a / std::cos(angle));
    return parts;
  }
  if (CountsAsZero(a)) {
    parts.angle = kQuarterTurn;
    parts.scale_x = static_cast<float>(b);
    parts.scale_y = static_cast<float>(-c);
    return parts;
  }
  // a does not count as zero, so b / a is finite and cos(atan(b / a)) is positive.
  const double angle = std::atan(b / a);
  const double cos_angle = std::cos(angle);
  parts.angle = static_cast<float>(angle);
  parts.scale_x = static_cast<float>(a / cos_angle);
  parts.scale_y = static_cast<float>(d / cos_angle);
  return parts;
}

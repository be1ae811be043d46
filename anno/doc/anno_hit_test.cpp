// Point hit tests against segments, polylines, polygons, ellipses and rectangles, in 64-bit,
// 128-bit or double arithmetic so that coordinates from the wire cannot overflow them.
#include "anno/doc/anno_hit_test.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using Int128 = __int128;

// Wider than the distance between any two 32-bit coordinates, and small enough that growing a
// 32-bit interval by it stays far inside 64 bits.
constexpr int64_t kMaxTolerance = int64_t{1} << 32;
// A slanted segment's allowance: the tolerance scaled by about the square root of two.
constexpr double kSlantAllowanceFactor = 1.41;

int64_t UsableTolerance(int64_t tolerance) {
  return std::clamp<int64_t>(tolerance, 0, kMaxTolerance);
}

bool WithinGrownInterval(int64_t value, int64_t end1, int64_t end2, int64_t grow) {
  return value >= std::min(end1, end2) - grow && value <= std::max(end1, end2) + grow;
}

int64_t Distance(int32_t a, int32_t b) {
  return std::abs(static_cast<int64_t>(a) - static_cast<int64_t>(b));
}

// Neither upright nor level: the distance to the line through a and b is judged along x and y.
int32_t HitTestSlantedSegment(tagAnnoPoint a, tagAnnoPoint b, tagAnnoPoint point,
                              int64_t tolerance) {
  const double slope = (static_cast<double>(b.y) - a.y) / (static_cast<double>(b.x) - a.x);
  const double intercept = a.y - slope * a.x;
  const double horizontal = std::fabs((point.y - intercept) / slope - point.x);
  const double allowance = std::trunc(static_cast<double>(tolerance) * kSlantAllowanceFactor);
  // allowance / |slope| > horizontal says the vertical distance, horizontal * |slope|, is below
  // the allowance.
  if (std::fabs(allowance / slope) > horizontal) return kHitOnOutline;
  return allowance > horizontal ? kHitOnOutline : kHitOutside;
}

int32_t HitTestSegmentWithTolerance(tagAnnoPoint a, tagAnnoPoint b, tagAnnoPoint point,
                                    int64_t tolerance) {
  if (!WithinGrownInterval(point.x, a.x, b.x, tolerance)) return kHitOutside;
  if (!WithinGrownInterval(point.y, a.y, b.y, tolerance)) return kHitOutside;
  if (a.x == b.x) return Distance(point.x, a.x) <= tolerance ? kHitOnOutline : kHitOutside;
  if (a.y == b.y) return Distance(point.y, a.y) <= tolerance ? kHitOnOutline : kHitOutside;
  return HitTestSlantedSegment(a, b, point, tolerance);
}

bool HitsAnySide(std::span<const tagAnnoPoint> points, tagAnnoPoint point, int64_t tolerance) {
  for (size_t i = 1; i < points.size(); ++i) {
    if (HitTestSegmentWithTolerance(points[i - 1], points[i], point, tolerance) == kHitOnOutline) {
      return true;
    }
  }
  return false;
}

// The side from one end to the other has one end at or below the point's y and the other
// strictly above it, so it is not level and a horizontal ray through the point crosses it once.
bool StraddlesRow(tagAnnoPoint from, tagAnnoPoint to, int32_t y) {
  return (to.y <= y && from.y > y) || (from.y <= y && to.y > y);
}

// The side from `from` to `to` (straddling the point's row) crosses the row at
// x = to.x + (y - to.y)(from.x - to.x) / (from.y - to.y). Whether that lies right of the point is
// decided without dividing, so no rounding can move a crossing across the point.
bool CrossesRowRightOf(tagAnnoPoint from, tagAnnoPoint to, tagAnnoPoint point) {
  const Int128 rise_to_row = static_cast<Int128>(point.y) - to.y;
  const Int128 run = static_cast<Int128>(from.x) - to.x;
  const Int128 rise = static_cast<Int128>(from.y) - to.y;
  const Int128 offset = static_cast<Int128>(point.x) - to.x;
  return rise > 0 ? rise_to_row * run > offset * rise : rise_to_row * run < offset * rise;
}

// (offset / radius)^2, where a radius of 0 or less has room only for an offset of 0.
double AxisTerm(double offset, double radius) {
  if (offset == 0) return 0;
  if (radius <= 0) return std::numeric_limits<double>::infinity();
  const double ratio = offset / radius;
  return ratio * ratio;
}

}  // namespace

int32_t HitTestSegment(tagAnnoPoint a, tagAnnoPoint b, tagAnnoPoint point, int64_t tolerance) {
  return HitTestSegmentWithTolerance(a, b, point, UsableTolerance(tolerance));
}

int32_t HitTestPolyline(std::span<const tagAnnoPoint> points, tagAnnoPoint point,
                        int64_t tolerance) {
  return HitsAnySide(points, point, UsableTolerance(tolerance)) ? kHitOnOutline : kHitOutside;
}

int32_t HitTestPolygonOutline(std::span<const tagAnnoPoint> points, tagAnnoPoint point,
                              int64_t tolerance) {
  if (points.empty()) return kHitOutside;
  const int64_t usable = UsableTolerance(tolerance);
  if (HitsAnySide(points, point, usable)) return kHitOnOutline;
  return HitTestSegmentWithTolerance(points.back(), points.front(), point, usable);
}

int32_t PointInPolygon(std::span<const tagAnnoPoint> points, tagAnnoPoint point) {
  if (points.empty()) return kNotInPolygon;
  bool inside = false;
  tagAnnoPoint previous = points.back();
  for (const tagAnnoPoint& current : points) {
    if (StraddlesRow(previous, current, point.y) && CrossesRowRightOf(previous, current, point)) {
      inside = !inside;
    }
    previous = current;
  }
  return inside ? kInPolygon : kNotInPolygon;
}

int32_t HitTestEllipse(tagAnnoPoint c1, tagAnnoPoint c2, tagAnnoPoint point, int64_t tolerance) {
  const double t = static_cast<double>(UsableTolerance(tolerance));
  const double half_width = (static_cast<double>(c2.x) - c1.x) / 2;
  const double half_height = (static_cast<double>(c2.y) - c1.y) / 2;
  const double qx = point.x - (c1.x + half_width);
  const double qy = point.y - (c1.y + half_height);
  const double rx = std::fabs(half_width);
  const double ry = std::fabs(half_height);
  const bool has_inner_ellipse = rx > t && ry > t;
  if (has_inner_ellipse && AxisTerm(qx, rx - t) + AxisTerm(qy, ry - t) < 1) return kHitInside;
  return AxisTerm(qx, rx + t) + AxisTerm(qy, ry + t) > 1 ? kHitOutside : kHitOnOutline;
}

int32_t HitTestRectBand(tagAnnoPoint c1, tagAnnoPoint c2, tagAnnoPoint point, int64_t tolerance) {
  const int64_t t = UsableTolerance(tolerance);
  if (!WithinGrownInterval(point.x, c1.x, c2.x, t) ||
      !WithinGrownInterval(point.y, c1.y, c2.y, t)) {
    return kHitOutside;
  }
  const int64_t left = std::min(c1.x, c2.x);
  const int64_t right = std::max(c1.x, c2.x);
  const int64_t top = std::min(c1.y, c2.y);
  const int64_t bottom = std::max(c1.y, c2.y);
  const bool strictly_inside =
      left + t < point.x && point.x < right - t && top + t < point.y && point.y < bottom - t;
  return strictly_inside ? kHitInside : kHitOnOutline;
}

// Lengths, areas, rotation and segment intersection for integer and float point lists.
#include "anno/doc/anno_geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// Products of two differences of 32-bit coordinates need 64 bits and their differences 65, so the
// integer intersection test works in 128 bits.
using Int128 = __int128;

constexpr int64_t kMinCoordinate = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxCoordinate = std::numeric_limits<int32_t>::max();

double Difference(int32_t to, int32_t from) {
  return static_cast<double>(static_cast<int64_t>(to) - from);
}

double SegmentLength(tagAnnoPoint from, tagAnnoPoint to) {
  const double dx = Difference(to.x, from.x);
  const double dy = Difference(to.y, from.y);
  return std::sqrt(dx * dx + dy * dy);
}

// IEEE arithmetic would give infinity for a double beyond the float range anyway; saying so keeps
// the conversion defined by the language too.
float NarrowToFloat(double value) {
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  if (value > kFloatMax) return std::numeric_limits<float>::infinity();
  if (value < -kFloatMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

void StoreParameter(float* out, double value) {
  if (out != nullptr) *out = NarrowToFloat(value);
}

bool IsFinite(tagAnnoPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool SamePoint(tagAnnoPointF a, tagAnnoPointF b) { return a.x == b.x && a.y == b.y; }

bool AllCoordinatesInRange(std::initializer_list<int64_t> coordinates) {
  return std::all_of(coordinates.begin(), coordinates.end(),
                     [](int64_t c) { return c >= kMinCoordinate && c <= kMaxCoordinate; });
}

// Closed intervals [a1, a2] and [b1, b2], each in either order, share at least one value.
bool IntervalsOverlap(int64_t a1, int64_t a2, int64_t b1, int64_t b2) {
  return std::max(a1, a2) >= std::min(b1, b2) && std::max(b1, b2) >= std::min(a1, a2);
}

// value lies between 0 and bound, bound of either sign, ends included.
bool BetweenZeroAnd(Int128 value, Int128 bound) {
  return bound > 0 ? value >= 0 && value <= bound : value >= bound && value <= 0;
}

}  // namespace

float PolylineLength(std::span<const tagAnnoPoint> points) {
  double length = 0;
  for (size_t i = 1; i < points.size(); ++i) length += SegmentLength(points[i - 1], points[i]);
  return NarrowToFloat(length);
}

float PolygonArea(std::span<const tagAnnoPoint> points) {
  const size_t n = points.size();
  if (n < 3) return 0;
  // Shoelace in the form sum of x[j] (y[j+1] - y[j-1]) around the closed polygon; each term is
  // below 2^63 in magnitude, so it is exact in 64 bits before it joins the sum.
  double twice_area = 0;
  for (size_t j = 0; j < n; ++j) {
    const tagAnnoPoint& before = points[(j + n - 1) % n];
    const tagAnnoPoint& after = points[(j + 1) % n];
    const int64_t rise = static_cast<int64_t>(after.y) - before.y;
    twice_area += static_cast<double>(rise * points[j].x);
  }
  return NarrowToFloat(twice_area / 2);
}

void RotatePoints(std::span<const tagAnnoPointF> points, tagAnnoPointF centre,
                  std::vector<tagAnnoPointF>& rotated, float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  // Built aside and moved in at the end, so a caller may rotate a list in place.
  std::vector<tagAnnoPointF> result;
  result.reserve(points.size());
  for (const tagAnnoPointF& p : points) {
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    result.push_back({centre.x + dx * c - dy * s, centre.y + dx * s + dy * c});
  }
  rotated = std::move(result);
}

bool IntersectSegments(float* t1, float* t2, tagAnnoPointF p1, tagAnnoPointF p2, tagAnnoPointF p3,
                       tagAnnoPointF p4) {
  if (!IsFinite(p1) || !IsFinite(p2) || !IsFinite(p3) || !IsFinite(p4)) return false;
  if (SamePoint(p1, p2) || SamePoint(p3, p4)) return false;
  // Differences and products of floats in double cannot overflow, so no infinity or NaN arises.
  const double ax = static_cast<double>(p2.x) - p1.x;
  const double ay = static_cast<double>(p2.y) - p1.y;
  const double bx = static_cast<double>(p4.x) - p3.x;
  const double by = static_cast<double>(p4.y) - p3.y;
  const double cx = static_cast<double>(p1.x) - p3.x;
  const double cy = static_cast<double>(p1.y) - p3.y;
  const double denominator = ax * by - bx * ay;
  const double along_first = bx * cy - by * cx;
  const double along_second = cy * ax - cx * ay;
  if (denominator == 0) {
    StoreParameter(t1, along_first);
    StoreParameter(t2, along_second);
    return along_first == 0 || along_second == 0;
  }
  StoreParameter(t1, along_first / denominator);
  StoreParameter(t2, along_second / denominator);
  return true;
}

bool SegmentsIntersect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3,
                       int64_t x4, int64_t y4) {
  if (!AllCoordinatesInRange({x1, y1, x2, y2, x3, y3, x4, y4})) return false;
  if (!IntervalsOverlap(x1, x2, x3, x4) || !IntervalsOverlap(y1, y2, y3, y4)) return false;
  const Int128 ax = x2 - x1;
  const Int128 ay = y2 - y1;
  const Int128 bx = x3 - x4;
  const Int128 by = y3 - y4;
  const Int128 cx = x1 - x3;
  const Int128 cy = y1 - y3;
  const Int128 denominator = bx * ay - by * ax;
  const Int128 along_first = by * cx - bx * cy;
  const Int128 along_second = cy * ax - cx * ay;
  if (!BetweenZeroAnd(along_first, denominator) || !BetweenZeroAnd(along_second, denominator)) {
    return false;
  }
  return denominator != 0;
}

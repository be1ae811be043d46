// The four-point frame test: the frame's grown bounding box and an even-odd crossing test.
#include "anno/doc/anno_quad_hit_test.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr size_t kQuadCorners = 4;

struct PointD {
  double x;
  double y;
};

// Even-odd rule: a ray from the point towards +x toggles the answer at every edge it crosses.
// An edge counts when exactly one of its ends lies above the point's y.
bool InsideByCrossings(const std::array<PointD, kQuadCorners>& corners, const PointD& p) {
  bool inside = false;
  for (size_t i = 0, j = kQuadCorners - 1; i < kQuadCorners; j = i++) {
    const PointD& u = corners[i];
    const PointD& v = corners[j];
    if ((u.y > p.y) == (v.y > p.y)) continue;
    const double crossing_x = (v.x - u.x) * (p.y - u.y) / (v.y - u.y) + u.x;
    if (p.x < crossing_x) inside = !inside;
  }
  return inside;
}

}  // namespace

bool HitTestQuad(std::span<const tagAnnoPoint> quad, const tagAnnoPoint& point, float tolerance) {
  if (quad.size() != kQuadCorners) return false;
  // In double: the grown box of int32 coordinates can leave the int32 range.
  const auto [min_x, max_x] = std::minmax({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
  const auto [min_y, max_y] = std::minmax({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
  const double t = tolerance;
  const double left = min_x - t;
  const double top = min_y - t;
  const double right = max_x + t;
  const double bottom = max_y + t;
  // A tolerance that shrinks the box past empty leaves no point inside (the crossing rule would
  // answer for the inverted box); the negated test also answers false for a NaN tolerance.
  if (!(left <= right && top <= bottom)) return false;
  const std::array<PointD, kQuadCorners> grown = {
      PointD{left, top}, PointD{right, top}, PointD{right, bottom}, PointD{left, bottom}};
  return InsideByCrossings(grown, {static_cast<double>(point.x), static_cast<double>(point.y)});
}

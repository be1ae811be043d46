// Stroke simplification, closed-loop extraction and the classification of a freehand stroke into
// a line, an angle, a curve, a polygon or an ellipse.
#include "anno/tools/anno_shape_recognizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "anno/doc/anno_float_convert.h"
#include "anno/doc/anno_geometry.h"

namespace {

// Differences of 32-bit coordinates need 33 bits and their squares 66, so squared distances and
// dot products are formed in 128 bits and exact for every input; below 65,536 units they equal
// what 32-bit arithmetic gives.
using Wide = __int128;

// Angles (radians, single precision) whose magnitude is below this count as exactly 0.
constexpr float kAngleZero = 1.1920929e-07f;

// The two simplifications: the fine stroke keeps detail down to 2/1000 of the stroke's length,
// the coarse one only what stands out by 50/1000 of it.
float FineTolerance(float length) { return 2 * length / 1000; }
float CoarseTolerance(float length) { return length * 50 / 1000; }

// Lines within 2 degrees of the horizontal or vertical are snapped onto it.
constexpr float kHorizontalBelow = 0.0349066f;  // 2 degrees
constexpr float kHorizontalAbove = 3.10669f;    // 178 degrees
constexpr float kVerticalAbove = 1.53589f;      // 88 degrees
constexpr float kVerticalBelow = 1.60570f;      // 92 degrees

// An open three-point stroke is an angle when its corner is sharper than this.
constexpr float kAngleCornerBelow = 2.61799f;  // 150 degrees

// Whether a stroke is closed is decided with its ends reaching a quarter of its length further;
// the closed part is then cut with a shorter reach, which keeps less of the overshoot.
constexpr float kClosedReach = 0.25f;
constexpr float kLoopReach = 0.15f;

// The closed-shape features are measured on the hull normalised to a square of this side.
constexpr float kNormalSide = 128;
// A hull vertex is a corner when its angle is at most this.
constexpr float kCornerAtMost = 3.0368729f;  // 174 degrees

// Polygon simplification and the area a vertex merge may lose.
constexpr float kElongatedAbove = 6;
constexpr float kJaggedPerimeterRatio = 14.27f;  // perimeter squared over area
constexpr float kMergeLossElongated = 0.18f;
constexpr float kMergeLossPlain = 0.05f;

constexpr double kRightAngleWithinDegrees = 10;
constexpr double kRegularWithinDegrees = 12;
constexpr float kSquareRatioAbove = 0.85f;  // also: an ellipse this round becomes a circle
constexpr float kUprightWithin = 0.349066f;  // 20 degrees
constexpr double kFlatBeyond = 1.36136;      // 78 degrees

constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

using PointF = tagAnnoPointF;

PointF operator-(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
PointF operator+(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
PointF operator*(PointF a, float s) { return {a.x * s, a.y * s}; }

float Length(PointF v) { return std::sqrt(v.x * v.x + v.y * v.y); }
PointF Unit(PointF v) {
  const float length = Length(v);
  return {v.x / length, v.y / length};
}
PointF Midpoint(PointF a, PointF b) { return (a + b) * 0.5f; }

float ZeroIfTiny(float angle) { return std::fabs(angle) < kAngleZero ? 0.0f : angle; }

// The angle between the vectors from vertex to a and from vertex to b; not a number when either
// vector has no length.
float AngleAt(PointF vertex, PointF a, PointF b) {
  const PointF ua = Unit(a - vertex);
  const PointF ub = Unit(b - vertex);
  return ZeroIfTiny(std::acos(ua.x * ub.x + ua.y * ub.y));
}

// The angle that turns the direction v onto the +y axis.
float AngleToUpright(PointF v) {
  const PointF u = Unit(v);
  return ZeroIfTiny(std::atan2(u.x, u.y));
}

// Float to integer, truncated toward zero. Callers pass finite values; the saturation only keeps
// a value just beyond the 32-bit range (a far-out extended end) from being undefined, and a value
// that is not a number never reaches a cast.
int32_t Truncate(float value) {
  if (std::isnan(value)) return 0;
  if (const auto whole = FloatToInt32(value, FloatRounding::kTowardZero)) return *whole;
  return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

// Adds a half with the value's sign and truncates, in single precision. It runs for every point
// of every range the simplification measures, so it rounds inline rather than through the
// general conversion; like that one it never casts a value outside the 32-bit range or one that
// is not a number.
int32_t RoundHalfAwayFromZero(float value) {
  const float shifted = value >= 0 ? value + 0.5f : value - 0.5f;
  constexpr float kBeyondInt32 = 2147483648.0f;  // 2^31
  if (shifted > -kBeyondInt32 && shifted < kBeyondInt32) return static_cast<int32_t>(shifted);
  if (std::isnan(value)) return 0;
  return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

PointF ToFloat(tagAnnoPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
tagAnnoPoint Truncate(PointF p) { return {Truncate(p.x), Truncate(p.y)}; }

std::vector<PointF> ToFloat(std::span<const tagAnnoPoint> points) {
  std::vector<PointF> result;
  result.reserve(points.size());
  for (const tagAnnoPoint& p : points) result.push_back(ToFloat(p));
  return result;
}

std::vector<tagAnnoPoint> Truncate(std::span<const PointF> points) {
  std::vector<tagAnnoPoint> result;
  result.reserve(points.size());
  for (const PointF& p : points) result.push_back(Truncate(p));
  return result;
}

float SquaredDistance(tagAnnoPoint a, tagAnnoPoint b) {
  const Wide dx = static_cast<Wide>(a.x) - b.x;
  const Wide dy = static_cast<Wide>(a.y) - b.y;
  return static_cast<float>(dx * dx + dy * dy);
}

float Distance(tagAnnoPoint a, tagAnnoPoint b) { return std::sqrt(SquaredDistance(a, b)); }

// The perimeter of the polygon, its closing side included.
float ClosedLength(std::span<const tagAnnoPoint> points) {
  float length = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    length += Distance(points[i], points[(i + 1) % points.size()]);
  }
  return length;
}

// The point of a range farthest from the chord between the range's ends (the first of equals),
// by the squared distance to the segment with the foot point rounded to whole units.
struct Farthest {
  size_t index = 0;
  float squared = -1;
};

// Any 32-bit coordinates: products in 128 bits.
Farthest FarthestFromChord(std::span<const tagAnnoPoint> points, size_t first, size_t last) {
  const tagAnnoPoint f = points[first];
  const tagAnnoPoint e = points[last];
  const Wide dx = static_cast<Wide>(e.x) - f.x;
  const Wide dy = static_cast<Wide>(e.y) - f.y;
  const Wide length_squared = dx * dx + dy * dy;
  Farthest best{first + 1, -1};
  for (size_t i = first + 1; i < last; ++i) {
    const tagAnnoPoint q = points[i];
    float d = 0;
    const Wide dot = (static_cast<Wide>(q.x) - f.x) * dx + (static_cast<Wide>(q.y) - f.y) * dy;
    const float t = length_squared == 0 ? 0 : static_cast<float>(dot) /
                                                  static_cast<float>(length_squared);
    if (length_squared == 0 || t < 0) {
      d = SquaredDistance(q, f);
    } else if (t > 1) {
      d = SquaredDistance(q, e);
    } else {
      const tagAnnoPoint foot{
          RoundHalfAwayFromZero(static_cast<float>(f.x) + t * static_cast<float>(dx)),
          RoundHalfAwayFromZero(static_cast<float>(f.y) + t * static_cast<float>(dy))};
      d = SquaredDistance(q, foot);
    }
    if (d > best.squared) best = {i, d};
  }
  return best;
}

// Within this bound coordinates and their sums are exact in single precision and every product
// fits 64 bits. The rounded foot point then lies within 4 units of the exact foot (float rounding
// of t along a chord of at most 2^23.5 units, of the product and the addition, and the rounding
// to whole units), well inside kFootSlack, and at t = 0 and t = 1 it is exactly the chord's end.
constexpr int32_t kNarrowCoordinates = 1 << 22;
constexpr double kFootSlack = 8;

bool AllNarrow(std::span<const tagAnnoPoint> points) {
  return std::all_of(points.begin(), points.end(), [](const tagAnnoPoint& p) {
    return p.x >= -kNarrowCoordinates && p.x <= kNarrowCoordinates &&
           p.y >= -kNarrowCoordinates && p.y <= kNarrowCoordinates;
  });
}

// The same result as FarthestFromChord for coordinates within kNarrowCoordinates, found faster:
// it runs for every point of every range the simplification splits, which dominates the
// recogniser's time. Points whose distance to the chord's line is so far below the farthest so
// far that no foot rounding can lift them above it are passed over without the division.
Farthest FarthestFromChordNarrow(std::span<const tagAnnoPoint> points, size_t first,
                                 size_t last) {
  const tagAnnoPoint f = points[first];
  const tagAnnoPoint e = points[last];
  const int64_t dx = static_cast<int64_t>(e.x) - f.x;
  const int64_t dy = static_cast<int64_t>(e.y) - f.y;
  const int64_t length_squared = dx * dx + dy * dy;
  const auto squared = [](int64_t x, int64_t y) { return static_cast<float>(x * x + y * y); };
  Farthest best{first + 1, -1};
  if (length_squared == 0) {  // a closed range: every distance is to its end point
    for (size_t i = first + 1; i < last; ++i) {
      const float d = squared(static_cast<int64_t>(points[i].x) - f.x,
                              static_cast<int64_t>(points[i].y) - f.y);
      if (d > best.squared) best = {i, d};
    }
    return best;
  }
  const double chord_length = std::sqrt(static_cast<double>(length_squared));
  // |cross| below this (a distance to the line times the chord's length) cannot beat best.
  double pass_below = 0;
  for (size_t i = first + 1; i < last; ++i) {
    const int64_t rx = static_cast<int64_t>(points[i].x) - f.x;
    const int64_t ry = static_cast<int64_t>(points[i].y) - f.y;
    const int64_t dot = rx * dx + ry * dy;
    float d = 0;
    if (dot <= 0) {
      d = squared(rx, ry);
    } else if (dot >= length_squared) {
      d = squared(rx - dx, ry - dy);
    } else {
      const int64_t cross = rx * dy - ry * dx;
      if (static_cast<double>(cross < 0 ? -cross : cross) < pass_below) continue;
      const float t = static_cast<float>(dot) / static_cast<float>(length_squared);
      const tagAnnoPoint foot{
          RoundHalfAwayFromZero(static_cast<float>(f.x) + t * static_cast<float>(dx)),
          RoundHalfAwayFromZero(static_cast<float>(f.y) + t * static_cast<float>(dy))};
      d = squared(static_cast<int64_t>(points[i].x) - foot.x,
                  static_cast<int64_t>(points[i].y) - foot.y);
    }
    if (d > best.squared) {
      best = {i, d};
      pass_below = (std::sqrt(static_cast<double>(d)) - kFootSlack) * chord_length * (1 - 1e-9);
    }
  }
  return best;
}

// Marks in keep the points that the simplification keeps; the ends are marked by the caller.
// Each range is split at its farthest point independently of the others, so working through a
// stack of ranges keeps the same points as splitting recursively, without a call depth that
// grows with the stroke.
void MarkKeptPoints(std::span<const tagAnnoPoint> points, float limit, std::vector<bool>& keep) {
  const bool narrow = AllNarrow(points);
  std::vector<std::pair<size_t, size_t>> ranges{{0, points.size() - 1}};
  while (!ranges.empty()) {
    const auto [first, last] = ranges.back();
    ranges.pop_back();
    if (last - first < 2) continue;
    const Farthest farthest = narrow ? FarthestFromChordNarrow(points, first, last)
                                     : FarthestFromChord(points, first, last);
    if (!(farthest.squared > limit)) continue;
    keep[farthest.index] = true;
    ranges.emplace_back(first, farthest.index);
    ranges.emplace_back(farthest.index, last);
  }
}

// The line from a to b, laid exactly horizontal or vertical when it is within 2 degrees of it.
void SetLine(AnnoRecognizedShape& result, tagAnnoPoint a, tagAnnoPoint b) {
  const float direction = std::fabs(std::atan2(static_cast<float>(static_cast<int64_t>(b.y) - a.y),
                                               static_cast<float>(static_cast<int64_t>(b.x) - a.x)));
  if (direction < kHorizontalBelow || direction > kHorizontalAbove) {
    b.y = a.y;
  } else if (direction > kVerticalAbove && direction < kVerticalBelow) {
    b.x = a.x;
  }
  result.kind = kAnnoShapeLine;
  result.points = {a, b};
}

// The end point of the stroke at index end pushed reach units further out, away from the nearest
// point (walking inward by step) that differs from it. Without such a point the end stays.
tagAnnoPoint ExtendedEnd(std::span<const tagAnnoPoint> points, size_t end, ptrdiff_t step,
                         float reach) {
  const tagAnnoPoint tip = points[end];
  for (ptrdiff_t i = static_cast<ptrdiff_t>(end) + step;
       i >= 0 && i < static_cast<ptrdiff_t>(points.size()); i += step) {
    const tagAnnoPoint inner = points[static_cast<size_t>(i)];
    if (inner == tip) continue;
    const float length = Distance(tip, inner);
    const PointF outward = ToFloat(tip) - ToFloat(inner);
    return {Truncate(static_cast<float>(tip.x) + outward.x * reach / length),
            Truncate(static_cast<float>(tip.y) + outward.y * reach / length)};
  }
  return tip;
}

// Whether segment p1p2 meets segment p3p4, and where, as the parameter t along p1p2. Segments on
// one line meet only where they overlap, at the first shared point along p1p2: the general
// intersection reports any two segments on one line as meeting at their starts however far apart
// they lie, which would close an open stroke whose two ends happen to run along one line.
bool SegmentsMeet(PointF p1, PointF p2, PointF p3, PointF p4, float& t) {
  float u = 0;
  if (!IntersectSegments(&t, &u, p1, p2, p3, p4)) return false;
  const double ax = static_cast<double>(p2.x) - p1.x;
  const double ay = static_cast<double>(p2.y) - p1.y;
  const double bx = static_cast<double>(p4.x) - p3.x;
  const double by = static_cast<double>(p4.y) - p3.y;
  if (ax * by - bx * ay != 0) return t >= 0 && t <= 1 && u >= 0 && u <= 1;
  const double along = ax * ax + ay * ay;
  const double t3 = ((p3.x - static_cast<double>(p1.x)) * ax + (p3.y - static_cast<double>(p1.y)) * ay) / along;
  const double t4 = ((p4.x - static_cast<double>(p1.x)) * ax + (p4.y - static_cast<double>(p1.y)) * ay) / along;
  const double from = std::max(0.0, std::min(t3, t4));
  if (from > std::min(1.0, std::max(t3, t4))) return false;
  t = static_cast<float>(from);
  return true;
}

// Convex hull by the monotone chain, in the order whose signed area is positive; collinear and
// repeated points are left out.
std::vector<tagAnnoPoint> ConvexHull(std::vector<tagAnnoPoint> points) {
  std::sort(points.begin(), points.end(), [](const tagAnnoPoint& a, const tagAnnoPoint& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  const auto turns_left = [](tagAnnoPoint a, tagAnnoPoint b, tagAnnoPoint p) {
    const PointF ab = ToFloat(b) - ToFloat(a);
    const PointF ap = ToFloat(p) - ToFloat(a);
    return ab.x * ap.y - ab.y * ap.x > 0;
  };
  std::vector<tagAnnoPoint> chain;
  chain.reserve(points.size() + 1);
  for (const tagAnnoPoint& p : points) {
    while (chain.size() >= 2 && !turns_left(chain[chain.size() - 2], chain.back(), p)) {
      chain.pop_back();
    }
    chain.push_back(p);
  }
  const size_t lower = chain.size();
  for (size_t i = points.size() - 1; i-- > 0;) {
    while (chain.size() > lower && !turns_left(chain[chain.size() - 2], chain.back(), points[i])) {
      chain.pop_back();
    }
    chain.push_back(points[i]);
  }
  // The upper chain ends on the first point again; with one distinct point there is no upper
  // chain and that point is the hull.
  if (chain.size() > 1) chain.pop_back();
  return chain;
}

struct AxisBox {
  float min_x = 0;
  float min_y = 0;
  float max_x = 0;
  float max_y = 0;

  float Width() const { return max_x - min_x; }
  float Height() const { return max_y - min_y; }
};

AxisBox BoxOf(std::span<const PointF> points) {
  AxisBox box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const PointF& p : points) {
    box.min_x = std::min(box.min_x, p.x);
    box.min_y = std::min(box.min_y, p.y);
    box.max_x = std::max(box.max_x, p.x);
    box.max_y = std::max(box.max_y, p.y);
  }
  return box;
}

// The hull turned by angle about centre lies in box, and box has the least area of all the
// orientations in which a hull side lies on an axis.
struct OrientedBox {
  PointF centre;
  float angle = 0;
  AxisBox box;
};

OrientedBox MinimumAreaBox(std::span<const PointF> hull) {
  OrientedBox best;
  float best_area = 0;
  std::vector<PointF> turned;
  for (size_t i = 0; i < hull.size(); ++i) {
    const float angle = AngleToUpright(hull[(i + 1) % hull.size()] - hull[i]);
    RotatePoints(hull, hull[i], turned, angle);
    const AxisBox box = BoxOf(turned);
    const float area = box.Height() * box.Width();
    if (i == 0 || area < best_area) {
      best = {hull[i], angle, box};
      best_area = area;
    }
  }
  return best;
}

std::vector<PointF> Rotated(std::span<const PointF> points, PointF centre, float angle) {
  std::vector<PointF> result;
  RotatePoints(points, centre, result, angle);
  return result;
}

// The two points of the hull farthest apart.
std::pair<tagAnnoPoint, tagAnnoPoint> FarthestPair(std::span<const tagAnnoPoint> hull) {
  std::pair<tagAnnoPoint, tagAnnoPoint> pair{hull.front(), hull.back()};
  float farthest = -1;
  for (size_t i = 0; i < hull.size(); ++i) {
    for (size_t j = i + 1; j < hull.size(); ++j) {
      const float d = SquaredDistance(hull[i], hull[j]);
      if (d > farthest) {
        farthest = d;
        pair = {hull[i], hull[j]};
      }
    }
  }
  return pair;
}

// A closed part without area: when the whole stroke lies on that line too, it is the line
// between the stroke's extremes; otherwise the stroke is kept as drawn.
void SetWithoutArea(AnnoRecognizedShape& result, const std::vector<tagAnnoPoint>& stroke) {
  const std::vector<tagAnnoPoint> hull = ConvexHull(stroke);
  if (hull.size() < 3) {
    const auto [from, to] = FarthestPair(hull);
    SetLine(result, from, to);
    return;
  }
  result.kind = kAnnoShapeCurve;
  result.points = stroke;
}

void SetEllipse(AnnoRecognizedShape& result, const std::array<PointF, 4>& corners) {
  const PointF centre = Midpoint(corners[0], corners[2]);
  // corners[0] is the lowest corner and corners[1] its neighbour, so this lies within 0 to 90
  // degrees and turns the side between them upright.
  const float angle = AngleToUpright(corners[0] - corners[1]);
  const std::vector<PointF> upright = Rotated(corners, centre, angle);
  const AxisBox box = BoxOf(upright);
  const float w = box.Width();
  const float h = box.Height();
  std::vector<PointF> outline;
  if (std::min(w, h) / std::max(w, h) > kSquareRatioAbove) {
    const float r = (w + h) * 0.25f;
    outline = {{centre.x - r, centre.y + r},
               {centre.x - r, centre.y - r},
               {centre.x + r, centre.y - r},
               {centre.x + r, centre.y + r}};
  } else if (angle > std::numbers::pi_v<float> / 4) {
    outline = Rotated(upright, centre, -kHalfPi);  // the ellipse's axes swap
  } else {
    outline = upright;
  }
  result.kind = kAnnoShapeEllipse;
  result.points = {{Truncate(outline[1].x), Truncate(outline[2].y)},
                   {Truncate(outline[3].x), Truncate(outline[0].y)}};
}

// Removes vertices one at a time, the flatter end of the shortest side each time, while the
// polygon loses less than max_loss of its area.
void MergeVertices(std::vector<tagAnnoPoint>& polygon, float max_loss) {
  while (polygon.size() >= 3) {
    const size_t n = polygon.size();
    size_t a = n - 1;
    float shortest = Distance(polygon[n - 1], polygon[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
      const float d = Distance(polygon[i], polygon[i + 1]);
      if (d < shortest) {
        shortest = d;
        a = i;
      }
    }
    const size_t b = (a + 1) % n;
    const float angle_a =
        AngleAt(ToFloat(polygon[a]), ToFloat(polygon[(a + n - 1) % n]), ToFloat(polygon[b]));
    const float angle_b =
        AngleAt(ToFloat(polygon[b]), ToFloat(polygon[a]), ToFloat(polygon[(b + 1) % n]));
    std::vector<tagAnnoPoint> merged = polygon;
    merged.erase(merged.begin() + static_cast<ptrdiff_t>(angle_a > angle_b ? a : b));
    const float area = PolygonArea(polygon);
    const float loss = (area - PolygonArea(merged)) / area;
    if (!(loss < max_loss)) return;
    polygon = std::move(merged);
  }
}

// The triangle with its corner nearest to a right angle (within 10 degrees) made exact, the
// second leg keeping its length; nothing when no corner is that near.
bool SquareUpTriangle(std::span<const PointF> v, std::vector<tagAnnoPoint>& polygon) {
  for (size_t k = 0; k < 3; ++k) {
    const PointF before = v[(k + 2) % 3];
    const PointF after = v[(k + 1) % 3];
    const float angle = AngleAt(v[k], before, after);
    if (!(std::fabs(static_cast<double>(angle) - std::numbers::pi / 2) * kDegreesPerRadian <
          kRightAngleWithinDegrees)) {
      continue;
    }
    const PointF leg = before - v[k];
    const float side = Length(after - v[k]);
    const PointF across = PointF{leg.y, -leg.x} * (side / Length(leg));
    polygon = {Truncate(before), Truncate(v[k]), Truncate(v[k] + across)};
    return true;
  }
  return false;
}

// Exact right angles, equal sides when nearly a square, then turned square to the axes when
// within 20 degrees of upright or 12 degrees of lying flat.
void SquareUpRectangle(std::vector<PointF>& v, std::vector<tagAnnoPoint>& polygon) {
  const float l1 = Length(v[2] - v[1]);
  const float l2 = Length(v[3] - v[2]);
  const float ratio = std::min(l1, l2) / std::max(l1, l2);
  const auto normal = [](PointF side) { return Unit(PointF{-side.y, side.x}); };
  if (ratio <= kSquareRatioAbove && l2 > l1) {
    const PointF n = normal(v[3] - v[2]);
    v[1] = v[2] + n * l1;
    v[0] = v[3] + n * l1;
  } else {
    const PointF n = normal(v[2] - v[1]);
    const float s = ratio > kSquareRatioAbove ? l1 : l2;
    v[0] = v[1] + n * s;
    v[3] = v[2] + n * s;
  }
  const PointF centre = Midpoint(v[0], v[2]);
  size_t lowest = 0;
  for (size_t i = 1; i < 4; ++i) {
    if (v[i].y > v[lowest].y) lowest = i;
  }
  const float tilt = ZeroIfTiny(std::acos(Unit(v[lowest] - v[(lowest + 1) % 4]).y));
  float correction = 0;
  if (tilt < kUprightWithin) {
    correction = tilt;
  } else if (static_cast<double>(tilt) > kFlatBeyond) {
    correction = tilt - kHalfPi;
  }
  polygon = Truncate(Rotated(v, centre, correction));
}

// The regular polygon of v's vertex count that starts with v's first side, with sides of v's mean
// side length.
void MakeRegular(std::span<const PointF> v, float perimeter, std::vector<tagAnnoPoint>& polygon) {
  const size_t n = v.size();
  const float side = perimeter / static_cast<float>(n);
  polygon = {Truncate(v[0]), Truncate(v[0] + Unit(v[1] - v[0]) * side)};
  const float turn = -static_cast<float>(static_cast<double>(n - 2) * std::numbers::pi /
                                         static_cast<double>(n));
  std::vector<PointF> step;
  while (polygon.size() < n) {
    const PointF p = ToFloat(polygon[polygon.size() - 2]);
    const PointF q = ToFloat(polygon.back());
    RotatePoints(std::span<const PointF>(&p, 1), q, step, turn);
    polygon.push_back(Truncate(step[0]));
  }
}

// Right triangles, rectangles and near-regular polygons get their exact form; other polygons stay.
void FixShape(std::vector<tagAnnoPoint>& polygon) {
  std::vector<PointF> v = ToFloat(polygon);
  const size_t n = v.size();
  if (n == 3 && SquareUpTriangle(v, polygon)) return;
  const double interior = static_cast<double>(n - 2) * std::numbers::pi / static_cast<double>(n);
  float squared_error = 0;
  float perimeter = 0;
  for (size_t b = 0; b < n; ++b) {
    const double angle = AngleAt(v[b], v[(b + n - 1) % n], v[(b + 1) % n]);
    squared_error += static_cast<float>((angle - interior) * (angle - interior));
    perimeter += Length(v[(b + 1) % n] - v[b]);
  }
  const double deviation =
      std::sqrt(squared_error / static_cast<float>(n)) * kDegreesPerRadian;
  // Also irregular when an angle is not a number (two vertices in one place).
  if (!(deviation < kRegularWithinDegrees)) return;
  if (n == 4) {
    SquareUpRectangle(v, polygon);
  } else {
    MakeRegular(v, perimeter, polygon);
  }
}

// The polygon from the corners of the normalised hull, back in layer coordinates, its vertices
// merged and its form fixed.
void SetPolygon(AnnoRecognizedShape& result, std::span<const PointF> corners,
                const OrientedBox& oriented, int32_t min_x, int32_t min_y, float width,
                float height) {
  std::vector<PointF> layer;
  layer.reserve(corners.size());
  for (const PointF& c : corners) {
    layer.push_back({c.x / (kNormalSide / width) + static_cast<float>(min_x),
                     c.y / (kNormalSide / height) + static_cast<float>(min_y)});
  }
  std::vector<tagAnnoPoint> polygon = Truncate(Rotated(layer, oriented.centre, -oriented.angle));

  const float perimeter = ClosedLength(polygon);
  const float area = PolygonArea(polygon);
  float elongation = width / height;
  if (!(elongation > 1)) elongation = 1 / elongation;
  float max_loss = kMergeLossPlain;
  if (elongation > kElongatedAbove) {
    SimplifyPolyline(polygon, 0.6f * (perimeter * 0.5f) / (elongation + 1));
    max_loss = kMergeLossElongated;
  } else if (perimeter * perimeter / area > kJaggedPerimeterRatio) {
    SimplifyPolyline(polygon, CoarseTolerance(perimeter));
    max_loss = kMergeLossElongated;
  }
  MergeVertices(polygon, max_loss);
  if (polygon.size() < 3) {
    // Nothing of an area is left: what remains is a side.
    SetLine(result, polygon.front(), polygon.back());
    return;
  }
  FixShape(polygon);
  result.kind = kAnnoShapePolygon;
  result.points = std::move(polygon);
}

// A closed stroke becomes an ellipse or a polygon, chosen by how much of the normalised hull's
// outline runs along long straight sides and how many corners it has.
// stroke is the whole fine stroke, closed its closed part.
void ClassifyClosed(const std::vector<tagAnnoPoint>& stroke,
                    const std::vector<tagAnnoPoint>& closed, AnnoRecognizedShape& result) {
  const std::vector<tagAnnoPoint> hull_points = ConvexHull(closed);
  if (hull_points.size() < 3) {
    SetWithoutArea(result, stroke);
    return;
  }
  const std::vector<PointF> hull = ToFloat(hull_points);
  const OrientedBox oriented = MinimumAreaBox(hull);
  const AxisBox& box = oriented.box;
  const int32_t min_x = Truncate(box.min_x);
  const int32_t min_y = Truncate(box.min_y);
  const float width = static_cast<float>(static_cast<int64_t>(Truncate(box.max_x)) - min_x);
  const float height = static_cast<float>(static_cast<int64_t>(Truncate(box.max_y)) - min_y);
  // A hull without width in its narrowest orientation (all points on one line, or so near one
  // that the truncated box has none) has no area to normalise or to fit a polygon or an ellipse
  // to.
  if (!(box.Width() > 0 && box.Height() > 0 && width > 0 && height > 0)) {
    SetWithoutArea(result, stroke);
    return;
  }

  std::vector<PointF> normal = Rotated(hull, oriented.centre, oriented.angle);
  for (PointF& p : normal) {
    p = {(p.x - box.min_x) * kNormalSide / box.Width(),
         (p.y - box.min_y) * kNormalSide / box.Height()};
  }

  std::vector<PointF> corners;
  const size_t m = normal.size();
  for (size_t i = 0; i < m; ++i) {
    const float angle = AngleAt(normal[i], normal[(i + m - 1) % m], normal[(i + 1) % m]);
    if (!(angle > kCornerAtMost)) corners.push_back(normal[i]);
  }
  float long_26 = 0;
  float long_30 = 0;
  float long_34 = 0;
  for (size_t k = 1; k <= corners.size(); ++k) {
    const float side = Length(corners[k % corners.size()] - corners[k - 1]);
    if (side > 26) long_26 += side;
    if (side > 30) long_30 += side;
    if (side > 34) long_34 += side;
  }
  const float score = 17.633219f - 0.256492f * (long_34 / 10) - 0.085309f * (long_30 / 10) -
                      0.153494f * (long_26 / 10) -
                      0.347893f * static_cast<float>(corners.size());

  // With fewer than two corners the score is always positive; the count test only keeps the
  // polygon path from ever starting with no vertex.
  if (score >= 0 || corners.size() < 2) {
    const std::array<PointF, 4> box_corners{PointF{box.min_x, box.min_y},
                                            PointF{box.max_x, box.min_y},
                                            PointF{box.max_x, box.max_y},
                                            PointF{box.min_x, box.max_y}};
    std::vector<PointF> turned_back = Rotated(box_corners, oriented.centre, -oriented.angle);
    size_t lowest = 0;
    for (size_t i = 1; i < 4; ++i) {
      if (turned_back[i].y > turned_back[lowest].y) lowest = i;
    }
    std::array<PointF, 4> rectangle;
    for (size_t i = 0; i < 4; ++i) rectangle[i] = turned_back[(lowest + i) % 4];
    SetEllipse(result, rectangle);
    return;
  }
  SetPolygon(result, corners, oriented, min_x, min_y, width, height);
}

}  // namespace

void SimplifyPolyline(std::vector<tagAnnoPoint>& points, float tolerance) {
  const size_t n = points.size();
  if (n < 3) return;
  const float limit = tolerance * tolerance;
  std::vector<bool> keep(n, false);
  keep[0] = keep[n - 1] = true;
  MarkKeptPoints(points, limit, keep);
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    if (keep[i]) points[kept++] = points[i];
  }
  points.resize(kept);
}

bool ExtractClosedLoop(std::span<const tagAnnoPoint> points, std::vector<tagAnnoPoint>& loop,
                       float factor) {
  loop.assign(points.begin(), points.end());
  const size_t n = points.size();
  if (n < 4 || !std::isfinite(factor)) return false;
  const float reach = factor * PolylineLength(points);
  if (!std::isfinite(reach)) return false;

  std::vector<PointF> extended = ToFloat(points);
  extended.front() = ToFloat(ExtendedEnd(points, 0, 1, reach));
  extended.back() = ToFloat(ExtendedEnd(points, n - 1, -1, reach));

  // along[k] is the length of the stroke from point 1 to point k, for the loop lengths below.
  std::vector<double> along(n, 0.0);
  for (size_t k = 2; k < n; ++k) along[k] = along[k - 1] + Distance(points[k - 1], points[k]);

  bool found = false;
  size_t best_first = 0;
  size_t best_last = 0;
  tagAnnoPoint best_crossing{};
  double best_length = 0;
  for (size_t i = 0; i + 4 <= n; ++i) {
    for (size_t j = i + 2; j + 2 <= n; ++j) {
      float t = 0;
      if (!SegmentsMeet(extended[i], extended[i + 1], extended[j], extended[j + 1], t)) continue;
      const tagAnnoPoint crossing = Truncate(extended[i] + (extended[i + 1] - extended[i]) * t);
      // The loop runs from the crossing through points i + 1 to j.
      const double length = Distance(crossing, points[i + 1]) + (along[j] - along[i + 1]);
      if (!found || length > best_length) {
        found = true;
        best_first = i + 1;
        best_last = j;
        best_crossing = crossing;
        best_length = length;
      }
    }
  }
  if (!found || 0.5 * static_cast<double>(PolylineLength(points)) > best_length) return false;

  loop.assign(points.begin() + static_cast<ptrdiff_t>(best_first),
              points.begin() + static_cast<ptrdiff_t>(best_last) + 1);
  loop.push_back(best_crossing);
  return true;
}

uint32_t RecognizeShape(std::span<const tagAnnoPoint> points, AnnoRecognizedShape& result) {
  result = {};
  if (points.empty()) return 1;
  if (points.size() == 1) {
    result.kind = kAnnoShapeDot;
    result.points = {points[0]};
    return 0;
  }

  std::vector<tagAnnoPoint> fine(points.begin(), points.end());
  SimplifyPolyline(fine, FineTolerance(PolylineLength(fine)));
  std::vector<tagAnnoPoint> coarse = fine;
  SimplifyPolyline(coarse, CoarseTolerance(PolylineLength(coarse)));

  if (coarse.size() == 2) {
    SetLine(result, coarse[0], coarse[1]);
    return 0;
  }

  std::vector<tagAnnoPoint> closed;
  if (!ExtractClosedLoop(fine, closed, kClosedReach)) {
    if (coarse.size() == 3 &&
        AngleAt(ToFloat(coarse[1]), ToFloat(coarse[0]), ToFloat(coarse[2])) < kAngleCornerBelow) {
      result.kind = kAnnoShapeAngle;
      result.points = std::move(coarse);
    } else {
      result.kind = kAnnoShapeCurve;
      result.points = std::move(fine);
    }
    return 0;
  }
  // The shorter reach cuts the closed part with less of the overshoot; when it finds no closed
  // part the whole fine stroke is analysed.
  ExtractClosedLoop(fine, closed, kLoopReach);
  ClassifyClosed(fine, closed, result);
  return 0;
}

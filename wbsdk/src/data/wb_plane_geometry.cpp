// Single-precision plane geometry of the whiteboard hit tests (see the header for the contracts).
#include "wbsdk/src/data/wb_plane_geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace wbsdk::data {
namespace {

// Decides whether points and segments touch lines, polygons, ellipses and Bezier curves. The curve
// distance runs in stages: CubicBezierSquaredDistance sizes a root finder, CubicBezierNearestPoint
// turns curve and point into a quintic, and FindQuinticRoots isolates its roots by Sturm counts
// and bisects them. The curve and line tests instead put the curve into the line's equation, solve
// the resulting cubic and check that each root also lies within the segment. InitCubicBezierCurve
// must fill a curve before it is queried. A distance query writes into the curve record and the
// finder's stack, so neither may be shared by queries running at the same time.
constexpr float kNearSlack = 1.41f;       // the "near" tests widen the tolerance by this factor
constexpr double kEpsilon = 1e-6;         // sign, parallel and crossing tolerance
constexpr float kOneThird = 0.33333334f;  // the cube-root exponent
constexpr double kPi = 3.14159265358979323846;
// A leading coefficient this small against the others contributes nothing on [0, 1] that single
// precision could see; the polynomial is then solved at the next lower degree.
constexpr float kNegligibleLead = 1e-6f;

float Dot(WBPoint u, WBPoint v) { return u.x * v.x + u.y * v.y; }
WBPoint Sub(WBPoint u, WBPoint v) { return {u.x - v.x, u.y - v.y}; }
float SquaredLength(WBPoint u) { return Dot(u, u); }

// Horner's scheme over the coefficients that InitCubicBezierCurve computes; the control points
// themselves are not read.
WBPoint EvaluatePowerBasis(const CubicBezierCurve& k, float t) {
  return {((k.a.x * t + k.b.x) * t + k.c.x) * t + k.d.x,
          ((k.a.y * t + k.b.y) * t + k.c.y) * t + k.d.y};
}

// std::pow answers NaN for a negative base with a fractional exponent, so the root is taken of the
// magnitude and the sign put back: -8 gives -2.
float CubeRoot(float v) { return std::copysign(std::pow(std::fabs(v), kOneThird), v); }

// The comparison includes equality so that a lead of 0 among all zeros counts as negligible; with
// a strict one the callers would go on to divide by it.
bool Negligible(float lead, float largest) { return std::fabs(lead) <= kNegligibleLead * largest; }

// Rounding can push a ratio just past 1 or -1, where acos would answer NaN.
float ClampedAcos(float v) { return std::acos(std::clamp(v, -1.0f, 1.0f)); }

// Position of x along s-e, measured by the x axis unless the segment is vertical.
bool OnSegment(WBPoint x, WBPoint s, WBPoint e) {
  // Takes for granted that x already lies on the line, so one coordinate settles the position: for
  // (0,0) to (4,2) the point (1,0.5) is at 0.25. Coincident ends give NaN or infinity, which fails
  // the range test below.
  const float span_x = e.x - s.x;
  const float pos = span_x != 0 ? (x.x - s.x) / span_x : (x.y - s.y) / (e.y - s.y);
  return pos >= 0 && pos <= 1;
}

// The test segment of the connector-line routines, its ends pushed apart by half the width.
void WidenTestSegment(WBPoint& s, WBPoint& e, float width) {
  if (!(width > 0)) return;
  const float h = width * 0.5f;
  // Equal coordinates take the else branch, so a level segment (0,0) to (10,0) with width 2
  // becomes (-1,1) to (11,-1).
  if (s.x < e.x) {
    s.x -= h;
    e.x += h;
  } else {
    s.x += h;
    e.x -= h;
  }
  if (s.y < e.y) {
    s.y -= h;
    e.y += h;
  } else {
    s.y += h;
    e.y -= h;
  }
}

// Real roots of k[0]·t³ + k[1]·t² + k[2]·t + k[3] for the connector-line routines: Cardano when
// the cubic term counts, else the quadratic or linear equation. No root when every coefficient is
// 0 (a test segment of no length, or a piece that lies on its line). Answers the root count.
int SolveLineCubic(const float k[4], float roots[3]) {
  const float largest = std::max({std::fabs(k[1]), std::fabs(k[2]), std::fabs(k[3])});
  if (Negligible(k[0], largest)) {
    const float q2 = k[1], q1 = k[2], q0 = k[3];
    const float lower = std::max(std::fabs(q1), std::fabs(q0));
    if (Negligible(q2, lower)) {
      // Only the constant is left: it is either never 0 or always 0, and both count as no root.
      if (q1 == 0) return 0;
      roots[0] = -q0 / q1;
      return 1;
    }
    // For 2t² - 3t + 1 the discriminant is 9 - 8 = 1 and the roots are (1 + 3)/4 = 1 and (3 - 1)/4
    // = 0.5.
    const float disc = q1 * q1 - 4 * q2 * q0;
    if (disc < 0) return 0;
    const float root = std::sqrt(disc);
    roots[0] = (root - q1) / (2 * q2);
    roots[1] = (-q1 - root) / (2 * q2);
    return 2;
  }
  // Dividing by the lead and substituting t = x - b/3 removes the square term; q and r describe
  // what remains, and the sign of disc tells one real root from three.
  const float b = k[1] / k[0], c = k[2] / k[0], d = k[3] / k[0];
  const float q = (3 * c - b * b) / 9;
  const float r = (9 * b * c - 27 * d - 2 * b * b * b) / 54;
  const float disc = q * q * q + r * r;
  if (disc >= 1e-6f) {
    const float s = CubeRoot(r + std::sqrt(disc));
    const float t = CubeRoot(r - std::sqrt(disc));
    roots[0] = -b / 3 + (s + t);
    // When s and t differ the other two roots are complex, and -1 stands in for them because
    // callers reject values below 0. For t³ - 0.125, r = 0.0625 and disc = 0.0039, so s = 0.5, t =
    // 0 and the roots are 0.5, -1, -1.
    roots[1] = roots[2] = (s - t) * 1.7320508f * 0.5f == 0 ? -b / 3 - (s + t) / 2 : -1.0f;
    return 3;
  }
  // For (t - 0.5)³ both q and r are 0, and the angle formula below would divide 0 by 0. Here s is
  // 0 and all three roots are 0.5.
  if (!(q < 0)) {
    // A (nearly) triple root: the discriminant is below the threshold without a negative Q.
    const float s = CubeRoot(r);
    roots[0] = -b / 3 + 2 * s;
    roots[1] = roots[2] = -b / 3 - s;
    return 3;
  }
  // A disc between 0 and 1e-6 also gets here when q is negative. The ratio then exceeds 1 in size,
  // and the clamp turns the case into a double root.
  const float theta = ClampedAcos(r / std::sqrt(-q * q * q));
  const float m = 2 * std::sqrt(-q);
  roots[0] = m * std::cos(theta / 3) - b / 3;
  roots[1] = static_cast<float>(m * std::cos((theta + 4 * kPi) / 3) - b / 3.0);
  roots[2] = static_cast<float>(m * std::cos((theta + 2 * kPi) / 3) - b / 3.0);
  return 3;
}

// Sturm sequence entries: entry k has nominal degree 5 - k and starts at offset kSturmOffset[k].
constexpr int kSturmOffset[7] = {0, 6, 11, 15, 18, 20, 21};

// count is the number of coefficients, one more than the degree. Leading zeros leave the sum at 0,
// so lower-degree entries need no special case.
float Horner(const float* c, int count, float t) {
  float v = 0;
  for (int i = 0; i < count; ++i) v = v * t + c[i];
  return v;
}

// By Sturm's theorem the count at the lower end minus the count at the upper end is the number of
// distinct real roots between them. For t - 0.5 the signs at 0 are minus, plus (1 change) and at 1
// plus, plus (0 changes), hence one root. Entries that are entirely zero read as positive.
uint32_t SignChanges(const float sturm[21], float t) {
  uint32_t changes = 0;
  bool previous = std::signbit(Horner(sturm, 6, t));
  for (int k = 1; k < 6; ++k) {
    const bool sign = std::signbit(Horner(sturm + kSturmOffset[k], 6 - k, t));
    if (sign != previous) ++changes;
    previous = sign;
  }
  return changes;
}

// Negated remainder of u by v (highest first, leading zeros allowed) into out[0..out_count).
void NegatedRemainder(const double* u, int u_count, const double* v, int v_count, double* out,
                      int out_count) {
  // The divisor's true lead must be found first, since the long division divides by it.
  int v_lead = 0;
  while (v_lead < v_count && v[v_lead] == 0) ++v_lead;
  std::fill(out, out + out_count, 0.0);
  if (v_lead == v_count) return;  // dividing by zero ends the sequence
  double work[6] = {};
  std::copy(u, u + u_count, work);
  const int v_degree = v_count - 1 - v_lead;
  // Plain long division: each step cancels one leading term of work. Dividing t² - 1 by 2t leaves
  // -1, which is stored as 1.
  for (int i = 0; i + v_degree < u_count; ++i) {
    if (work[i] == 0) continue;
    const double factor = work[i] / v[v_lead];
    for (int j = 0; j <= v_degree; ++j) work[i + j] -= factor * v[v_lead + j];
    // Set outright, because the subtraction may leave a rounding residue in place of 0.
    work[i] = 0;
  }
  // The remainder has degree below v's: the last v_degree entries of work.
  for (int j = 0; j < v_degree && j < out_count; ++j) {
    // Filled from the constant term upwards; higher places that the remainder does not reach keep
    // the zeros written above.
    out[out_count - 1 - j] = -work[u_count - 1 - j];
  }
}

}  // namespace

WBPoint ApplyTransform(const float m[6], WBPoint p) {
  return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

int LineSegmentsIntersect(float ax0, float ay0, float ax1, float ay1, float bx0, float by0,
                          float bx1, float by1) {
  // Quick rejection by bounding boxes. The comparisons are strict, so boxes that merely touch go
  // on to the full test.
  if (std::max(ax0, ax1) < std::min(bx0, bx1) || std::max(bx0, bx1) < std::min(ax0, ax1)) return 0;
  if (std::max(ay0, ay1) < std::min(by0, by1) || std::max(by0, by1) < std::min(ay0, ay1)) return 0;
  const float ax = ax1 - ax0, ay = ay1 - ay0;
  const float bx = bx0 - bx1, by = by0 - by1;
  const float cx = ax0 - bx0, cy = ay0 - by0;
  // alpha/f and beta/f are the positions of the meeting point along A and B. Comparing against f
  // instead of dividing avoids a division by 0. For (0,0)-(2,2) and (0,2)-(2,0), alpha = beta = -4
  // and f = -8, so both positions are 0.5.
  const float alpha = by * cx - bx * cy;
  const float beta = ax * cy - ay * cx;
  const float f = ay * bx - ax * by;
  if (f > 0) {
    if (alpha < 0 || alpha > f || beta < 0 || beta > f) return 0;
  } else {
    // With a negative f the inequalities turn round. With f = 0 only alpha = beta = 0, a collinear
    // pair, passes to the last line, which answers 0.
    if (alpha > 0 || alpha < f || beta > 0 || beta < f) return 0;
  }
  return f != 0 ? 1 : 0;
}

int PointNearLineSegment(float x0, float y0, float x1, float y1, WBPoint p, float t) {
  if (p.x < std::min(x0, x1) - t || p.x > std::max(x0, x1) + t) return -1;
  if (p.y < std::min(y0, y1) - t || p.y > std::max(y0, y1) + t) return -1;
  // Vertical and horizontal segments are settled first, since the slope form below would divide by
  // 0 for either.
  if (x0 == x1) return (p.x >= x0 - t && p.x <= x0 + t) ? 0 : -1;
  if (y0 == y1) return (p.y >= y0 - t && p.y <= y0 + t) ? 0 : -1;
  const float k = (y1 - y0) / (x1 - x0);
  const float q = y0 - x0 * k;
  const float xl = p.y / k - q / k;
  const float horizontal = std::fabs(xl - p.x);
  // xl is where the line has p's height, and the horizontal gap times |k| is the vertical gap, so
  // either gap below 1.41·t is enough. For (0,0)-(10,10) and t = 1, the point (5,6) has a gap of 1
  // and is near, while (5,7) has 2 and is not.
  if (std::fabs(kNearSlack * t / k) > horizontal || kNearSlack * t > horizontal) return 0;
  return -1;
}

int PointNearPolyline(const WBPoint* points, size_t count, WBPoint p, float t) {
  if (count < 2) return -1;
  for (size_t i = 1; i < count; ++i) {
    const WBPoint& u = points[i - 1];
    const WBPoint& v = points[i];
    if (PointNearLineSegment(u.x, u.y, v.x, v.y, p, t) == 0) return 0;
  }
  return -1;
}

int PointNearPolygonOutline(const WBPoint* points, size_t count, WBPoint p, float t) {
  if (count == 0) return -1;
  if (PointNearPolyline(points, count, p, t) == 0) return 0;
  const WBPoint& last = points[count - 1];
  const WBPoint& first = points[0];
  // The closing edge, which the polyline test does not cover.
  return PointNearLineSegment(last.x, last.y, first.x, first.y, p, t);
}

// An inside point sees every edge from the same side, so the sign at the first edge is the
// reference and either winding works. For the square (0,0), (4,0), (4,4), (0,4) and the point
// (2,2), each edge gives about -0.71, hence 1.
int PointInConvexPolygon(const WBPoint* points, size_t count, WBPoint p) {
  if (count == 0) return 1;
  bool first_positive = false;
  for (size_t i = 1; i <= count; ++i) {
    const WBPoint& from = points[i - 1];
    const WBPoint& to = points[i % count];
    const WBPoint edge = Sub(to, from);
    const WBPoint toward = Sub(p, from);
    const float edge_length = std::sqrt(SquaredLength(edge));
    const float toward_length = std::sqrt(SquaredLength(toward));
    // Both vectors are scaled to unit length, which makes s the sine of the angle between them and
    // keeps the 0.01 limit independent of the polygon's size.
    const float s = (toward.x / toward_length) * (edge.y / edge_length) -
                    (toward.y / toward_length) * (edge.x / edge_length);
    if (std::fabs(s) < 0.01f) return 0;
    if (i == 1) {
      first_positive = s > 0;
    } else if ((first_positive && s < 0) || (!first_positive && s > 0)) {
      return -1;
    }
  }
  return 1;
}

bool LineSegmentsCross(WBPoint a, WBPoint b, WBPoint c, WBPoint d) {
  if (std::fabs(static_cast<double>(c.x - d.x)) < kEpsilon &&
      std::fabs(static_cast<double>(c.y - d.y)) < kEpsilon) {
    return false;
  }
  const float cross = (d.y - c.y) * (a.x - b.x) - (a.y - b.y) * (d.x - c.x);
  if (std::fabs(static_cast<double>(cross)) < kEpsilon) return false;
  // If just one segment is vertical its slope is infinite and so is the difference, which passes
  // this test; two vertical segments have already left through cross.
  const float slopes = (a.y - b.y) / (a.x - b.x) - (d.y - c.y) / (d.x - c.x);
  if (std::fabs(static_cast<double>(slopes)) < kEpsilon) return false;
  const float side_d = (d.x - b.x) * (a.y - b.y) - (d.y - b.y) * (a.x - b.x);
  const float side_c = (c.x - b.x) * (a.y - b.y) - (c.y - b.y) * (a.x - b.x);
  // Opposite signs mean C and D lie on different sides of line AB. An end exactly on the line
  // gives 0 and is no crossing. For A(0,0), B(2,2), C(0,2), D(2,0) the sides are 4 and -4.
  if (!(side_d * side_c < 0)) return false;
  const float side_b = (c.y - d.y) * (b.x - d.x) - (c.x - d.x) * (b.y - d.y);
  const float side_a = (c.y - d.y) * (a.x - d.x) - (c.x - d.x) * (a.y - d.y);
  // The same check with the roles swapped; without it, a CD that cuts the line AB beyond its ends
  // would count.
  return side_b * side_a < 0;
}

int SignWithEpsilon(float v) {
  if (std::fabs(static_cast<double>(v)) < kEpsilon) return 0;
  return v < 0 ? -1 : 1;
}

int PointInEllipseBand(const WBPoint corners[4], WBPoint p, float angle, float tolerance) {
  const float t = std::isfinite(tolerance) ? std::trunc(tolerance) : 0.0f;
  const WBPoint centre = {(corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4,
                          (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4};
  // Half the lengths of two adjacent edges are the semi-axes, so the corners must be given in
  // order around the box.
  const float ra = std::sqrt(SquaredLength(Sub(corners[1], corners[0]))) / 2;
  const float rb = std::sqrt(SquaredLength(Sub(corners[2], corners[1]))) / 2;
  const float dx = p.x - centre.x, dy = p.y - centre.y;
  const float cs = std::cos(angle), sn = std::sin(angle);
  const float u = dx * cs + dy * sn;
  // Mirrored compared with the usual rotation formula, which makes no difference because v is only
  // used squared.
  const float v = dx * sn - dy * cs;
  const float inner_a = ra - t, inner_b = rb - t;
  // For a 20 by 10 box the semi-axes are 10 and 5. With tolerance 1 and angle 0, a point 10 to the
  // right of the centre gives 100/81, above 1, and then 100/121, below 1, so it is on the band.
  if (u * u / (inner_a * inner_a) + v * v / (inner_b * inner_b) < 1) return 1;
  const float outer_a = ra + t, outer_b = rb + t;
  if (u * u / (outer_a * outer_a) + v * v / (outer_b * outer_b) > 1) return -1;
  return 0;
}

void StripRotation(float m[6]) {
  const float a = m[0], b = m[1], c = m[2], d = m[3];
  const float length = std::sqrt(a * a + b * b);
  if (length == 0) return;  // no first row, no angle to remove
  float theta = 0;
  // A scale negative on one axis only is a mirror, not a turn, and is kept. With both negative,
  // (-2, 0, 0, -3) goes through acos(-1) and comes out as (2, 0, 0, 3) up to rounding.
  const bool upright = std::fabs(static_cast<double>(b)) < kEpsilon &&
                       std::fabs(static_cast<double>(c)) < kEpsilon && !(a < 0 && d < 0);
  if (!upright) {
    theta = ClampedAcos(a / length);
    if (!(b > 0)) theta = -theta;
  }
  const float cs = std::cos(theta), sn = std::sin(theta);
  // Works from the copies a to d because m is overwritten here. The translation in m[4] and m[5]
  // is left alone.
  m[0] = a * cs + b * sn;
  m[1] = b * cs - a * sn;
  m[2] = c * cs + d * sn;
  m[3] = d * cs - c * sn;
}

void BuildSturmSequence(const float coefficients[6], float out[21]) {
  // Doubles carry the repeated divisions, whose rounding errors would otherwise build up from
  // entry to entry; only the finished sequence is narrowed to float.
  double seq[21] = {};
  for (int i = 0; i < 6; ++i) seq[i] = coefficients[i];
  // The derivative: the coefficient at index i belongs to power 5 - i.
  for (int i = 0; i < 5; ++i) seq[6 + i] = (5 - i) * static_cast<double>(coefficients[i]);
  for (int k = 2; k < 6; ++k) {
    NegatedRemainder(seq + kSturmOffset[k - 2], 8 - k, seq + kSturmOffset[k - 1], 7 - k,
                     seq + kSturmOffset[k], 6 - k);
  }
  for (int i = 0; i < 21; ++i) out[i] = static_cast<float>(seq[i]);
}

int FindQuinticRoots(QuinticRootFinder& finder, const float coefficients[6], float roots[6],
                     float t0, float t1) {
  float sturm[21];
  BuildSturmSequence(coefficients, sturm);
  const uint32_t changes_t0 = SignChanges(sturm, t0);
  const uint32_t changes_t1 = SignChanges(sturm, t1);
  // The number of distinct roots between t0 and t1. It also ends the search below as soon as that
  // many intervals are recorded.
  const int total = static_cast<int>(changes_t0) - static_cast<int>(changes_t1);

  constexpr int kMaxRecorded = 6;
  float lows[kMaxRecorded], highs[kMaxRecorded];
  int recorded = 0;
  const auto record = [&](const RootInterval& interval) {
    if (recorded == kMaxRecorded) return;
    lows[recorded] = interval.lower;
    highs[recorded] = interval.upper;
    ++recorded;
  };

  auto& stack = finder.stack;
  stack.clear();
  // The first interval has split id 0 and later pairs count from 1, so it cannot be taken for a
  // sibling.
  stack.push_back({t0, t1, changes_t0, changes_t1, 0, total});
  uint32_t next_split = 1;
  while (!stack.empty() && recorded < total) {
    RootInterval interval = stack.back();
    stack.pop_back();
    int roots_in =
        static_cast<int>(interval.changes_lower) - static_cast<int>(interval.changes_upper);
    // Both halves of a split are pushed together under one id, so the sibling of a popped upper
    // half is the next entry on the stack.
    const bool has_sibling = !stack.empty() && stack.back().split_id == interval.split_id;
    if (roots_in <= 0) {
      if (!has_sibling) continue;
      // The sibling holds every root of the parent.
      interval = stack.back();
      stack.pop_back();
      roots_in = interval.parent_roots;
    } else if (has_sibling && roots_in == interval.parent_roots) {
      // This half holds all of the parent's roots, so the sibling is empty and is dropped
      // unexamined.
      stack.pop_back();
    } else if (has_sibling && roots_in == interval.parent_roots - 1) {
      // The sibling holds exactly one root and is therefore already isolated. With three roots in
      // the parent and two in this half, the lower half is recorded at once.
      record(stack.back());
      stack.pop_back();
    }
    if (roots_in == 1) {
      record(interval);
      continue;
    }
    const float mid = (interval.lower + interval.upper) * 0.5f;
    // Written as a negation so that a NaN midpoint also ends the splitting.
    if (!(mid - interval.lower > finder.tolerance)) {
      record(interval);  // roots closer than the tolerance count once
      continue;
    }
    const uint32_t changes_mid = SignChanges(sturm, mid);
    // The lower half goes in first, so the upper one is popped first. The count at mid is computed
    // once and shared by both.
    stack.push_back(
        {interval.lower, mid, interval.changes_lower, changes_mid, next_split, roots_in});
    stack.push_back(
        {mid, interval.upper, changes_mid, interval.changes_upper, next_split, roots_in});
    ++next_split;
  }

  int written = 0;
  const float e = finder.tolerance;
  for (int i = 0; i < recorded; ++i) {
    float lo = lows[i], hi = highs[i];
    // Only a rise through zero is kept. In the distance query the quintic is half the derivative
    // of the squared distance, so a rise marks a nearest point and a fall a farthest one.
    if (!(Horner(coefficients, 6, lo) <= 0 && Horner(coefficients, 6, hi) >= 0)) continue;
    float root = lo;
    bool stopped = false;
    for (int step = 0; step < finder.max_steps && !stopped; ++step) {
      const float mid = (lo + hi) * 0.5f;
      const float v = Horner(coefficients, 6, mid);
      // A negative value means the rising root lies above mid. The search stops when the value,
      // not the interval width, is within the tolerance. For t - 0.5 on [0, 1] the first midpoint
      // gives 0, so 0.5 is returned after one step.
      if (std::signbit(v)) {
        lo = mid;
        stopped = v >= -e;
      } else {
        hi = mid;
        stopped = v <= e;
      }
      // If the steps run out, the lower bound of the last interval is the answer.
      root = stopped ? mid : lo;
    }
    if (std::isnan(root)) continue;
    roots[written++] = root;
  }
  return written;
}

void InitCubicBezierCurve(CubicBezierCurve& curve, const float* points) {
  // The tolerance is reset too, so a caller wanting another one must set it after this call.
  curve = CubicBezierCurve{};
  if (points == nullptr) return;
  for (int i = 0; i < 4; ++i) curve.p[i] = {points[2 * i], points[2 * i + 1]};
  const WBPoint* p = curve.p;
  // Expansion of the Bernstein form. Evenly spaced points such as x = 0, 1, 2, 3 give a = 0, b = 0
  // and c = 3, a plain line.
  curve.a = {-p[0].x + 3 * p[1].x - 3 * p[2].x + p[3].x,
             -p[0].y + 3 * p[1].y - 3 * p[2].y + p[3].y};
  curve.b = {3 * p[0].x - 6 * p[1].x + 3 * p[2].x, 3 * p[0].y - 6 * p[1].y + 3 * p[2].y};
  curve.c = {3 * p[1].x - 3 * p[0].x, 3 * p[1].y - 3 * p[0].y};
  curve.d = p[0];
}

float CubicBezierSquaredDistance(CubicBezierCurve& curve, const WBPoint* query, WBPoint* nearest) {
  QuinticRootFinder finder;
  finder.tolerance = curve.tolerance;
  // Enough halvings to bring the unit interval below the tolerance: 1e-5 gives 16 bits and 17
  // steps, and 2^-17 is about 7.6e-6.
  const int bits = static_cast<int>(std::floor(std::log2(1.0 / curve.tolerance)));
  finder.max_steps = bits + 1;
  finder.stack.reserve(static_cast<size_t>(std::max(2 * bits + 2, 1)));
  return CubicBezierNearestPoint(curve, query[0], &finder, nearest);
}

float CubicBezierNearestPoint(CubicBezierCurve& k, WBPoint q, QuinticRootFinder* finder,
                              WBPoint* nearest) {
  if (finder == nullptr) return FLT_MAX;
  k.da = {3 * k.a.x, 3 * k.a.y};
  k.db = {2 * k.b.x, 2 * k.b.y};
  k.dc = k.c;
  // (B(t) - Q) · B'(t), highest power first: the part that does not depend on Q, then the terms
  // in Q (-3a·Q for t², -2b·Q for t, -c·Q for the constant).
  const float fixed[6] = {3 * Dot(k.a, k.a),
                          5 * Dot(k.a, k.b),
                          4 * Dot(k.a, k.c) + 2 * Dot(k.b, k.b),
                          3 * Dot(k.b, k.c) + 3 * Dot(k.a, k.d),
                          Dot(k.c, k.c) + 2 * Dot(k.b, k.d),
                          Dot(k.c, k.d)};
  float poly[6];
  // fixed stays free of the query point, so it can be stored in the curve; only poly takes in q.
  std::copy(fixed, fixed + 6, poly);
  poly[3] -= 3 * Dot(k.a, q);
  poly[4] -= 2 * Dot(k.b, q);
  poly[5] -= Dot(k.c, q);
  // Normalise by the leading coefficient that counts: 3·a·a for a true cubic, 2·b·b for a
  // quadratic written as a cubic, c·c for evenly spaced points on a line. A single point (lead 5)
  // has no interior candidate.
  float scale = 0;
  for (float v : poly) scale = std::max(scale, std::fabs(v));
  int lead = 0;
  while (lead < 5 && Negligible(poly[lead], scale)) ++lead;
  if (lead < 5) {
    // Copied before the loop, which overwrites poly[lead] on the way. For control points (0,0),
    // (1,0), (2,0), (3,0) and the query (1.5, 2), lead is 4, the last two terms are 9 and -4.5,
    // and the result is t - 0.5: nearest point (1.5, 0), squared distance 4.
    const float norm = poly[lead];
    for (int i = 0; i < 6; ++i) {
      k.quintic[i] = i < lead ? 0 : fixed[i] / norm;
      poly[i] = i < lead ? 0 : poly[i] / norm;
    }
    poly[lead] = 1;
  }

  // The nearest point may be an end where the derivative is not 0, so P0 and P3 compete directly
  // with the interior roots. On a tie the earlier candidate stays.
  WBPoint best = k.p[0];
  float best_distance = SquaredLength(Sub(q, best));
  if (lead < 5) {
    float roots[6];
    const int found = FindQuinticRoots(*finder, poly, roots, k.tolerance, 1 - k.tolerance);
    for (int i = 0; i < found; ++i) {
      const WBPoint point = EvaluatePowerBasis(k, roots[i]);
      const float distance = SquaredLength(Sub(q, point));
      if (distance < best_distance) {
        best_distance = distance;
        best = point;
      }
    }
  }
  const float end_distance = SquaredLength(Sub(q, k.p[3]));
  if (end_distance < best_distance) {
    best_distance = end_distance;
    best = k.p[3];
  }
  if (nearest != nullptr) *nearest = best;
  return best_distance;
}

void SolveCubicInUnitInterval(float a, float b, float c, float d, float roots[3]) {
  // Unlike SolveLineCubic, this has no step down to a lower degree and no margin on the
  // discriminant.
  const float nb = b / a, nc = c / a, nd = d / a;
  const float q = (3 * nc - std::pow(nb, 2.0f)) / 9;
  const float r = (9 * nb * nc - 27 * nd - 2 * std::pow(nb, 3.0f)) / 54;
  const float disc = std::pow(q, 3.0f) + std::pow(r, 2.0f);
  if (disc >= 0) {
    const float s = CubeRoot(r + std::sqrt(disc));
    const float t = CubeRoot(r - std::sqrt(disc));
    roots[0] = -nb / 3 + (s + t);
    roots[1] = roots[2] = -nb / 3 - (s + t) / 2;
    const double imaginary = std::fabs(1.7320508075688772 * (s - t) / 2);
    // An imaginary part below 1e-6 counts as rounding, and the pair is kept as a double real root.
    if (SignWithEpsilon(static_cast<float>(imaginary)) != 0) roots[1] = roots[2] = -1;
  } else {
    // A negative disc requires a negative q, so both square roots are real. Roots 0.25, 0.5 and
    // 0.75 give r = 0, theta = π/2 and m = 0.2887, and come out in the order 0.75, 0.25, 0.5.
    const float theta = ClampedAcos(r / std::sqrt(-std::pow(q, 3.0f)));
    const float m = 2 * std::sqrt(-q);
    roots[0] = m * std::cos(theta / 3) - nb / 3;
    roots[1] = static_cast<float>(m * std::cos((theta + 2 * kPi) / 3) - nb / 3.0);
    roots[2] = static_cast<float>(m * std::cos((theta + 4 * kPi) / 3) - nb / 3.0);
  }
  for (int i = 0; i < 3; ++i) {
    if (roots[i] < 0 || roots[i] > 1) roots[i] = -1;
  }
}

uint32_t CubicBezierSegmentCrossings(const CubicBezierCurve& k, const WBPoint* a_list,
                                     size_t a_count, const WBPoint* b_list, size_t b_count) {
  if (a_count == 0 || b_count == 0) return 0;
  const WBPoint a = a_list[0], b = b_list[0];
  // la·x + lb·y + lc is 0 exactly on the line through a and b. Putting the curve's polynomials in
  // for x and y leaves a cubic in t.
  const float la = b.y - a.y, lb = a.x - b.x;
  const float lc = a.x * (a.y - b.y) + a.y * (b.x - a.x);
  float roots[3];
  SolveCubicInUnitInterval(la * k.a.x + lb * k.a.y, la * k.b.x + lb * k.b.y,
                           la * k.c.x + lb * k.c.y, la * k.d.x + lb * k.d.y + lc, roots);
  const bool by_x = SignWithEpsilon(a.x - b.x) != 0;
  uint32_t count = 0;
  for (float t : roots) {
    // Drops the -1 markers and also NaN, for which every comparison is false.
    if (!(t >= 0 && t <= 1)) continue;
    const WBPoint x = EvaluatePowerBasis(k, t);
    const float s = by_x ? (x.x - b.x) / (a.x - b.x) : (x.y - b.y) / (a.y - b.y);
    // The root only proves a meeting with the endless line, so the position between b and a is
    // checked as well. A double root fills two slots and counts twice.
    if (s >= 0 && s <= 1) ++count;
  }
  return count;
}

bool CubicBezierCurveIntersectsLine(WBPoint p0, WBPoint p1, WBPoint p2, WBPoint p3,
                                    WBPoint line_start, WBPoint line_end, float width) {
  WBPoint s = line_start, e = line_end;
  WidenTestSegment(s, e, width);
  // Taken from the widened ends, so the line itself may turn a little along with the segment.
  const float la = e.y - s.y, lb = s.x - e.x;
  const float lc = s.x * (s.y - e.y) + s.y * (e.x - s.x);
  const WBPoint a = {-p0.x + 3 * p1.x - 3 * p2.x + p3.x, -p0.y + 3 * p1.y - 3 * p2.y + p3.y};
  const WBPoint b = {3 * p0.x - 6 * p1.x + 3 * p2.x, 3 * p0.y - 6 * p1.y + 3 * p2.y};
  const WBPoint c = {3 * p1.x - 3 * p0.x, 3 * p1.y - 3 * p0.y};
  const float k[4] = {la * a.x + lb * a.y, la * b.x + lb * b.y, la * c.x + lb * c.y,
                      la * p0.x + lb * p0.y + lc};
  float roots[3];
  const int found = SolveLineCubic(k, roots);
  // Only the first found slots of roots have been written; the rest are uninitialised.
  for (int i = 0; i < found; ++i) {
    const float t = roots[i];
    if (!(t >= 0 && t <= 1)) continue;
    const WBPoint x = {((a.x * t + b.x) * t + c.x) * t + p0.x,
                       ((a.y * t + b.y) * t + c.y) * t + p0.y};
    if (OnSegment(x, s, e)) return true;
  }
  return false;
}

bool QuadBezierCurveIntersectsLine(WBPoint p0, WBPoint p1, WBPoint p2, WBPoint line_start,
                                   WBPoint line_end, float width) {
  WBPoint s = line_start, e = line_end;
  WidenTestSegment(s, e, width);
  const float la = e.y - s.y, lb = s.x - e.x;
  const float lc = s.x * (s.y - e.y) + s.y * (e.x - s.x);
  const WBPoint q2 = {p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y};
  const WBPoint q1 = {2 * (p1.x - p0.x), 2 * (p1.y - p0.y)};
  // A cubic term of 0 sends SolveLineCubic down its quadratic path. For (0,0), (1,2), (2,0) and
  // the segment (0,0.5)-(2,0.5) without width, the equation is 8t² - 8t + 1, with roots of about
  // 0.854 and 0.146. The first gives x = 1.71, inside the segment, so the answer is true.
  const float k[4] = {0, la * q2.x + lb * q2.y, la * q1.x + lb * q1.y, la * p0.x + lb * p0.y + lc};
  float roots[3];
  const int found = SolveLineCubic(k, roots);
  for (int i = 0; i < found; ++i) {
    const float t = roots[i];
    if (!(t >= 0 && t <= 1)) continue;
    const float u = 1 - t;
    const WBPoint x = {u * u * p0.x + 2 * t * u * p1.x + t * t * p2.x,
                       u * u * p0.y + 2 * t * u * p1.y + t * t * p2.y};
    if (OnSegment(x, s, e)) return true;
  }
  return false;
}

}  // namespace wbsdk::data

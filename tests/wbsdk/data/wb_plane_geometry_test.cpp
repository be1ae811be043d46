// Plane geometry of the whiteboard hit tests: near tests, intersections, polygon and ellipse
// tests, the transform's rotation removal, cubic roots, cubic distance and curve intersection.
#include "wbsdk/src/data/wb_plane_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wbsdk::data {
namespace {

// Checks the plane geometry functions on small figures whose answers can be worked out by hand.
// The answers differ by function: near tests give 0 for near and -1 for not, while the polygon and
// ellipse tests give 1 inside, -1 outside and 0 for the case between. Curve distances come back
// squared. The curve tests also take cubics that are really parabolas, lines or a point, where
// leading coefficients vanish. A NearCase holds a segment's ends, the point, the slack and the
// answer.
struct NearCase {
  float x0, y0, x1, y1;
  WBPoint p;
  float t;
  int expected;
};

// With slack 1 the point (5, 6) is about 0.71 from the diagonal and near, while (5, 6.5) is about
// 1.06 away and not. Past an end the grown box sets the limit: with slack 2, x 12 is just in reach
// of the end at x 10.
TEST(PlaneGeometry, PointNearLineSegmentUsesTheGrownBoxAndTheSlack) {
  const NearCase cases[] = {
      {0, 0, 10, 0, {5, 2}, 2, 0},     {0, 0, 10, 0, {12, 0}, 2, 0},
      {0, 0, 10, 0, {5, 2.5f}, 2, -1}, {0, 0, 10, 0, {12.5f, 0}, 2, -1},
      {0, 0, 10, 10, {5, 6}, 1, 0},    {0, 0, 10, 10, {5, 6.5f}, 1, -1},
      {3, 0, 3, 10, {4.5f, 5}, 2, 0},  {3, 0, 3, 10, {5.5f, 5}, 2, -1},
  };
  for (const NearCase& c : cases) {
    EXPECT_EQ(PointNearLineSegment(c.x0, c.y0, c.x1, c.y1, c.p, c.t), c.expected)
        << "(" << c.p.x << ", " << c.p.y << ") against (" << c.x0 << ", " << c.y0 << ")-(" << c.x1
        << ", " << c.y1 << ") t " << c.t;
  }
}

TEST(PlaneGeometry, PolylineAndPolygonOutlineTestTheirSegments) {
  const WBPoint corner[] = {{0, 0}, {10, 0}, {10, 10}};
  EXPECT_EQ(PointNearPolyline(corner, 3, {10.5f, 5}, 1), 0);
  EXPECT_EQ(PointNearPolyline(corner, 3, {5, 5.2f}, 0.1f), -1);  // the open end has no closing edge
  EXPECT_EQ(PointNearPolygonOutline(corner, 3, {5, 5.2f}, 0.5f), 0);
  // One point makes no segment, so the polyline answers -1 even at that point. The outline closes
  // the point with itself instead, and (0.5, -0.5) is about 0.71 away, within 1.
  EXPECT_EQ(PointNearPolyline(corner, 1, {0, 0}, 1), -1);
  EXPECT_EQ(PointNearPolygonOutline(corner, 0, {0, 0}, 1), -1);
  EXPECT_EQ(PointNearPolygonOutline(corner, 1, {0.5f, -0.5f}, 1), 0);  // a point with itself
}

// A shared end counts as meeting, but segments that overlap on one line, here from x 5 to 10, give
// 0 like parallel ones.
TEST(PlaneGeometry, SegmentsMeetAtSharedEndsButNotWhenCollinear) {
  EXPECT_EQ(LineSegmentsIntersect(0, 0, 10, 0, 10, 0, 10, 10), 1);
  EXPECT_EQ(LineSegmentsIntersect(0, 0, 10, 10, 0, 10, 10, 0), 1);
  EXPECT_EQ(LineSegmentsIntersect(0, 0, 10, 0, 5, 0, 15, 0), 0);
  EXPECT_EQ(LineSegmentsIntersect(0, 0, 10, 0, 0, 1, 10, 1), 0);
  EXPECT_EQ(LineSegmentsIntersect(0, 0, 10, 0, 20, -5, 20, 5), 0);
}

TEST(PlaneGeometry, SegmentsCrossOnlyProperly) {
  EXPECT_TRUE(LineSegmentsCross({0, 0}, {10, 10}, {0, 10}, {10, 0}));
  EXPECT_FALSE(LineSegmentsCross({0, 0}, {10, 0}, {10, 0}, {10, 10}));  // touching end
  EXPECT_FALSE(LineSegmentsCross({0, 0}, {10, 0}, {5, 5}, {5, 5}));     // no length
  EXPECT_FALSE(LineSegmentsCross({0, 0}, {10, 0}, {0, 1}, {10, 1}));    // parallel
}

// The answer 0 means on the line of an edge, not on the edge: (20, 0) is 10 past the corner and
// still gives 0. Without points no edge rules anything out, so the answer is 1.
TEST(PlaneGeometry, ConvexPolygonInsideOnTheLineOfAnEdgeAndOutside) {
  const WBPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(PointInConvexPolygon(square, 4, {5, 5}), 1);
  EXPECT_EQ(PointInConvexPolygon(square, 4, {15, 5}), -1);
  EXPECT_EQ(PointInConvexPolygon(square, 4, {20, 0}), 0);
  EXPECT_EQ(PointInConvexPolygon(square, 0, {20, 0}), 1);
}

TEST(PlaneGeometry, SignWithEpsilon) {
  EXPECT_EQ(SignWithEpsilon(5e-7f), 0);
  EXPECT_EQ(SignWithEpsilon(-2e-6f), -1);
  EXPECT_EQ(SignWithEpsilon(2e-6f), 1);
}

// The box has its centre at (5, 2) and half axes 5 and 2. Tolerance 1.9 counts as 1, so the outer
// half axis is 6 and (11.5, 2), 6.5 from the centre, is outside; the full 1.9 would have let it
// in.
TEST(PlaneGeometry, EllipseBandCountsTheToleranceInWholeUnits) {
  const WBPoint box[] = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
  struct Case {
    WBPoint p;
    float tolerance;
    int expected;
  };
  // A tolerance that is not finite counts as none: (10.5, 2) is 5.5 from the centre, outside the
  // plain half axis of 5.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {{5, 2}, 1.9f, 1},    {{5, 2.5f}, 1.9f, 1},  {{10, 2}, 1.9f, 0}, {{11.5f, 2}, 1.9f, -1},
      {{5, 4.5f}, 1.9f, 0}, {{10.5f, 2}, nan, -1}, {{5, 2}, nan, 1},   {{10.5f, 2}, inf, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointInEllipseBand(box, c.p, 0, c.tolerance), c.expected)
        << "(" << c.p.x << ", " << c.p.y << ") tolerance " << c.tolerance;
  }
  // Turned by a quarter the long axis runs along y.
  const float quarter_turn = static_cast<float>(M_PI / 2);
  EXPECT_EQ(PointInEllipseBand(box, {5, 6}, quarter_turn, 0), 1);
  EXPECT_EQ(PointInEllipseBand(box, {5, 6}, 0, 0), -1);
}

// Two negative scales are a half turn and become 2 and 3; one alone is a mirror, not a rotation,
// and stays. The translation is kept.
TEST(PlaneGeometry, StripRotationKeepsScalesAndLeavesAMatrixWithoutFirstRow) {
  struct Case {
    float in[6];
    float out[6];
  };
  const Case cases[] = {
      {{0, 1, -1, 0, 7, 8}, {1, 0, 0, 1, 7, 8}},
      {{-2, 0, 0, -3, 1, 2}, {2, 0, 0, 3, 1, 2}},
      {{-2, 0, 0, 3, 0, 0}, {-2, 0, 0, 3, 0, 0}},
      {{0, 0, 2, 3, 5, 6}, {0, 0, 2, 3, 5, 6}},
  };
  for (const Case& c : cases) {
    float m[6];
    std::copy(c.in, c.in + 6, m);
    StripRotation(m);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], c.out[i], 1e-5f) << "entry " << i;
  }
}

// Coefficients run from the highest power down, and slots without a root between 0 and 1 hold -1.
TEST(PlaneGeometry, SolveCubicInUnitIntervalByCardano) {
  float roots[3];
  SolveCubicInUnitInterval(1, 0, 0, -0.125f, roots);
  EXPECT_NEAR(roots[0], 0.5f, 1e-5f);
  EXPECT_EQ(roots[1], -1);
  EXPECT_EQ(roots[2], -1);

  // (t - 0.2)(t - 0.5)(t - 0.7) = t³ - 1.4t² + 0.59t - 0.07
  SolveCubicInUnitInterval(1, -1.4f, 0.59f, -0.07f, roots);
  std::sort(roots, roots + 3);
  EXPECT_NEAR(roots[0], 0.2f, 1e-4f);
  EXPECT_NEAR(roots[1], 0.5f, 1e-4f);
  EXPECT_NEAR(roots[2], 0.7f, 1e-4f);

  SolveCubicInUnitInterval(1, 0, 0, -8, roots);  // t = 2 lies outside
  EXPECT_EQ(roots[0], -1);

  // A zero leading coefficient leaves roots that are not numbers; no range test accepts them.
  SolveCubicInUnitInterval(0, 1, -1, 0.2f, roots);
  for (float r : roots) EXPECT_TRUE(std::isnan(r));
}

TEST(PlaneGeometry, SturmSequenceOfAPolynomialOfLowerDegree) {
  // t² - 0.25 written as a quintic: derivative 2t, remainder 0.25.
  const float poly[6] = {0, 0, 0, 1, 0, -0.25f};
  // 21 is 6 + 5 + 4 + 3 + 2 + 1: the polynomials lie one after another, each with one coefficient
  // less, highest power first. So the derivative starts at 6 and the remainder at 11, with leading
  // zeros where the degree is lower.
  float sturm[21];
  BuildSturmSequence(poly, sturm);
  EXPECT_FLOAT_EQ(sturm[6 + 3], 2);       // derivative, degree 1 coefficient
  EXPECT_FLOAT_EQ(sturm[11 + 3], 0.25f);  // the negated remainder, degree 0
  QuinticRootFinder finder;
  finder.max_steps = 17;
  float roots[6];
  ASSERT_EQ(FindQuinticRoots(finder, poly, roots, 0, 1), 1);
  EXPECT_NEAR(roots[0], 0.5f, 1e-4f);
}

// The parameter type admits arrays of exactly eight floats, four x and y pairs. The answer is
// squared: 1.5 away gives 2.25.
float Distance(const float (&points)[8], WBPoint q, WBPoint* nearest) {
  CubicBezierCurve curve;
  InitCubicBezierCurve(curve, points);
  return CubicBezierSquaredDistance(curve, &q, nearest);
}

TEST(PlaneGeometry, CubicDistanceOfATrueCubic) {
  const float bulge[8] = {0, 0, 0, 10, 10, 10, 10, 0};
  WBPoint nearest;
  EXPECT_EQ(Distance(bulge, {0, 0}, &nearest), 0);
  EXPECT_EQ(nearest.x, 0);
  EXPECT_EQ(nearest.y, 0);
  // The top of the bulge is (5, 7.5).
  EXPECT_NEAR(Distance(bulge, {5, 9}, &nearest), 2.25f, 1e-3f);
  EXPECT_NEAR(nearest.x, 5, 1e-3f);

  const float almost_straight[8] = {0, 0, 3, 0.1f, 7, -0.1f, 10, 0};
  // The nearest point is the curve's end (10, 0), which is 4 and 3 away: 16 + 9 = 25. The ends
  // have to be compared as well as the minima inside.
  EXPECT_NEAR(Distance(almost_straight, {14, 3}, &nearest), 25, 1e-3f);
  EXPECT_EQ(nearest.x, 10);
}

// The derivative of the squared distance has degree 5 in t for a true cubic, 3 for the parabola, 1
// for the line, and is zero throughout for the single point, so the root search must cope with
// vanishing leading terms.
TEST(PlaneGeometry, CubicDistanceOfCurvesOfLowerDegree) {
  // Evenly spaced points on a line: B(t) is linear.
  const float line[8] = {0, 0, 1, 0, 2, 0, 3, 0};
  WBPoint nearest;
  EXPECT_NEAR(Distance(line, {1.5f, 2}, &nearest), 4, 1e-4f);
  EXPECT_NEAR(nearest.x, 1.5f, 1e-4f);
  // A parabola written as a cubic (a = 0), apex (1.5, 1.5).
  const float parabola[8] = {0, 0, 1, 2, 2, 2, 3, 0};
  EXPECT_NEAR(Distance(parabola, {1.5f, 3}, &nearest), 2.25f, 1e-3f);
  EXPECT_NEAR(nearest.y, 1.5f, 1e-3f);
  // All four points the same: the distance to that point.
  const float point[8] = {2, 2, 2, 2, 2, 2, 2, 2};
  EXPECT_NEAR(Distance(point, {5, 6}, &nearest), 25, 1e-4f);
}

// Without a finder nothing is written to nearest, as the 42 shows, so a caller must look at the
// answer before using it.
TEST(PlaneGeometry, CubicNearestPointWithoutFinderAnswersTheLargestFloat) {
  CubicBezierCurve curve;
  const float bulge[8] = {0, 0, 0, 10, 10, 10, 10, 0};
  InitCubicBezierCurve(curve, bulge);
  WBPoint nearest = {42, 42};
  EXPECT_EQ(CubicBezierNearestPoint(curve, {1, 1}, nullptr, &nearest),
            std::numeric_limits<float>::max());
  EXPECT_EQ(nearest.x, 42);
}

// The segment from (5, 2) to (5, 20) passes the curve once, at its top (5, 7.5). A count of 0
// leaves nothing to test.
TEST(PlaneGeometry, CubicSegmentCrossings) {
  CubicBezierCurve curve;
  const float bulge[8] = {0, 0, 0, 10, 10, 10, 10, 0};
  InitCubicBezierCurve(curve, bulge);
  const WBPoint inside = {5, 2}, outside = {5, 20}, far = {30, 30}, far2 = {40, 30};
  EXPECT_EQ(CubicBezierSegmentCrossings(curve, &inside, 1, &outside, 1), 1u);
  EXPECT_EQ(CubicBezierSegmentCrossings(curve, &far, 1, &far2, 1), 0u);
  EXPECT_EQ(CubicBezierSegmentCrossings(curve, &inside, 0, &outside, 1), 0u);
}

// The cubic tops out at y 7.5, so a segment ending at y 7 misses it until width 2 moves that end
// to 8. The quadratic tops out at y 5, below the segment from 6 to 7.
TEST(PlaneGeometry, CurveIntersectionOfGenuineCurves) {
  const WBPoint p0 = {0, 0}, p1 = {0, 10}, p2 = {10, 10}, p3 = {10, 0};
  EXPECT_TRUE(CubicBezierCurveIntersectsLine(p0, p1, p2, p3, {5, 5}, {5, 9}, 0));
  EXPECT_FALSE(CubicBezierCurveIntersectsLine(p0, p1, p2, p3, {5, 5}, {5, 7}, 0));
  EXPECT_TRUE(
      CubicBezierCurveIntersectsLine(p0, p1, p2, p3, {5, 5}, {5, 7}, 2));  // slanted, to y 8
  EXPECT_TRUE(QuadBezierCurveIntersectsLine({0, 0}, {5, 10}, {10, 0}, {5, 3}, {5, 7}, 0));
  EXPECT_FALSE(QuadBezierCurveIntersectsLine({0, 0}, {5, 10}, {10, 0}, {5, 6}, {5, 7}, 0));
}

// On the level cubic x = 30t, so x 15 gives t 0.5 and a hit, while x 35 would need a t of about
// 1.17, past the end of the piece.
TEST(PlaneGeometry, CurveIntersectionOfPiecesOfLowerDegree) {
  // Evenly spaced collinear points: the cubic and quadratic terms vanish.
  EXPECT_TRUE(
      CubicBezierCurveIntersectsLine({0, 0}, {10, 0}, {20, 0}, {30, 0}, {15, -1}, {15, 1}, 0));
  EXPECT_TRUE(
      CubicBezierCurveIntersectsLine({0, 0}, {10, 10}, {20, 20}, {30, 30}, {0, 30}, {30, 0}, 0));
  EXPECT_FALSE(
      CubicBezierCurveIntersectsLine({0, 0}, {10, 0}, {20, 0}, {30, 0}, {35, -1}, {35, 1}, 0));
  EXPECT_TRUE(QuadBezierCurveIntersectsLine({0, 0}, {5, 0}, {10, 0}, {7, -1}, {7, 1}, 0));
  // A parabola written as a cubic (a = 0).
  EXPECT_TRUE(
      CubicBezierCurveIntersectsLine({0, 0}, {1, 2}, {2, 2}, {3, 0}, {1.5f, 1}, {1.5f, 2}, 0));
}

TEST(PlaneGeometry, CurveIntersectionThroughAnInflection) {
  // y(t) = (t - 0.5)³ along x = 3t: a triple root where the curve crosses y = 0 at (1.5, 0).
  const WBPoint p0 = {0, -0.125f}, p1 = {1, 0.125f}, p2 = {2, -0.125f}, p3 = {3, 0.125f};
  EXPECT_TRUE(CubicBezierCurveIntersectsLine(p0, p1, p2, p3, {-1, 0}, {4, 0}, 0));
  // The root t = 0.5 is on the curve, but the crossing at x 1.5 lies past the segment's end at x
  // 1, so a root has to be checked against the segment too.
  EXPECT_FALSE(CubicBezierCurveIntersectsLine(p0, p1, p2, p3, {-1, 0}, {1, 0}, 0));
}

// Without length the segment has no direction and so no line to intersect; the answer is false
// even for a point on the curve.
TEST(PlaneGeometry, CurveIntersectionOfATestSegmentWithoutLength) {
  const WBPoint p0 = {0, 0}, p1 = {0, 10}, p2 = {10, 10}, p3 = {10, 0};
  const WBPoint on_curve = {5, 7.5f};
  EXPECT_FALSE(CubicBezierCurveIntersectsLine(p0, p1, p2, p3, on_curve, on_curve, 0));
  EXPECT_FALSE(QuadBezierCurveIntersectsLine({0, 0}, {5, 10}, {10, 0}, {5, 5}, {5, 5}, 0));
  // Width 2 turns it into the diagonal from (6, 8.5) to (4, 6.5) through the point.
  EXPECT_TRUE(CubicBezierCurveIntersectsLine(p0, p1, p2, p3, on_curve, on_curve, 2));
  // A piece lying on the test segment's line has no root either.
  EXPECT_FALSE(
      CubicBezierCurveIntersectsLine({0, 0}, {10, 0}, {20, 0}, {30, 0}, {5, 0}, {25, 0}, 0));
}

}  // namespace
}  // namespace wbsdk::data

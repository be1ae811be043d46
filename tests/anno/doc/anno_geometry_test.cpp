// Tests of the classic annotation geometry: lengths, areas, rotation, segment intersection, the
// point hit tests and the RGB to YUV conversion. Every expected value is worked out by hand from
// the routine's definition; the comments show the arithmetic where it is not obvious.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "anno/doc/anno_geometry.h"
#include "anno/doc/anno_hit_test.h"
#include "anno/doc/anno_yuv.h"

namespace {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Points = std::vector<tagAnnoPoint>;

// 10 x 10 square, counter-clockwise with y up (clockwise on a y-down screen).
const Points kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The square with a 2-wide, 6-deep notch cut down from the middle of its top side.
const Points kNotched{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}};
// The whole 32-bit plane as a square.
const Points kWidestSquare{{kMin32, kMin32}, {kMax32, kMin32}, {kMax32, kMax32}, {kMin32, kMax32}};

// ---- PolylineLength ----------------------------------------------------------------------------

struct LengthCase {
  const char* name;
  Points points;
  float length;
};

TEST(GeometryPolylineLength, SumsSegmentLengths) {
  const LengthCase cases[] = {
      {"Empty", {}, 0},
      {"OnePoint", {{3, 4}}, 0},
      {"RepeatedPoint", {{1, 1}, {1, 1}}, 0},
      {"ThreeFourFive", {{0, 0}, {3, 4}}, 5},
      {"TwoSegments", {{0, 0}, {3, 4}, {3, 10}}, 11},
      {"ThereAndBack", {{0, 0}, {-3, -4}, {0, 0}}, 10},
      // 60000^2 + 80000^2 = 10^10 overflows 32 bits.
      {"SquaresBeyond32Bits", {{0, 0}, {60000, 80000}}, 100000},
      // The difference itself, 2^32 - 1, overflows 32 bits.
      {"WholeRange", {{kMin32, 0}, {kMax32, 0}}, 4294967295.0f},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(PolylineLength(c.points), c.length);
  }
}

// ---- PolygonArea -------------------------------------------------------------------------------

struct AreaCase {
  const char* name;
  Points points;
  float area;
};

TEST(GeometryPolygonArea, SignedShoelaceArea) {
  const AreaCase cases[] = {
      {"Empty", {}, 0},
      {"TwoPoints", {{0, 0}, {10, 10}}, 0},
      {"Collinear", {{0, 0}, {5, 5}, {10, 10}}, 0},
      {"SquareCounterClockwise", kSquare, 100},
      {"SquareClockwise", {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, -100},
      {"SquareAwayFromOrigin", {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, 100},
      {"RightTriangle", {{0, 0}, {4, 0}, {0, 3}}, 6},
      {"Concave", kNotched, 100 - 2 * 6},
      // Side 2^32 - 1: area 2^64 - 2^33 + 1.
      {"WholeRange", kWidestSquare, 18446744065119617025.0f},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(PolygonArea(c.points), c.area);
  }
}

// ---- RotatePoints ------------------------------------------------------------------------------

constexpr float kRotationTolerance = 1e-5f;
constexpr float kPi = std::numbers::pi_v<float>;

struct RotationCase {
  const char* name;
  tagAnnoPointF point;
  tagAnnoPointF centre;
  float angle;
  tagAnnoPointF rotated;
};

TEST(GeometryRotatePoints, TurnsAboutTheCentre) {
  const RotationCase cases[] = {
      {"ZeroAngle", {3, 2}, {1, 1}, 0, {3, 2}},
      {"QuarterTurn", {1, 0}, {0, 0}, kPi / 2, {0, 1}},
      {"NegativeQuarterTurn", {2, 0}, {0, 0}, -kPi / 2, {0, -2}},
      {"EighthTurn", {1, 0}, {0, 0}, kPi / 4, {std::sqrt(0.5f), std::sqrt(0.5f)}},
      // (dx, dy) = (2, 1) turned by pi is (-2, -1).
      {"HalfTurnAboutOffsetCentre", {3, 2}, {1, 1}, kPi, {-1, 0}},
      {"CentreStays", {5, 5}, {5, 5}, 1.234f, {5, 5}},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tagAnnoPointF> out;
    RotatePoints(std::vector<tagAnnoPointF>{c.point}, c.centre, out, c.angle);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].x, c.rotated.x, kRotationTolerance);
    EXPECT_NEAR(out[0].y, c.rotated.y, kRotationTolerance);
  }
}

TEST(GeometryRotatePoints, ReplacesWhateverTheOutputHeld) {
  std::vector<tagAnnoPointF> out{{9, 9}, {9, 9}, {9, 9}};
  RotatePoints(std::vector<tagAnnoPointF>{{1, 0}, {0, 1}}, {0, 0}, out, kPi);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0].x, -1, kRotationTolerance);
  EXPECT_NEAR(out[1].y, -1, kRotationTolerance);

  RotatePoints({}, {0, 0}, out, kPi);
  EXPECT_TRUE(out.empty());
}

TEST(GeometryRotatePoints, RotatesAListInPlace) {
  // Clearing the output before reading the input would lose the points here.
  std::vector<tagAnnoPointF> points{{1, 0}, {2, 0}, {0, 3}};
  RotatePoints(points, {0, 0}, points, kPi / 2);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[0].x, 0, kRotationTolerance);
  EXPECT_NEAR(points[0].y, 1, kRotationTolerance);
  EXPECT_NEAR(points[1].y, 2, kRotationTolerance);
  EXPECT_NEAR(points[2].x, -3, kRotationTolerance);
  EXPECT_NEAR(points[2].y, 0, kRotationTolerance);
}

// ---- IntersectSegments -------------------------------------------------------------------------

constexpr float kUntouched = -777.0f;

struct IntersectionCase {
  const char* name;
  tagAnnoPointF p1, p2, p3, p4;
  bool intersects;
  float t1, t2;  // kUntouched: the output must not be written
};

TEST(GeometryIntersectSegments, ParametersAlongBothSegments) {
  const IntersectionCase cases[] = {
      // d = 10 * -10 - 10 * 10 = -200; both numerators -100.
      {"Crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, 0.5f, 0.5f},
      // The second segment starts where the first ends: t1 = 100 / 100, t2 = 0.
      {"SharedEndPoint", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true, 1, 0},
      // The lines meet beyond the first segment; the range check is the caller's.
      {"MeetBeyondFirstSegment", {0, 0}, {2, 0}, {5, -1}, {5, 1}, true, 2.5f, 0.5f},
      // Parallel: both numerators are -50, neither is 0.
      {"Parallel", {0, 0}, {10, 0}, {0, 5}, {10, 5}, false, -50, -50},
      {"CollinearOverlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, true, 0, 0},
      {"SameSegment", {1, 2}, {5, 7}, {1, 2}, {5, 7}, true, 0, 0},
      {"FirstDegenerate", {3, 3}, {3, 3}, {0, 0}, {5, 5}, false, kUntouched, kUntouched},
      {"SecondDegenerate", {0, 0}, {5, 5}, {3, 3}, {3, 3}, false, kUntouched, kUntouched},
      {"NaNCoordinate", {0, 0}, {10, 10}, {0, kNaN}, {10, 0}, false, kUntouched, kUntouched},
      {"InfiniteCoordinate", {0, 0}, {kInf, 10}, {0, 10}, {10, 0}, false, kUntouched, kUntouched},
      // Differences of 6e38 overflow f32; the parameters are still exactly one half.
      {"HugeCoordinates", {-3e38f, 0}, {3e38f, 0}, {0, -3e38f}, {0, 3e38f}, true, 0.5f, 0.5f},
      // t1 = 2e30 / 2e-30 = 1e60 is beyond the float range and saturates; t2 = 1e-30 / 2e-30.
      {"ParameterBeyondFloatRange", {0, 0}, {1e-30f, 0}, {1e30f, -1}, {1e30f, 1}, true, kInf, 0.5f},
  };
  for (const IntersectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    float t1 = kUntouched;
    float t2 = kUntouched;
    EXPECT_EQ(IntersectSegments(&t1, &t2, c.p1, c.p2, c.p3, c.p4), c.intersects);
    EXPECT_FLOAT_EQ(t1, c.t1);
    EXPECT_FLOAT_EQ(t2, c.t2);
  }
}

TEST(GeometryIntersectSegments, AcceptsNullOutputs) {
  EXPECT_TRUE(IntersectSegments(nullptr, nullptr, {0, 0}, {10, 10}, {0, 10}, {10, 0}));
  float t2 = kUntouched;
  EXPECT_TRUE(IntersectSegments(nullptr, &t2, {0, 0}, {10, 0}, {10, 0}, {10, 10}));
  EXPECT_FLOAT_EQ(t2, 0);
}

// ---- SegmentsIntersect -------------------------------------------------------------------------

struct CrossingCase {
  const char* name;
  int64_t x1, y1, x2, y2, x3, y3, x4, y4;
  bool intersects;
};

TEST(GeometrySegmentsIntersect, TouchingCountsCollinearDoesNot) {
  const CrossingCase cases[] = {
      {"Crossing", 0, 0, 10, 10, 0, 10, 10, 0, true},
      {"SharedEndPoint", 0, 0, 10, 0, 10, 0, 10, 10, true},
      {"EndOnInterior", 0, 0, 10, 0, 5, 0, 5, 5, true},
      {"CollinearOverlapping", 0, 0, 10, 0, 5, 0, 15, 0, false},
      {"CollinearEndToEnd", 0, 0, 10, 0, 10, 0, 20, 0, false},
      {"Parallel", 0, 0, 10, 0, 0, 5, 10, 5, false},
      // Boxes overlap, but the second segment stops at (4, 6), short of the diagonal at (5, 5).
      {"ShortOfTheOther", 0, 0, 10, 10, 0, 10, 4, 6, false},
      {"DisjointBoxes", 0, 0, 10, 0, 20, -5, 20, 5, false},
      // Read as 16-bit values, 70000 and 40000 would put the boxes apart.
      {"Beyond16Bits", 0, 0, 70000, 0, 40000, -5, 40000, 5, true},
      // Products of the differences reach 2^64.
      {"WholeRangeDiagonals", kMin32, kMin32, kMax32, kMax32, kMin32, kMax32, kMax32, kMin32, true},
      // The short segment lies above the long diagonal y = x; one product exceeds 2^63.
      {"WholeRangeNearMiss", kMin32, kMin32, kMax32, kMax32, 0, 10, 10, 15, false},
      {"CoordinateBeyond32Bits", 0, 0, int64_t{1} << 40, 0, 1000, -5, 1000, 5, false},
  };
  for (const CrossingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentsIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.intersects);
    // The answer does not depend on which segment comes first.
    EXPECT_EQ(SegmentsIntersect(c.x3, c.y3, c.x4, c.y4, c.x1, c.y1, c.x2, c.y2), c.intersects);
  }
}

// ---- HitTestSegment ----------------------------------------------------------------------------

struct SegmentCase {
  const char* name;
  tagAnnoPoint a, b, point;
  int64_t tolerance;
  int32_t expected;
};

TEST(HitTestSegment, NearWithinTolerance) {
  const SegmentCase cases[] = {
      {"UprightOnLine", {5, 0}, {5, 10}, {5, 5}, 0, kHitOnOutline},
      {"UprightAtTolerance", {5, 0}, {5, 10}, {7, 5}, 2, kHitOnOutline},
      {"UprightOneUnitFurther", {5, 0}, {5, 10}, {8, 5}, 2, kHitOutside},
      {"UprightPastEndByTolerance", {5, 0}, {5, 10}, {5, 12}, 2, kHitOnOutline},
      {"UprightPastEndFurther", {5, 0}, {5, 10}, {5, 13}, 2, kHitOutside},
      {"LevelAtTolerance", {0, 5}, {10, 5}, {5, 7}, 2, kHitOnOutline},
      {"LevelOneUnitFurther", {0, 5}, {10, 5}, {5, 8}, 2, kHitOutside},
      {"SinglePointNear", {3, 3}, {3, 3}, {4, 4}, 1, kHitOnOutline},
      {"SinglePointFar", {3, 3}, {3, 3}, {5, 3}, 1, kHitOutside},
      // Diagonal y = x: the point (5, 7) is 2 away horizontally and vertically. The allowance is
      // the tolerance times 1.41, truncated: 1, 2 (not above 2), then 4.
      {"DiagonalOnLine", {0, 0}, {10, 10}, {5, 5}, 1, kHitOnOutline},
      {"DiagonalOffByTwoTolerance1", {0, 0}, {10, 10}, {5, 7}, 1, kHitOutside},
      {"DiagonalOffByTwoTolerance2", {0, 0}, {10, 10}, {5, 7}, 2, kHitOutside},
      {"DiagonalOffByTwoTolerance3", {0, 0}, {10, 10}, {5, 7}, 3, kHitOnOutline},
      // Falling diagonal y = 10 - x: (5, 8) is 3 away along each axis.
      {"FallingFar", {0, 10}, {10, 0}, {5, 8}, 1, kHitOutside},
      {"FallingNear", {0, 10}, {10, 0}, {5, 8}, 3, kHitOnOutline},
      // Steep y = 10x: (3, 10) is 2 away horizontally, 20 vertically.
      {"SteepFar", {0, 0}, {2, 20}, {3, 10}, 2, kHitOutside},
      {"SteepNear", {0, 0}, {2, 20}, {3, 10}, 3, kHitOnOutline},
      // Shallow y = x / 10: (10, 3) is 2 away vertically, 20 horizontally.
      {"ShallowFar", {0, 0}, {20, 2}, {10, 3}, 1, kHitOutside},
      {"ShallowNear", {0, 0}, {20, 2}, {10, 3}, 3, kHitOnOutline},
      // On the line's extension: only the box grown by the tolerance decides.
      {"ExtensionOutsideBox", {0, 0}, {10, 10}, {12, 12}, 1, kHitOutside},
      {"ExtensionInsideBox", {0, 0}, {10, 10}, {12, 12}, 2, kHitOnOutline},
      // A negative tolerance counts as 0; taken as it is it would shrink the box yet give an
      // allowance of 141 along the line, a hit 100 units off the segment.
      {"NegativeTolerance", {0, 0}, {1000, 1000}, {500, 600}, -100, kHitOutside},
      {"HugeTolerance", {0, 0}, {10, 10}, {kMax32, kMin32}, kMax64, kHitOnOutline},
      {"WideDiagonalOnLine", {-2000000000, -2000000000}, {2000000000, 2000000000}, {0, 0}, 1,
       kHitOnOutline},
      {"WideDiagonalOff", {-2000000000, -2000000000}, {2000000000, 2000000000}, {0, 3}, 1,
       kHitOutside},
      {"UprightAtRangeEdgeNear", {kMax32, kMin32}, {kMax32, kMax32}, {kMax32 - 1, 0}, 1,
       kHitOnOutline},
      {"UprightAtRangeEdgeFar", {kMax32, kMin32}, {kMax32, kMax32}, {kMin32, 0}, 1, kHitOutside},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitTestSegment(c.a, c.b, c.point, c.tolerance), c.expected);
    EXPECT_EQ(HitTestSegment(c.b, c.a, c.point, c.tolerance), c.expected);
  }
}

// ---- HitTestPolyline and HitTestPolygonOutline -------------------------------------------------

struct PolylineCase {
  const char* name;
  Points points;
  tagAnnoPoint point;
  int64_t tolerance;
  int32_t polyline;  // HitTestPolyline
  int32_t outline;   // HitTestPolygonOutline
};

TEST(HitTestPolyline, OpenAndClosedOutlines) {
  const Points corner{{0, 0}, {10, 0}, {10, 10}};
  const PolylineCase cases[] = {
      {"Empty", {}, {0, 0}, 5, kHitOutside, kHitOutside},
      // One point is no polyline, but it is an outline of length 0.
      {"OnePointOnIt", {{3, 3}}, {3, 3}, 1, kHitOutside, kHitOnOutline},
      {"OnePointNear", {{3, 3}}, {3, 4}, 1, kHitOutside, kHitOnOutline},
      {"OnePointFar", {{3, 3}}, {3, 5}, 1, kHitOutside, kHitOutside},
      {"FirstSide", corner, {5, 1}, 1, kHitOnOutline, kHitOnOutline},
      {"SecondSide", corner, {10, 5}, 1, kHitOnOutline, kHitOnOutline},
      // (5, 5) lies on the closing side from (10, 10) back to (0, 0).
      {"ClosingSide", corner, {5, 5}, 1, kHitOutside, kHitOnOutline},
      {"NearNoSide", corner, {2, 8}, 1, kHitOutside, kHitOutside},
      {"NegativeTolerance", corner, {10, 5}, -3, kHitOnOutline, kHitOnOutline},
  };
  for (const PolylineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitTestPolyline(c.points, c.point, c.tolerance), c.polyline);
    EXPECT_EQ(HitTestPolygonOutline(c.points, c.point, c.tolerance), c.outline);
  }
}

// ---- PointInPolygon ----------------------------------------------------------------------------

struct InsideCase {
  const char* name;
  Points polygon;
  tagAnnoPoint point;
  int32_t expected;
};

TEST(HitTestPointInPolygon, EvenOddWithHalfOpenSides) {
  // Crosses the row y = 1 at x = 10 * (1 - 1/3) = 6.67.
  const Points flat_triangle{{0, 0}, {10, 0}, {0, 3}};
  // Hypotenuse x + y = -1 across the whole 32-bit plane.
  const Points widest_triangle{{kMin32, kMin32}, {kMax32, kMin32}, {kMin32, kMax32}};
  const InsideCase cases[] = {
      {"Empty", {}, {0, 0}, kNotInPolygon},
      {"OnePoint", {{5, 5}}, {5, 5}, kNotInPolygon},
      {"Centre", kSquare, {5, 5}, kInPolygon},
      {"RightOfSquare", kSquare, {15, 5}, kNotInPolygon},
      {"LeftOfSquare", kSquare, {-1, 5}, kNotInPolygon},
      {"OnLeftSide", kSquare, {0, 5}, kInPolygon},
      {"OnRightSide", kSquare, {10, 5}, kNotInPolygon},
      {"OnLowSide", kSquare, {5, 0}, kInPolygon},
      {"OnHighSide", kSquare, {5, 10}, kNotInPolygon},
      {"LowLeftCorner", kSquare, {0, 0}, kInPolygon},
      {"HighRightCorner", kSquare, {10, 10}, kNotInPolygon},
      {"InNotch", kNotched, {5, 7}, kNotInPolygon},
      {"BelowNotch", kNotched, {5, 2}, kInPolygon},
      {"LeftOfNotch", kNotched, {2, 7}, kInPolygon},
      {"RightOfNotch", kNotched, {8, 7}, kInPolygon},
      // The crossing at 6.67 lies right of 6: a division truncated to 6 would put it on the point.
      {"JustInsideSlantedSide", flat_triangle, {6, 1}, kInPolygon},
      {"JustOutsideSlantedSide", flat_triangle, {7, 1}, kNotInPolygon},
      {"WidestSquareCentre", kWidestSquare, {0, 0}, kInPolygon},
      {"WidestTriangleInside", widest_triangle, {-1, -1}, kInPolygon},
      {"WidestTriangleOutside", widest_triangle, {0, 0}, kNotInPolygon},
      // Near the lowest row the hypotenuse spans almost 2^32 in x and y: products reach 2^64.
      {"WidestTriangleLowRowInside", widest_triangle, {kMax32 - 2, kMin32 + 1}, kInPolygon},
      {"WidestTriangleLowRowOutside", widest_triangle, {kMax32, kMin32 + 1}, kNotInPolygon},
  };
  for (const InsideCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointInPolygon(c.polygon, c.point), c.expected);
  }
}

// ---- HitTestEllipse ----------------------------------------------------------------------------

struct BandCase {
  const char* name;
  tagAnnoPoint c1, c2, point;
  int64_t tolerance;
  int32_t expected;
};

TEST(HitTestEllipse, InsideBandOutside) {
  // The ellipse in (0, 0)-(20, 10): centre (10, 5), radii 10 and 5. With tolerance 2 the inner
  // radii are 8 and 3, the outer ones 12 and 7.
  const tagAnnoPoint lo{0, 0};
  const tagAnnoPoint hi{20, 10};
  const BandCase cases[] = {
      {"Centre", lo, hi, {10, 5}, 2, kHitInside},
      {"InsideInnerRadius", lo, hi, {17, 5}, 2, kHitInside},         // (7/8)^2 < 1
      {"BetweenRadii", lo, hi, {19, 5}, 2, kHitOnOutline},           // (9/8)^2 > 1 >= (9/12)^2
      {"EndOfHorizontalRadius", lo, hi, {20, 5}, 2, kHitOnOutline},  // (10/12)^2 <= 1
      {"JustBeyondRadius", lo, hi, {21, 5}, 2, kHitOnOutline},       // (11/12)^2 <= 1
      {"BeyondOuterRadius", lo, hi, {23, 5}, 2, kHitOutside},        // (13/12)^2 > 1
      {"EndOfVerticalRadius", lo, hi, {10, 0}, 2, kHitOnOutline},    // (5/7)^2 <= 1
      {"FarOutside", lo, hi, {40, 5}, 2, kHitOutside},
      {"BoxCorner", lo, hi, {20, 10}, 2, kHitOutside},  // (10/12)^2 + (5/7)^2 = 1.20
      {"CornersSwappedCentre", hi, lo, {10, 5}, 2, kHitInside},
      {"CornersSwappedRadiusEnd", hi, lo, {20, 5}, 2, kHitOnOutline},
      {"NoToleranceOnOutline", lo, hi, {20, 5}, 0, kHitOnOutline},
      {"NoToleranceInside", lo, hi, {19, 5}, 0, kHitInside},
      {"NoToleranceOutside", lo, hi, {21, 5}, 0, kHitOutside},
      // Negative tolerance counts as 0; taken as it is the outline point would read as inside.
      {"NegativeTolerance", lo, hi, {20, 5}, -5, kHitOnOutline},
      // Radius 1 under tolerance 2: the whole ellipse lies on the band, its centre too.
      {"ThinnerThanTolerance", {0, 0}, {2, 20}, {1, 10}, 2, kHitOnOutline},
      // Zero width: the ellipse is the segment x = 0, 0 <= y <= 10.
      {"ZeroWidthOnSegment", {0, 0}, {0, 10}, {0, 7}, 0, kHitOnOutline},
      {"ZeroWidthBeyondSegment", {0, 0}, {0, 10}, {0, 50}, 0, kHitOutside},
      {"ZeroWidthBeside", {0, 0}, {0, 10}, {1, 7}, 0, kHitOutside},
      {"SinglePointOnIt", {5, 5}, {5, 5}, {5, 5}, 0, kHitOnOutline},
      {"SinglePointBeside", {5, 5}, {5, 5}, {6, 5}, 0, kHitOutside},
      {"SinglePointWithinTolerance", {5, 5}, {5, 5}, {6, 5}, 1, kHitOnOutline},
      {"WidestCentre", {kMin32, kMin32}, {kMax32, kMax32}, {0, 0}, 1, kHitInside},
      {"WidestBoxCorner", {kMin32, kMin32}, {kMax32, kMax32}, {kMax32, kMax32}, 1, kHitOutside},
      // Tolerance 2^32: outer radii about 2^32 each, so the far corner is at 0.25 + 0.25.
      {"HugeTolerance", lo, hi, {kMax32, kMax32}, kMax64, kHitOnOutline},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitTestEllipse(c.c1, c.c2, c.point, c.tolerance), c.expected);
  }
}

// ---- HitTestRectBand ---------------------------------------------------------------------------

TEST(HitTestRectBand, InsideBandOutside) {
  const tagAnnoPoint lo{0, 0};
  const tagAnnoPoint hi{100, 50};
  const BandCase cases[] = {
      {"Centre", lo, hi, {50, 25}, 2, kHitInside},
      {"JustInsideInnerEdge", lo, hi, {3, 25}, 2, kHitInside},
      {"OnInnerEdge", lo, hi, {2, 25}, 2, kHitOnOutline},
      {"OnEdge", lo, hi, {0, 25}, 2, kHitOnOutline},
      {"OnOuterEdge", lo, hi, {-2, 25}, 2, kHitOnOutline},
      {"BeyondOuterEdge", lo, hi, {-3, 25}, 2, kHitOutside},
      {"AboveTop", lo, hi, {50, -3}, 2, kHitOutside},
      {"OuterCorner", lo, hi, {102, 52}, 2, kHitOnOutline},
      {"BeyondRight", lo, hi, {103, 50}, 2, kHitOutside},
      {"BottomBand", lo, hi, {50, 48}, 2, kHitOnOutline},
      {"AboveBottomBand", lo, hi, {50, 47}, 2, kHitInside},
      {"CornersSwappedCentre", hi, lo, {50, 25}, 2, kHitInside},
      {"CornersSwappedOutside", hi, lo, {-3, 25}, 2, kHitOutside},
      {"ThinnerThanBand", {0, 0}, {3, 50}, {1, 25}, 2, kHitOnOutline},
      {"NoToleranceOnEdge", lo, hi, {0, 25}, 0, kHitOnOutline},
      {"NoToleranceInside", lo, hi, {1, 25}, 0, kHitInside},
      // Negative tolerance counts as 0; taken as it is the edge itself would read as outside.
      {"NegativeToleranceOnEdge", lo, hi, {0, 25}, -5, kHitOnOutline},
      {"NegativeToleranceOutside", lo, hi, {-1, 25}, -5, kHitOutside},
      {"WidestOnEdge", {kMin32, kMin32}, {kMax32, kMax32}, {kMax32, 0}, 1, kHitOnOutline},
      {"WidestCentre", {kMin32, kMin32}, {kMax32, kMax32}, {0, 0}, 1, kHitInside},
      {"HugeTolerance", {0, 0}, {10, 10}, {kMin32, kMax32}, kMax64, kHitOnOutline},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitTestRectBand(c.c1, c.c2, c.point, c.tolerance), c.expected);
  }
}

// ---- RgbToYuv ----------------------------------------------------------------------------------

struct YuvCase {
  const char* name;
  uint32_t r, g, b;
  uint8_t y, u, v;
};

TEST(GeometryRgbToYuv, Bt601IntegerApproximation) {
  const YuvCase cases[] = {
      {"White", 255, 255, 255, 235, 128, 128},  // Y: (220 * 255 + 128) >> 8 = 219, + 16
      {"Black", 0, 0, 0, 16, 128, 128},
      {"Grey", 128, 128, 128, 126, 128, 128},  // (220 * 128 + 128) >> 8 = 110
      // U: (-9690 + 128) >> 8 = -38, the shift rounding down (a division would give -37).
      {"Red", 255, 0, 0, 82, 90, 240},
      {"Green", 0, 255, 0, 144, 54, 34},  // U: -18742 >> 8 = -74; V: -23842 >> 8 = -94
      {"Blue", 0, 0, 255, 41, 240, 110},  // V: -4462 >> 8 = -18
      {"ChannelAbove255CountsAs255", 1000, 0, 0, 82, 90, 240},
      {"LargestChannels", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 235, 128, 128},
  };
  for (const YuvCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t y = 0;
    uint8_t u = 0;
    uint8_t v = 0;
    RgbToYuv(c.r, c.g, c.b, &y, &u, &v);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
  }
}

TEST(GeometryRgbToYuv, LumaAloneWithNullChromaOutputs) {
  uint8_t y = 0;
  RgbToYuv(255, 0, 0, &y, nullptr, nullptr);
  EXPECT_EQ(y, 82);
  RgbToYuv(255, 0, 0, nullptr, nullptr, nullptr);
}

}  // namespace

// The bounding quad of two point outlines and the point test of an outline's grown box.
#include "anno/doc/anno_outline_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<tagAnnoPointF>;
using Pairs = std::vector<std::pair<float, float>>;

Pairs PairsOf(const Points& points) {
  Pairs pairs;
  for (const tagAnnoPointF& p : points) pairs.emplace_back(p.x, p.y);
  return pairs;
}

TEST(UnionOutlineBoundsTest, TheQuadAroundBothOutlinesGoesIntoTheFirstFourPoints) {
  // A turned quad and a point beyond it on the left and below.
  Points points = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
  UnionOutlineBounds(points, {{-5, 25}});
  EXPECT_EQ(PairsOf(points), (Pairs{{-5, 0}, {20, 0}, {20, 25}, {-5, 25}}));
}

TEST(UnionOutlineBoundsTest, PointsAfterTheFourthCountAndStay) {
  Points points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {30, -30}};
  UnionOutlineBounds(points, {});
  EXPECT_EQ(PairsOf(points), (Pairs{{0, -30}, {30, -30}, {30, 1}, {0, 1}, {30, -30}}));
}

TEST(UnionOutlineBoundsTest, AShortOutlineGetsFourCorners) {
  struct Case {
    const char* name;
    Points points;
    Points other;
    Pairs expected;
  };
  const Case cases[] = {
      // Fewer than two points in all: every corner is the one point.
      {"one point", {{3, 4}}, {}, {{3, 4}, {3, 4}, {3, 4}, {3, 4}}},
      {"one point in the other", {}, {{3, 4}}, {{3, 4}, {3, 4}, {3, 4}, {3, 4}}},
      {"nothing", {}, {}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {"two points", {{3, 4}}, {{-1, 8}}, {{-1, 4}, {3, 4}, {3, 8}, {-1, 8}}},
  };
  for (const Case& c : cases) {
    Points points = c.points;
    UnionOutlineBounds(points, c.other);
    EXPECT_EQ(PairsOf(points), c.expected) << c.name;
  }
}

TEST(PointInQuadWithToleranceTest, TheGrownBoxHoldsItsLowEdgesButNotItsHighOnes) {
  // A turned square inside (0, 0)-(20, 20); the test is against its box.
  const Points quad = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
  struct Case {
    int32_t x;
    int32_t y;
    float tolerance;
    bool inside;
  };
  const Case cases[] = {
      {1, 1, 0, true},     // a corner of the box outside the turned square
      {0, 0, 0, true},     // the low edges belong to the box
      {20, 10, 0, false},  // the right edge does not
      {10, 20, 0, false},  // nor the bottom one
      {-3, 10, 3, true},   // grown by 3: the new left edge
      {22, 22, 3, true},
      {23, 10, 3, false},
      {-4, 10, 3, false},
      {5, 5, -4, true},    // shrunk by 4: (4, 4)-(16, 16)
      {3, 5, -4, false},
      {10, 10, -11, false},  // shrunk past empty: no point
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointInQuadWithTolerance(quad, c.x, c.y, c.tolerance), c.inside)
        << "(" << c.x << ", " << c.y << ") tolerance " << c.tolerance;
  }
}

TEST(PointInQuadWithToleranceTest, OnlyFourPointsMakeAQuad) {
  const Points three = {{0, 0}, {10, 0}, {10, 10}};
  const Points five = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_FALSE(PointInQuadWithTolerance(three, 5, 5, 1));
  EXPECT_FALSE(PointInQuadWithTolerance(five, 5, 5, 1));
  EXPECT_FALSE(PointInQuadWithTolerance({}, 0, 0, 1));
}

TEST(PointInQuadWithToleranceTest, ValuesThatAreNotNumbersHoldNoPoint) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_FALSE(PointInQuadWithTolerance(square, 5, 5, kNaN));
  const Points broken = {{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}};
  EXPECT_FALSE(PointInQuadWithTolerance(broken, 0, 0, 1));
}

TEST(PointInQuadWithToleranceTest, LargeCoordinatesKeepTheirEdges) {
  // Floats near 2^24 step by 2: the box's edges are exact there, and the point is compared in
  // double, so the edge pixel is not lost.
  const Points far = {{16777216, 0}, {16777220, 0}, {16777220, 4}, {16777216, 4}};
  EXPECT_TRUE(PointInQuadWithTolerance(far, 16777219, 1, 0));
  EXPECT_FALSE(PointInQuadWithTolerance(far, 16777220, 1, 0));
  EXPECT_FALSE(PointInQuadWithTolerance(far, 16777215, 1, 0));
}

}  // namespace

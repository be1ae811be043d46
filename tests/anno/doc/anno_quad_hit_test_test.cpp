// Tests of the four-point frame test: the point count, the grown bounding box and which of its
// edges belong to it, frames given in any order, and tolerances that shrink the box.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "anno/doc/anno_quad_hit_test.h"

namespace {

// A frame of 10 x 20 at (0, 0), corners in drawing order.
const std::vector<tagAnnoPoint> kFrame = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};

TEST(HitTestQuad, NeedsExactlyFourPoints) {
  const std::vector<tagAnnoPoint> three = {{0, 0}, {10, 0}, {10, 20}};
  std::vector<tagAnnoPoint> five = kFrame;
  five.push_back({0, 0});
  EXPECT_FALSE(HitTestQuad(three, {5, 5}, 2));
  EXPECT_FALSE(HitTestQuad(five, {5, 5}, 2));
  EXPECT_FALSE(HitTestQuad({}, {5, 5}, 2));
  EXPECT_TRUE(HitTestQuad(kFrame, {5, 5}, 2));
}

TEST(HitTestQuad, BoxGrownByTheToleranceOwnsItsLowEdges) {
  struct Case {
    const char* name;
    tagAnnoPoint point;
    bool expected;
  };
  // With tolerance 2 the box runs from (-2, -2) to (12, 22).
  const Case cases[] = {
      {"Centre", {5, 10}, true},
      {"InsideTheTolerance", {-1, 21}, true},
      {"LeftEdge", {-2, 10}, true},
      {"TopEdge", {5, -2}, true},
      {"TopLeftCorner", {-2, -2}, true},
      {"RightEdge", {12, 10}, false},
      {"BottomEdge", {5, 22}, false},
      {"JustInsideBottomRight", {11, 21}, true},
      {"LeftOfTheBox", {-3, 10}, false},
      {"AboveTheBox", {5, -3}, false},
      {"FarAway", {1000, 1000}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitTestQuad(kFrame, c.point, 2), c.expected);
  }
}

TEST(HitTestQuad, AnyFourPointsStandForTheirBoundingBox) {
  // A diamond inside the 10 x 20 box, given out of order: its bounding box counts, not its shape.
  const std::vector<tagAnnoPoint> diamond = {{5, 20}, {0, 10}, {10, 10}, {5, 0}};
  EXPECT_TRUE(HitTestQuad(diamond, {1, 1}, 0));
  EXPECT_TRUE(HitTestQuad(diamond, {9, 19}, 0));
  EXPECT_FALSE(HitTestQuad(diamond, {10, 10}, 0));
}

TEST(HitTestQuad, ShrinkingToleranceAndExtremeCoordinates) {
  EXPECT_TRUE(HitTestQuad(kFrame, {5, 10}, -4));
  EXPECT_FALSE(HitTestQuad(kFrame, {2, 10}, -4));
  // Shrunk past empty: no point is inside, not even where the inverted box would be.
  EXPECT_FALSE(HitTestQuad(kFrame, {5, 10}, -6));
  EXPECT_FALSE(HitTestQuad(kFrame, {5, 10}, std::numeric_limits<float>::quiet_NaN()));
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const std::vector<tagAnnoPoint> huge = {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}};
  EXPECT_TRUE(HitTestQuad(huge, {kMax, kMax}, 1));  // the grown box reaches past int32_t
}

}  // namespace

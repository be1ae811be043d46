// Tests of the dirty rectangle: its empty value, unions, the whole target, and rectangles just
// drawn (truncated, ordered, widened by the rounded line width, mapped, clamped to the target),
// with the values that cannot become pixels.
#include "render/anno_dirty_rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "port/test/port_test.h"

namespace {

// Width and height differ, so swapping the axes, or the right and bottom limits, would change the
// expected numbers.
constexpr int32_t kWidth = 100;
constexpr int32_t kHeight = 50;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr tagAnnoTransform kIdentity{1, 0, 0, 1, 0, 0};

::testing::AssertionResult SameRect(const tagAnnoRect& actual, const tagAnnoRect& expected) {
  if (actual.left == expected.left && actual.top == expected.top &&
      actual.right == expected.right && actual.bottom == expected.bottom) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << actual.left << ", " << actual.top << ", " << actual.right << ", "
         << actual.bottom << "), expected (" << expected.left << ", " << expected.top << ", "
         << expected.right << ", " << expected.bottom << ")";
}

class DirtyRectTest : public port::test::PortTest {};

// The empty value is inverted: left and top hold the largest int32, right and bottom the smallest.
// A union by minimum and maximum therefore takes over the first rectangle unchanged, with no
// special case.
TEST_F(DirtyRectTest, Fresh_HoldsTheEmptyValue) {
  CAnnoDirtyRect dirty;
  EXPECT_TRUE(dirty.IsEmpty());
  EXPECT_TRUE(SameRect(dirty.Rect(), {0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000),
                                      static_cast<int32_t>(0x80000000)}));
}

TEST_F(DirtyRectTest, Unite_GrowsToCoverEveryRectangleAndResetEmptiesIt) {
  CAnnoDirtyRect dirty;
  dirty.Unite({10, 20, 30, 40});
  EXPECT_TRUE(SameRect(dirty.Rect(), {10, 20, 30, 40}));
  dirty.Unite({5, 25, 15, 60});
  // Each edge is settled by itself: left min(10, 5) = 5, top min(20, 25) = 20, right max(30, 15) =
  // 30, bottom max(40, 60) = 60.
  EXPECT_TRUE(SameRect(dirty.Rect(), {5, 20, 30, 60}));
  EXPECT_FALSE(dirty.IsEmpty());
  dirty.Reset();
  EXPECT_TRUE(dirty.IsEmpty());
}

TEST_F(DirtyRectTest, UniteTarget_CoversTheWholeTarget) {
  CAnnoDirtyRect dirty;
  dirty.Unite({10, 10, 20, 20});
  dirty.UniteTarget(kWidth, kHeight);
  EXPECT_TRUE(SameRect(dirty.Rect(), {0, 0, kWidth, kHeight}));
  CAnnoDirtyRect odd;
  odd.UniteTarget(-5, 10);  // taken with min and max of 0 and the size, as it comes
  EXPECT_TRUE(SameRect(odd.Rect(), {-5, 0, 0, 10}));
}

// One UniteDrawn call on a fresh dirty rectangle; expected is the integer result after clamping to
// the 100 x 50 target.
struct DrawnCase {
  const char* name;
  tagAnnoRectF drawn;
  float width;
  tagAnnoTransform transform;
  tagAnnoRect expected;
};

// The order of the steps shows in the numbers. "Widened, then scaled" takes (5, 5, 10, 10) to (4,
// 4, 11, 11) and then to (8, 8, 22, 22); scaling first would give 9 and 21. Line widths ending in
// .5 round away from zero: 1.5 to 2, 2.5 to 3, -0.5 to -1. The quarter turn maps x to 50 - y and y
// to x, so 10..20 becomes 30..40 across.
const DrawnCase kDrawnCases[] = {
    {"width 1.5 widens by 2", {10, 10, 20, 20}, 1.5f, kIdentity, {8, 8, 22, 22}},
    {"width 0.4 widens by 0", {10, 10, 20, 20}, 0.4f, kIdentity, {10, 10, 20, 20}},
    {"width 2.5 widens by 3", {10, 10, 20, 20}, 2.5f, kIdentity, {7, 7, 23, 23}},
    {"width -0.5 narrows by 1", {10, 10, 20, 20}, -0.5f, kIdentity, {11, 11, 19, 19}},
    {"right-to-left and bottom-up are ordered", {20, 20, 10, 10}, 0, kIdentity, {10, 10, 20, 20}},
    {"only x reversed", {20, 10, 10, 20}, 1, kIdentity, {9, 9, 21, 21}},
    {"corners truncated toward zero", {10.9f, 10.9f, 19.9f, 19.9f}, 0, kIdentity, {10, 10, 19, 19}},
    {"negative corner truncated, then clamped", {-3.7f, 5, 4, 8}, 0, kIdentity, {0, 5, 4, 8}},
    {"partly left and above", {-10, -10, 20, 20}, 0, kIdentity, {0, 0, 20, 20}},
    {"partly right and below", {90, 40, 120, 70}, 0, kIdentity, {90, 40, 100, 50}},
    {"wholly right: zero width at the right edge",
     {150, 10, 200, 20},
     0,
     kIdentity,
     {100, 10, 100, 20}},
    {"wholly below: zero height at the far edge", {10, 60, 20, 70}, 0, kIdentity, {10, 50, 20, 50}},
    {"beyond the integers: held, then clamped",
     {-1e20f, -1e20f, 1e20f, 1e20f},
     0,
     kIdentity,
     {0, 0, 100, 50}},
    {"widened near the integer limit",
     {2.1e9f, 2.1e9f, 2.1e9f, 2.1e9f},
     1e9f,
     kIdentity,
     {100, 50, 100, 50}},
    {"scaled by 2", {5, 5, 10, 10}, 0, {2, 0, 0, 2, 0, 0}, {10, 10, 20, 20}},
    {"widened, then scaled", {5, 5, 10, 10}, 1, {2, 0, 0, 2, 0, 0}, {8, 8, 22, 22}},
    {"moved", {0, 0, 10, 10}, 0, {1, 0, 0, 1, 30, 5}, {30, 5, 40, 15}},
    {"flipped into y-up device space", {10, 10, 20, 20}, 0, {1, 0, 0, -1, 0, 50}, {10, 30, 20, 40}},
    {"turned by 90 degrees", {10, 10, 20, 20}, 0, {0, 1, -1, 0, 50, 0}, {30, 10, 40, 20}},
};

TEST_F(DirtyRectTest, UniteDrawn_OrdersWidensMapsAndClamps) {
  for (const DrawnCase& c : kDrawnCases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, because a union with an earlier case would hide a rectangle that
    // came out too small.
    CAnnoDirtyRect dirty;
    // The answer is true even where clamping leaves no area, as for the rectangles wholly outside
    // the target: false is for values that are not finite.
    EXPECT_TRUE(dirty.UniteDrawn(c.drawn, c.width, CAnnoTransform(c.transform), kWidth, kHeight));
    EXPECT_TRUE(SameRect(dirty.Rect(), c.expected));
  }
}

TEST_F(DirtyRectTest, UniteDrawn_AddsToWhatIsAlreadyDirty) {
  CAnnoDirtyRect dirty;
  const CAnnoTransform identity;
  dirty.UniteDrawn({10, 10, 20, 20}, 0, identity, kWidth, kHeight);
  dirty.UniteDrawn({40, 30, 50, 35}, 2, identity, kWidth, kHeight);
  // Line width 2 widens the second rectangle to (38, 28, 52, 37) before the union, hence right 52
  // and bottom 37.
  EXPECT_TRUE(SameRect(dirty.Rect(), {10, 10, 52, 37}));
  // A rectangle off the target still leaves the dirty rectangle inside it.
  dirty.UniteDrawn({500, 500, 600, 600}, 0, identity, kWidth, kHeight);
  // The distant rectangle is clamped to the point (100, 50). It has no area, yet the union still
  // pulls right and bottom out to the target's far corner.
  EXPECT_TRUE(SameRect(dirty.Rect(), {10, 10, 100, 50}));
}

TEST_F(DirtyRectTest, UniteDrawn_RefusesValuesThatAreNotFinite) {
  const CAnnoTransform identity;
  const tagAnnoRectF refused[] = {
      {kNaN, 0, 10, 10}, {0, kInfinity, 10, 10}, {0, 0, -kInfinity, 10}, {0, 0, 10, kNaN}};
  for (const tagAnnoRectF& drawn : refused) {
    CAnnoDirtyRect dirty;
    EXPECT_FALSE(dirty.UniteDrawn(drawn, 1, identity, kWidth, kHeight));
    // A refused call must leave the empty value untouched; a half-applied union would mark pixels
    // that were not drawn.
    EXPECT_TRUE(dirty.IsEmpty());
  }
  CAnnoDirtyRect dirty;
  EXPECT_FALSE(dirty.UniteDrawn({0, 0, 10, 10}, kNaN, identity, kWidth, kHeight));
  EXPECT_FALSE(dirty.UniteDrawn({0, 0, 10, 10}, kInfinity, identity, kWidth, kHeight));
  EXPECT_TRUE(dirty.IsEmpty());
  // The refusal also leaves a message in the log, which is how a caller that ignores the answer
  // can be traced.
  EXPECT_TRUE(logs().contains("not finite"));
}

TEST_F(DirtyRectTest, UniteDrawn_WhenTheMappedRectangleLeavesTheIntegersTheWholeTargetIsDirty) {
  CAnnoDirtyRect dirty;
  EXPECT_TRUE(dirty.UniteDrawn({1, 1, 2, 2}, 0, CAnnoTransform({1e30f, 0, 0, 1e30f, 0, 0}), kWidth,
                               kHeight));
  // The mapped edges, 1e30 and 2e30, are finite floats but no int32. Clamping them would give the
  // empty corner (100, 50, 100, 50), as for a rectangle off the target; here the whole target is
  // marked instead.
  EXPECT_TRUE(SameRect(dirty.Rect(), {0, 0, kWidth, kHeight}));
}

}  // namespace

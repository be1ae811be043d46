// Freehand strokes: points and appends, the page-space cache, bounds and hit tests.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/wbsdk/data/wb_obj_test_support.h"
#include "wbsdk/src/data/wb_obj_scribble.h"

namespace wbsdk::data::test {
namespace {

using WBObjScribbleTest = WBObjTest;

std::vector<WBObjPoint> Cached(CWBObjScribble& s) {
  std::vector<WBObjPoint> points;
  EXPECT_EQ(s.GetCachedPoints(points), 0u);
  return points;
}

// Asking for the corners also recomputes stale bounds. Some tests call this for that effect alone
// and drop the result.
WBOrientedBounds Corners(CWBObj& obj) {
  WBOrientedBounds corners{};
  EXPECT_EQ(obj.GetTransformedOrientedBounds(corners), 0u);
  return corners;
}

TEST_F(WBObjScribbleTest, PointsAreCachedOnThePageWithTheirBox) {
  auto s = Make<CWBObjScribble>(21);
  // An empty list on a stroke without points succeeds but creates no attribute, so the key stays
  // absent rather than holding an empty vector.
  EXPECT_EQ(s->SetPoints({}), 0u);
  EXPECT_EQ(s->Attributes().count(WBScribbleAttr::kPoints), 0u);

  ASSERT_EQ(s->SetPoints(Pts({{0, 0}, {10, 0}, {10, 10}})), 0u);
  // The corners run from the smallest x and y along x first, then down and back: (0, 0), (10, 0),
  // (10, 10), (0, 10).
  EXPECT_EQ(Corners(*s), (WBOrientedBounds{WBObjPoint{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_EQ(Cached(*s), Pts({{0, 0}, {10, 0}, {10, 10}}));

  // Cached points are in page space, so a new transform must rebuild them as well as the bounds.
  // With scale 2 and offset 5 the point (10, 10) becomes 2 * 10 + 5 = 25 on both axes.
  EXPECT_EQ(s->SetTransform({2, 0, 0, 2, 5, 5}), 0u);
  EXPECT_EQ(Cached(*s), Pts({{5, 5}, {25, 5}, {25, 25}}));
  EXPECT_EQ(Corners(*s), (WBOrientedBounds{WBObjPoint{5, 5}, {25, 5}, {25, 25}, {5, 25}}));
}

TEST_F(WBObjScribbleTest, AMalformedPointListEmptiesTheCacheAndTheBounds) {
  auto s = Make<CWBObjScribble>(21);
  ASSERT_EQ(s->SetPoints(Pts({{0, 0}, {10, 10}})), 0u);
  // Computes real bounds first, so that the zero corners expected later show a reset and not an
  // initial value.
  Corners(*s);
  // Five floats do not pair up into points. GetPoints answers 1 and leaves the output as it was,
  // whereas a missing attribute answers 6 and empties it.
  s->StoreAttribute(WBScribbleAttr::kPoints,
                    std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 2, 3, 4, 5}));
  std::vector<WBObjPoint> kept = Pts({{9, 9}});
  EXPECT_EQ(s->GetPoints(kept), 1u);
  EXPECT_EQ(kept, Pts({{9, 9}}));
  // The list was stored directly, so the change notice is given by hand. 35 is the key of the
  // points, and the notice makes the stroke drop its cached points.
  s->OnAttributesChanged({35});
  EXPECT_TRUE(Cached(*s).empty());
  // An empty cache is not a failure of the bounds: the call answers 0 with all corners at the
  // origin.
  EXPECT_EQ(Corners(*s), WBOrientedBounds{});
  auto bare = Make<CWBObjScribble>(22);
  EXPECT_EQ(bare->GetPoints(kept), 6u);
  EXPECT_TRUE(kept.empty());
}

// Points come from peers: one that is not a number must not reach the bounds that the page's
// index files and every hit test reads.
TEST_F(WBObjScribbleTest, APointThatIsNotANumberFailsTheBoundsAndTheyStayStale) {
  auto s = Make<CWBObjScribble>(21);
  ASSERT_EQ(s->SetPoints(Pts({{0, 0}, {10, 10}})), 0u);
  Corners(*s);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  s->StoreAttribute(WBScribbleAttr::kPoints,
                    std::make_shared<WBFloatVectorAttr>(std::vector<float>{nan, 0, 10, 10}));
  s->OnAttributesChanged({35});
  // The bounds were computed above. Marking them stale forces the next read to go through the bad
  // point instead of returning the earlier box.
  s->SetTransformedBoundsDirty(true);
  WBObjRect bounds{};
  EXPECT_EQ(s->GetTransformedBounds(bounds), 4u);
  // (5, 5) lies in the middle of the earlier stroke from (0, 0) to (10, 10), so a leftover cache
  // or box would report a hit here.
  EXPECT_FALSE(s->HitTestPoint({5, 5}, 1));
}

TEST_F(WBObjScribbleTest, AppendsFireCountedEventsAndMoveTheBounds) {
  auto s = Make<CWBObjScribble>(21);
  ASSERT_EQ(s->SetPoints(Pts({{0, 0}, {10, 0}})), 0u);
  Corners(*s);  // the pending box of the two points is used up here
  doc_->events.clear();
  EXPECT_EQ(s->AppendPoint({20, 10}), 0u);
  ASSERT_EQ(DocEvents().size(), 1u);
  EXPECT_EQ(DocEvents()[0]->type_, WBDataEventType::kAppendAttribute);
  // The count is in stored floats, not points: one point appends an x and a y, which makes 2.
  EXPECT_EQ(DocEvents()[0]->append_count_, 2u);
  EXPECT_EQ(DocEvents()[0]->attr_keys_, (std::set<uint32_t>{35}));
  EXPECT_EQ(DocEvents()[0]->attr_operation_,
            static_cast<uint32_t>(AttrOperation::kAttrAppendToArray));

  WBObjRect box;
  ASSERT_EQ(s->GetTransformedBounds(box), 0u);
  // The box 0, 0, 10, 0 must grow to take in (20, 10) although the append passes along only the
  // new point.
  EXPECT_EQ(box, (WBObjRect{0, 0, 20, 10}));
  EXPECT_TRUE(s->HitTestPoint({20, 10}, 1));
  EXPECT_EQ(Cached(*s), Pts({{0, 0}, {10, 0}, {20, 10}}));
}

// Nothing reads the bounds between the two calls, so the box left pending by SetPoints is still
// unused when the append arrives. Taking it as it is would give 0, 0, 10, 0 and lose both new
// points; the right box reaches (30, 30).
TEST_F(WBObjScribbleTest, AnAppendRightAfterSetPointsDoesNotUseTheOldBox) {
  auto s = Make<CWBObjScribble>(21);
  ASSERT_EQ(s->SetPoints(Pts({{0, 0}, {10, 0}})), 0u);
  ASSERT_EQ(s->AppendPoints(Pts({{20, 10}, {30, 30}})), 0u);
  WBObjRect box;
  ASSERT_EQ(s->GetTransformedBounds(box), 0u);
  EXPECT_EQ(box, (WBObjRect{0, 0, 30, 30}));
}

TEST_F(WBObjScribbleTest, TheFirstAppendCreatesThePointsAndATestSeesThem) {
  auto s = Make<CWBObjScribble>(21);
  EXPECT_FALSE(s->HitTestPoint({5, 5}, 1));
  ASSERT_EQ(s->AppendPoint({5, 5}), 0u);
  // The cache was empty and the bounds stale: the test refreshes both before it answers.
  EXPECT_TRUE(s->HitTestPoint({5, 5}, 1));
  EXPECT_TRUE(s->HitTestSegment({0, 0}, {10, 10}));

  // A key that is present with a null value is not treated as a missing one: the append answers 2
  // and creates no new list.
  s->StoreAttribute(WBScribbleAttr::kPoints, nullptr);
  EXPECT_EQ(s->AppendPoint({1, 1}), 2u);
}

TEST_F(WBObjScribbleTest, AppendsAreRecordedWithTheListBeforeAndAfter) {
  context_.EnterClientMode();
  auto s = Make<CWBObjScribble>(21);
  ASSERT_EQ(s->SetPoints(Pts({{0, 0}})), 0u);
  // Drops whatever the SetPoints call recorded, so that the count below is that of the append
  // alone.
  doc_->records.clear();
  ASSERT_EQ(s->AppendPoint({1, 2}), 0u);
  ASSERT_EQ(doc_->records.size(), 1u);
  const UserOperation& op = *doc_->records[0];
  EXPECT_EQ(op.element_id, 21u);
  EXPECT_EQ(op.page_id, kPageId);
  // The record must hold its own copy of the list from before the append. If it shared the vector
  // that grows, both sides would read 0, 0, 1, 2 and there would be nothing to go back to.
  EXPECT_EQ(AttrDataAs<std::vector<float>>(op.attribute_before.at(35).get())->value,
            (std::vector<float>{0, 0}));
  EXPECT_EQ(AttrDataAs<std::vector<float>>(op.attribute_after.at(35).get())->value,
            (std::vector<float>{0, 0, 1, 2}));
}

TEST_F(WBObjScribbleTest, AOnePointStrokeIsHitByAnythingInItsBox) {
  auto s = Make<CWBObjScribble>(21);
  ASSERT_EQ(s->SetPoints(Pts({{10, 10}})), 0u);
  // A single point has no segment to measure a distance to, so its box widened by the tolerance
  // decides. (12, 12) is about 2.83 away but inside the box from 8 to 12, while 13 is outside it.
  EXPECT_TRUE(s->HitTestPoint({12, 12}, 2));
  EXPECT_FALSE(s->HitTestPoint({13, 10}, 2));
  EXPECT_TRUE(s->HitTestSegment({0, 10}, {20, 10}));
  // The segment test has no caller tolerance, so a line one unit beside the point misses.
  EXPECT_FALSE(s->HitTestSegment({0, 11}, {20, 11}));
}

TEST_F(WBObjScribbleTest, StrokesAreHitNearTheirSegmentsAndWhereASegmentCrossesThem) {
  auto s = Make<CWBObjScribble>(21);
  ASSERT_EQ(s->SetPoints(Pts({{0, 0}, {100, 0}, {100, 100}})), 0u);
  s->SetAttr23(4, 0, 0, 0, 0, 0);  // an allowance of 5
  // The caller's tolerance adds to the stroke's allowance: 5 + 1 = 6, so a distance of 6 still
  // hits and 7 does not.
  EXPECT_TRUE(s->HitTestPoint({50, 6}, 1));
  EXPECT_FALSE(s->HitTestPoint({50, 7}, 1));
  // (50, 50) is inside the stroke's box but 50 units from both of its segments, so the box alone
  // must not decide for a stroke of several points.
  EXPECT_FALSE(s->HitTestPoint({50, 50}, 1));
  EXPECT_TRUE(s->HitTestSegment({50, -40}, {50, 40}));  // neither end near
  // This segment does not cross the stroke. Its first end is 4 units from the edge at x = 100,
  // within the allowance of 5.
  EXPECT_TRUE(s->HitTestSegment({96, 50}, {90, 50}));
  EXPECT_FALSE(s->HitTestSegment({40, 40}, {60, 60}));
}

TEST_F(WBObjScribbleTest, StrokeAttributesReadBack) {
  auto s = Make<CWBObjScribble>(21);
  uint32_t kind = 9;
  // The three getters treat their output differently when the attribute is missing, though all
  // answer 6: GetAttr34 resets it to 0, GetAttr36 leaves it alone and GetAttr37 empties it.
  EXPECT_EQ(s->GetAttr34(kind), 6u);
  EXPECT_EQ(kind, 0u);
  s->SetAttr34(3);
  EXPECT_EQ(s->GetAttr34(kind), 0u);
  EXPECT_EQ(kind, 3u);
  float half = 7;
  EXPECT_EQ(s->GetAttr36(half), 6u);
  EXPECT_EQ(half, 7);
  std::vector<float> widths{1};
  EXPECT_EQ(s->GetAttr37(widths), 6u);
  EXPECT_TRUE(widths.empty());
  s->SetAttr37({1, 2});
  EXPECT_EQ(s->GetAttr37(widths), 0u);
  EXPECT_EQ(widths, (std::vector<float>{1, 2}));
  EXPECT_EQ(s->QueryScribble().get(), static_cast<IWBObjScribble*>(s.get()));
  EXPECT_FALSE(s->QueryLine());
}

}  // namespace
}  // namespace wbsdk::data::test

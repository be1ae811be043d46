// Connector lines: point counts by type, end points, attachments, bounds and hit tests.
#include <gtest/gtest.h>

#include <vector>

#include "tests/wbsdk/data/wb_obj_test_support.h"
#include "wbsdk/src/data/wb_obj_line.h"

namespace wbsdk::data::test {
namespace {

using WBObjLineTest = WBObjTest;

// A failed read is reported but does not stop the test, so the caller goes on with whatever the
// vector holds.
std::vector<WBObjPoint> PointsOf(CWBObjLine& line) {
  std::vector<WBObjPoint> points;
  EXPECT_EQ(line.GetPoints(points), 0u);
  return points;
}

// Reads the stored floats without GetPoints, so a test can check the flat x, y order itself. An
// absent key gives an empty vector.
std::vector<float> FloatsOf(const CWBElement& element, int32_t key) {
  auto it = element.Attributes().find(key);
  if (it == element.Attributes().end()) return {};
  return AttrDataAs<std::vector<float>>(it->second.get())->value;
}

// Type 3 takes 3n+1 points (4 and 7 pass, 2 fails) and type 4 takes 2n+1 (3 and 5 pass, 4 fails),
// as neighbouring curve pieces share an end point. Type 1 and a line without a type take 2, 5 or 6
// here, but a single point is refused.
TEST_F(WBObjLineTest, SetPointsTakesOnlyCountsTheLineTypeFits) {
  struct Case {
    std::optional<uint32_t> type;
    size_t count;
    uint32_t expected;
  };
  const Case cases[] = {
      {std::nullopt, 1, 7}, {3, 2, 7}, {3, 4, 0}, {3, 7, 0},           {4, 4, 7},
      {4, 5, 0},            {4, 3, 0}, {std::nullopt, 2, 0}, {std::nullopt, 5, 0}, {1, 6, 0},
  };
  uint64_t id = 21;
  for (const Case& c : cases) {
    auto line = Make<CWBObjLine>(id++);
    // The type has to be set before the points, because SetPoints checks the count against the
    // type stored at that moment.
    if (c.type) line->SetLineType(*c.type);
    std::vector<WBObjPoint> points;
    // Points of the form (i, 2i) differ from one another and in their two coordinates, so a
    // swapped order or a swapped x and y would be noticed.
    for (size_t i = 0; i < c.count; ++i) points.push_back({float(i), float(2 * i)});
    EXPECT_EQ(line->SetPoints(points), c.expected) << c.count;
    if (c.expected == 0) {
      EXPECT_EQ(PointsOf(*line), points);
    } else {
      EXPECT_TRUE(line->Attributes().count(WBLineAttr::kPoints) == 0) << c.count;
    }
  }
}

// A line without points gets a new list of just the two ends. With points present, only the first
// and the last are overwritten and the bends between them stay where they were.
TEST_F(WBObjLineTest, SetEndPointsMovesOnlyTheEnds) {
  auto bare = Make<CWBObjLine>(21);
  EXPECT_EQ(bare->SetEndPoints({1, 2}, {3, 4}), 0u);
  EXPECT_EQ(FloatsOf(*bare, WBLineAttr::kPoints), (std::vector<float>{1, 2, 3, 4}));

  auto elbow = Make<CWBObjLine>(22);
  elbow->SetLineType(2);
  ASSERT_EQ(elbow->SetPoints(Pts({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}})), 0u);
  EXPECT_EQ(elbow->SetEndPoints({-1, -1}, {9, 9}), 0u);
  EXPECT_EQ(PointsOf(*elbow), Pts({{-1, -1}, {1, 1}, {2, 2}, {3, 3}, {9, 9}}));
  WBObjPoint start, end;
  EXPECT_EQ(elbow->GetEndPoints(start, end), 0u);
  EXPECT_EQ(start, (WBObjPoint{-1, -1}));
  EXPECT_EQ(end, (WBObjPoint{9, 9}));
}

TEST_F(WBObjLineTest, MalformedPointListsAreRefused) {
  auto line = Make<CWBObjLine>(21);
  std::vector<WBObjPoint> kept = Pts({{5, 5}});
  EXPECT_EQ(line->GetPoints(kept), 6u);
  // Seven floats do not form whole x, y pairs, and the two floats stored next make only one point.
  // Both give 3, unlike the 6 for a line with no points at all, and the caller's output is left as
  // it was.
  line->StoreAttribute(WBLineAttr::kPoints, std::make_shared<WBFloatVectorAttr>(
                                                std::vector<float>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(line->GetPoints(kept), 3u);
  line->StoreAttribute(WBLineAttr::kPoints,
                       std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 2}));
  EXPECT_EQ(line->GetPoints(kept), 3u);
  EXPECT_EQ(kept, Pts({{5, 5}}));
  WBObjPoint start{7, 7}, end{7, 7};
  EXPECT_EQ(line->GetEndPoints(start, end), 3u);
  EXPECT_EQ(start, (WBObjPoint{7, 7}));
}

TEST_F(WBObjLineTest, WorldEndPointsAreMappedByTheWorldTransform) {
  // The matrix turns by a quarter and moves by (5, 5): a point (x, y) goes to (5-y, 5+x), so (10,
  // 0) lands on (5, 15).
  auto line = Make<CWBObjLine>(21, WBMatrix{0, 1, -1, 0, 5, 5});
  ASSERT_EQ(line->SetPoints(Pts({{0, 0}, {10, 0}})), 0u);
  WBObjPoint start, end;
  EXPECT_EQ(line->GetWorldEndPoints(start, end), 0u);
  EXPECT_EQ(start, (WBObjPoint{5, 5}));
  EXPECT_EQ(end, (WBObjPoint{5, 15}));
}

TEST_F(WBObjLineTest, EndObjectsAreFoundOnThePageOrReportedMissing) {
  auto line = Make<CWBObjLine>(21);
  auto target = Make(22);
  EXPECT_EQ(line->SetStartObj(target), 0u);
  std::shared_ptr<IWBObj> found;
  EXPECT_EQ(line->GetStartObj(found), 0u);
  EXPECT_EQ(found, target->QueryObj());

  // Passing null stores kWBNoObj as the id. Reading the id then succeeds, while looking up the
  // object returns 2 and logs a message.
  EXPECT_EQ(line->SetStartObj(nullptr), 0u);
  uint64_t id = 0;
  EXPECT_EQ(line->GetStartObjID(id), 0u);
  EXPECT_EQ(id, kWBNoObj);
  EXPECT_EQ(line->GetStartObj(found), 2u);
  EXPECT_EQ(found, target->QueryObj());  // the output is kept
  EXPECT_TRUE(Logged("[CWBObjLine::GetStartObj] start element is nullptr"));

  // The page's own id finds the page, which is no object: the end is not attached to anything.
  EXPECT_EQ(line->SetEndObjID(kPageId), 0u);
  std::shared_ptr<IWBObj> end;
  EXPECT_EQ(line->GetEndObj(end), 2u);
  EXPECT_FALSE(end);
  auto bare = Make<CWBObjLine>(23);
  // An end that was never set returns 6, so callers can tell it from an end whose id leads to no
  // object, which returns 2.
  EXPECT_EQ(bare->GetEndObj(end), 6u);
}

// The answer depends on the stored type being 1. A line without a type is not straight in this
// sense, although it takes the same point counts.
TEST_F(WBObjLineTest, OnlyAStraightLineAnswersAsStraight) {
  auto line = Make<CWBObjLine>(21);
  EXPECT_FALSE(line->QueryLineStraight());
  for (uint32_t type : {2u, 3u, 4u}) {
    line->SetLineType(type);
    EXPECT_FALSE(line->QueryLineStraight()) << type;
  }
  line->SetLineType(1);
  EXPECT_TRUE(line->QueryLineStraight());
  // The casts are needed because each interface is a different base of the same object, and
  // pointers to different bases may hold different addresses.
  EXPECT_EQ(line->QueryLine().get(), static_cast<IWBObjLine*>(line.get()));
  EXPECT_EQ(line->QueryText().get(), static_cast<IWBObjText*>(line.get()));
  EXPECT_FALSE(line->QueryShape());
}

TEST_F(WBObjLineTest, BoundsAreTheAxisAlignedBoxOfTheMappedPoints) {
  auto line = Make<CWBObjLine>(21, WBMatrix{0, 1, -1, 0, 5, 5});
  ASSERT_EQ(line->SetPoints(Pts({{0, 0}, {10, 0}})), 0u);
  WBObjRect box;
  ASSERT_EQ(line->GetTransformedBounds(box), 0u);
  // The points map to (5, 5) and (5, 15), so the box has no width. That is still a valid result:
  // the call returns 0.
  EXPECT_EQ(box, (WBObjRect{5, 5, 5, 15}));
  WBOrientedBounds corners;
  line->GetTransformedOrientedBounds(corners);
  EXPECT_EQ(corners[1], (WBObjPoint{5, 5}));
  EXPECT_EQ(corners[2], (WBObjPoint{5, 15}));

  // None of these keys moves the line, so a change to them alone must not cost a new bounds
  // computation; 28 or 21 does require one.
  EXPECT_FALSE(line->NeedsBoundsUpdate({29, 30, 31, 32, 33, 54, 55}));
  EXPECT_FALSE(line->NeedsBoundsUpdate({}));
  EXPECT_TRUE(line->NeedsBoundsUpdate({28}));
  EXPECT_TRUE(line->NeedsBoundsUpdate({21}));
}

TEST_F(WBObjLineTest, SettingPointsReindexesInClientMode) {
  auto line = Make<CWBObjLine>(21);
  ASSERT_EQ(line->SetPoints(Pts({{0, 0}, {1, 1}})), 0u);
  // Outside client mode a change of points leaves the page's index untouched. The next call runs
  // in client mode and reports the new box once.
  EXPECT_TRUE(page_->reindexed.empty());
  context_.EnterClientMode();
  ASSERT_EQ(line->SetPoints(Pts({{0, 0}, {4, 3}})), 0u);
  ASSERT_EQ(page_->reindexed.size(), 1u);
  EXPECT_EQ(page_->reindexed[0].bounds, (WBObjRect{0, 0, 4, 3}));
}

class WBObjLineHitTest : public WBObjLineTest {
 protected:
  std::shared_ptr<CWBObjLine> Line(uint32_t type, std::vector<WBObjPoint> points,
                                   std::optional<uint32_t> width = 4) {
    auto line = Make<CWBObjLine>(next_id_++);
    // Each line gets the next id, so one test can create several on the same page. As in the count
    // test, the type is set before the points.
    line->SetLineType(type);
    EXPECT_EQ(line->SetPoints(points), 0u);
    if (width) line->SetAttr23(*width, 0, 0, 0, 0, 0);
    return line;
  }
  uint64_t next_id_ = 21;
};

TEST_F(WBObjLineHitTest, AStraightLineIsHitWithinTheToleranceAndTheAllowance) {
  auto line = Line(1, Pts({{0, 0}, {100, 0}}));
  // A point is hit up to the tolerance plus the allowance of 5: with tolerance 1 a distance of 6
  // still counts and 7 does not.
  EXPECT_TRUE(line->HitTestPoint({50, 6}, 1));
  EXPECT_FALSE(line->HitTestPoint({50, 7}, 1));
  EXPECT_TRUE(line->HitTestSegment({50, -20}, {50, 20}));
  EXPECT_FALSE(line->HitTestSegment({50, 6}, {50, 20}));  // 6 is beyond the allowance of 5

  // Three points: tested along the first to the last; never by a segment.
  auto three = Line(1, Pts({{0, 0}, {50, 50}, {100, 0}}));
  EXPECT_TRUE(three->HitTestPoint({30, 0}, 0));
  // The point is only 2 away from the middle point (50, 50) but 48 from the straight run between
  // the ends, which is what gets tested.
  EXPECT_FALSE(three->HitTestPoint({50, 48}, 0));
  EXPECT_FALSE(three->HitTestSegment({30, -20}, {30, 20}));
}

TEST_F(WBObjLineHitTest, AnElbowLineIsHitAlongEveryRun) {
  auto elbow = Line(2, Pts({{0, 0}, {100, 0}, {100, 100}}));
  EXPECT_TRUE(elbow->HitTestSegment({150, 50}, {50, 50}));
  // This segment runs beside the vertical run at a distance of 5 and never crosses it, so the
  // allowance makes the hit. The next one is 40 or more away from both runs.
  EXPECT_TRUE(elbow->HitTestSegment({95, 40}, {95, 60}));
  EXPECT_FALSE(elbow->HitTestSegment({50, 40}, {50, 60}));
  EXPECT_TRUE(elbow->HitTestPoint({103, 50}, 0));
  EXPECT_FALSE(elbow->HitTestPoint({50, 50}, 0));
}

TEST_F(WBObjLineHitTest, CurvesAreHitOnThePieceNotOnTheChord) {
  // A collinear cubic and quadratic: hit at their middles even with tolerance 0.
  auto cubic = Line(3, Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
  // Halfway along, the cubic gives x = (0 + 3*10 + 3*20 + 30) / 8 = 15, and the quadratic below
  // gives (0 + 2*10 + 20) / 4 = 10.
  EXPECT_TRUE(cubic->HitTestPoint({15, 0}, 0));
  auto quad = Line(4, Pts({{0, 0}, {10, 0}, {20, 0}}));
  EXPECT_TRUE(quad->HitTestPoint({10, 0}, 0));

  // A bulging cubic: its top is at y = 75; its chord is far from it.
  auto bulge = Line(3, Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
  // The top follows from y = (0 + 3*100 + 3*100 + 0) / 8 = 75 at x = 50. The point at y = 2 lies
  // almost on the chord and is still missed, so the chord plays no part in the test.
  EXPECT_TRUE(bulge->HitTestPoint({50, 75}, 0));
  EXPECT_FALSE(bulge->HitTestPoint({50, 2}, 0));
  EXPECT_TRUE(bulge->HitTestSegment({50, 50}, {50, 90}));
  EXPECT_FALSE(bulge->HitTestSegment({40, 10}, {60, 10}));
}

TEST_F(WBObjLineHitTest, APointCountThatDoesNotFitTheTypeIsNeverHit) {
  auto five = Make<CWBObjLine>(30);
  // The five points are accepted because no type is set yet. SetLineType does not check them
  // again, so a hit test can meet a count that its type does not allow and must then answer false,
  // even exactly on a stored point.
  ASSERT_EQ(five->SetPoints(Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}})), 0u);
  five->SetLineType(3);  // the type set after the points: the count no longer fits
  five->SetAttr23(4, 0, 0, 0, 0, 0);
  for (float x : {0.f, 10.f, 20.f, 30.f, 40.f}) EXPECT_FALSE(five->HitTestPoint({x, 0}, 2)) << x;
  EXPECT_FALSE(five->HitTestSegment({20, -10}, {20, 10}));
  // Type 9 takes the two points when they are set, but no hit test applies to it.
  auto unknown = Line(9, Pts({{0, 0}, {10, 0}}));
  EXPECT_FALSE(unknown->HitTestPoint({5, 0}, 2));
}

TEST_F(WBObjLineHitTest, WhileCapturedTheBoxDecides) {
  auto elbow = Line(2, Pts({{0, 0}, {100, 0}, {100, 100}}));
  // The local rectangle has to be set because it is what decides in transform state 3. The point
  // (20, 80) lies inside it but 80 away from both runs, so it is hit only during that state, and
  // state 0 brings back the test along the runs.
  elbow->SetLocalRect({0, 0, 100, 100});
  EXPECT_FALSE(elbow->HitTestPoint({20, 80}, 0));
  elbow->SetTransformState(3);
  EXPECT_TRUE(elbow->HitTestPoint({20, 80}, 0));
  EXPECT_TRUE(elbow->HitTestSegment({20, 70}, {30, 80}));
  elbow->SetTransformState(0);
  EXPECT_FALSE(elbow->HitTestPoint({20, 80}, 0));
}

}  // namespace
}  // namespace wbsdk::data::test

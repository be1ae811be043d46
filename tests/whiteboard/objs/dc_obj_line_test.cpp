// Connectors: the connection points of an object, attaching ends to objects, the connection
// point indices and points in the data model, and a reroute that follows attached objects.
#include <gtest/gtest.h>

#include "tests/whiteboard/objs/dc_obj_line_fixture.h"

namespace dc_obj_test {
namespace {

// The index order is top 0, bottom 1, left 2, right 3, so on the box (0, 0)-(100, 50) index 3
// gives (100, 25). The reroute tests rely on this numbering when they set an end's index.
TEST_F(DCObjLineTest, ConnectionPointsAreTheMiddlesOfTheSides) {
  auto box = Wrap(AddShape({0, 0, 100, 50}));
  const Points expected = {{50, 0}, {50, 50}, {0, 25}, {100, 25}};
  for (uint32_t index = 0; index < 4; ++index) {
    float x = -1, y = -1;
    EXPECT_TRUE(GetObjConnectionPoint(box, index, &x, &y)) << index;
    EXPECT_EQ(std::pair(x, y), expected[index]) << index;
  }
  // The -1 values are sentinels: a refused lookup, for an index above 3 or a null object, must
  // leave both outputs as they were.
  float x = -1, y = -1;
  EXPECT_FALSE(GetObjConnectionPoint(box, 4, &x, &y));
  EXPECT_FALSE(GetObjConnectionPoint(nullptr, 0, &x, &y));
  EXPECT_EQ(std::pair(x, y), std::pair(-1.f, -1.f));
}

TEST_F(DCObjLineTest, EndsAttachToObjectsAndDetach) {
  auto first = Wrap(AddShape());
  auto second = Wrap(AddShape());
  auto line = WrapLine(AddLine());
  EXPECT_EQ(line->GetStartObj(), nullptr);
  EXPECT_EQ(line->AttachStart(first), 0u);
  EXPECT_EQ(line->AttachEnd(second), 0u);
  ASSERT_NE(line->GetStartObj(), nullptr);
  EXPECT_EQ(line->GetStartObj()->GetWBObj(), first->GetWBObj());
  EXPECT_EQ(line->GetEndObj()->GetWBObj(), second->GetWBObj());
  // The connection is visible from both sides: attaching an end also enters the line in the
  // object's own list, and detaching with a null object takes it out again.
  EXPECT_EQ(first->GetConnectedLines().size(), 1u);

  EXPECT_EQ(line->AttachStart(nullptr), 0u);
  EXPECT_EQ(line->GetStartObj(), nullptr);
  EXPECT_TRUE(first->GetConnectedLines().empty());
  // A collection has no data object to attach to.
  EXPECT_EQ(line->AttachEnd(std::make_shared<CDCObjs>()), 1u);
  // A refused attach keeps the earlier attachment instead of clearing it. Outside the local points
  // mode the refusal comes at once, not at a write-back.
  EXPECT_EQ(line->GetEndObj()->GetWBObj(), second->GetWBObj());
}

TEST_F(DCObjLineTest, IndicesPointsAndTypeAreTheDataModels) {
  auto line = WrapLine(AddLine());
  EXPECT_EQ(line->SetStartPointIndex(2), 0u);
  EXPECT_EQ(line->SetEndPointIndex(3), 0u);
  uint32_t start_index = 0, end_index = 0;
  EXPECT_EQ(line->GetStartPointIndex(start_index), 0u);
  EXPECT_EQ(line->GetEndPointIndex(end_index), 0u);
  EXPECT_EQ(start_index, 2u);
  EXPECT_EQ(end_index, 3u);

  EXPECT_EQ(line->SetPoints(ToAnno({{0, 0}, {5, 5}, {10, 0}})), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {5, 5}, {10, 0}}));
  // A line needs at least two points. The single one is refused as a whole, so the three points
  // set before are still there.
  EXPECT_EQ(line->SetPoints(ToAnno({{1, 1}})), 1u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {5, 5}, {10, 0}}));

  EXPECT_EQ(line->GetLineType(), 1u);
  EXPECT_EQ(line->SetLineType(3), 0u);
  EXPECT_EQ(line->GetLineType(), 3u);
}

TEST_F(DCObjLineTest, ALineWithoutLineFaceAnswersNeutrally) {
  CDCObjLine line(MakeObj(1, kBox));
  std::vector<tagAnnoPointF> points{{7, 7}};
  EXPECT_EQ(line.GetPoints(points), 1u);
  // A failed read leaves the caller's vector alone: its one element is neither cleared nor added
  // to.
  EXPECT_EQ(points.size(), 1u);
  EXPECT_EQ(line.SetPoints(ToAnno({{0, 0}, {1, 1}})), 1u);
  EXPECT_EQ(line.GetLineType(), 0u);
  EXPECT_EQ(line.SetStartPointIndex(1), 1u);
  EXPECT_EQ(line.AttachStart(nullptr), 1u);
  EXPECT_EQ(line.GetStartObj(), nullptr);
  EXPECT_EQ(line.RefreshGeometry(), 1u);
  EXPECT_FALSE(line.IsInLocalPointsMode());
  EXPECT_EQ(line.Reroute(true), 1u);
  EXPECT_EQ(line.UpdateAttachments(), 1u);
}

// The line's own frame is its box's centre (50, 25); its points are stored relative to it.
TEST_F(DCObjLineTest, RerouteMovesAttachedEndsToTheirConnectionPoints) {
  auto start = Wrap(AddShape({200, 0, 300, 50}));
  auto end = Wrap(AddShape({0, 100, 100, 150}));
  auto line = WrapLine(AddLine());
  line->SetPoints(ToAnno({{0, 0}, {5, 5}, {10, 10}}));
  line->AttachStart(start);
  line->AttachEnd(end);
  line->SetStartPointIndex(3);  // right side: (300, 25) on the page
  line->SetEndPointIndex(0);    // top side: (50, 100) on the page

  // The order matters: RefreshGeometry opens the local points mode, Reroute is refused outside it,
  // and UpdateAttachments writes the moved points to the data model and closes it.
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  EXPECT_EQ(line->Reroute(true), 0u);
  EXPECT_EQ(line->UpdateAttachments(), 0u);
  // Page points less the frame's origin: (300, 25) - (50, 25) = (250, 0) and (50, 100) - (50, 25)
  // = (0, 75). The inner point (5, 5) belongs to no object and stays.
  EXPECT_EQ(PointsOf(*line), (Points{{250, 0}, {5, 5}, {0, 75}}));
}

TEST_F(DCObjLineTest, RerouteKeepsFreeEndsAndEndsWithoutIndex) {
  auto box = Wrap(AddShape({200, 0, 300, 50}));
  auto free_line = WrapLine(AddLine());
  free_line->SetPoints(ToAnno({{0, 0}, {10, 10}}));
  ASSERT_EQ(free_line->RefreshGeometry(), 0u);
  // With neither end attached there is nothing to follow, which counts as success.
  EXPECT_EQ(free_line->Reroute(true), 0u);
  EXPECT_EQ(free_line->UpdateAttachments(), 0u);
  EXPECT_EQ(PointsOf(*free_line), (Points{{0, 0}, {10, 10}}));

  auto no_index = WrapLine(AddLine());
  no_index->SetPoints(ToAnno({{0, 0}, {10, 10}}));
  no_index->AttachEnd(box);
  ASSERT_EQ(no_index->RefreshGeometry(), 0u);
  // An attached end without an index is reported: it cannot follow its object.
  EXPECT_EQ(no_index->Reroute(true), 1u);
  // The reroute's failure does not block the write-back, which must still run to leave the mode.
  EXPECT_EQ(no_index->UpdateAttachments(), 0u);
  EXPECT_EQ(PointsOf(*no_index), (Points{{0, 0}, {10, 10}}));
}

}  // namespace
}  // namespace dc_obj_test

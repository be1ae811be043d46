// The connector's local points mode: the accessors answer from the local copy while it is on,
// a reroute follows attached objects without writing, the elbow connector's own gesture, and the
// write-back that always leaves the mode.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/whiteboard/objs/dc_obj_line_fixture.h"

namespace dc_obj_test {
namespace {

// The fixture's line box {0, 0, 100, 50} puts the line's own frame at (50, 25) on the page.
constexpr tagAnnoTransform kLineFrame = {1, 0, 0, 1, 50, 25};

class DCObjLineLocalTest : public DCObjLineTest {
 protected:
  // A line with the points given in its own frame.
  std::shared_ptr<CDCObjLine> AddLineWith(const Points& points, uint32_t line_type = 1) {
    line_data_ = AddLine();
    auto line = WrapLine(line_data_);
    EXPECT_EQ(line->SetLineType(line_type), 0u);
    EXPECT_EQ(line->SetPoints(ToAnno(points)), 0u);
    return line;
  }
  // A shape with corners (0, 0) to (100, 50), dragged by dx while its gesture stays open.
  std::shared_ptr<CDCObj> AddDraggedBox(float dx) {
    auto box = Wrap(AddShape());
    EXPECT_EQ(box->BeginLocalTransform(), 0u);
    EXPECT_EQ(box->ApplyLocalTransform({1, 0, 0, 1, dx, 0}), 0u);
    return box;
  }
  std::shared_ptr<wbsdk::data::IWBObj> StoredStartObj() const {
    std::shared_ptr<wbsdk::data::IWBObj> obj;
    line_data_->QueryLine()->GetStartObj(obj);
    return obj;
  }
  std::shared_ptr<wbsdk::data::IWBObj> StoredEndObj() const {
    std::shared_ptr<wbsdk::data::IWBObj> obj;
    line_data_->QueryLine()->GetEndObj(obj);
    return obj;
  }
  size_t RerouteLogLines() const {
    size_t n = 0;
    for (const auto& [level, text] : logger_.lines) {
      n += text.find("[CDCObjLine::Reroute]") != std::string::npos;
    }
    return n;
  }

  std::shared_ptr<wbsdk::data::IWBObj> line_data_;
};

TEST_F(DCObjLineLocalTest, AccessorsAnswerFromTheLocalCopyUntilTheWriteBack) {
  auto box = Wrap(AddShape());
  auto line = AddLineWith({{0, 0}, {10, 0}});
  line->SetLocalState(1);
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  EXPECT_TRUE(line->IsInLocalPointsMode());
  EXPECT_FALSE(line->IsTransformPending());
  EXPECT_EQ(line->GetLocalState(), 2u);

  // Points: one point is refused and keeps the copy; writes stay local.
  EXPECT_EQ(line->SetPoints(ToAnno({{5, 5}})), 1u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {10, 0}}));
  EXPECT_EQ(line->SetPoints(ToAnno({{1, 1}, {2, 2}, {3, 3}})), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{1, 1}, {2, 2}, {3, 3}}));
  tagAnnoPointF first{}, last{};
  EXPECT_EQ(line->GetEndPoints(first, last), 0u);
  EXPECT_EQ(ToPairs({first, last}), (Points{{1, 1}, {3, 3}}));

  // Indices: none stored, then one set locally.
  uint32_t index = 9;
  EXPECT_EQ(line->GetStartPointIndex(index), 1u);
  EXPECT_EQ(line->SetStartPointIndex(2), 0u);
  EXPECT_EQ(line->GetStartPointIndex(index), 0u);
  EXPECT_EQ(index, 2u);

  // Attachments: held locally.
  EXPECT_EQ(line->AttachStart(box), 0u);
  EXPECT_EQ(line->GetStartObj(), box);

  uint32_t stored_index = 0;
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{0, 0}, {10, 0}}));
  EXPECT_NE(line_data_->QueryLine()->GetAttr54(stored_index), 0u);
  EXPECT_EQ(StoredStartObj(), nullptr);

  EXPECT_EQ(line->UpdateAttachments(), 0u);
  EXPECT_FALSE(line->IsInLocalPointsMode());
  EXPECT_EQ(line->GetLocalState(), 1u);
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(line_data_->QueryLine()->GetAttr54(stored_index), 0u);
  EXPECT_EQ(stored_index, 2u);
  EXPECT_EQ(StoredStartObj(), box->GetWBObj());
  EXPECT_EQ(StoredEndObj(), nullptr);
}

TEST_F(DCObjLineLocalTest, ADetachInTheModeReachesTheDataModelAtTheWriteBack) {
  auto box = Wrap(AddShape());
  auto line = AddLineWith({{0, 0}, {10, 0}});
  ASSERT_EQ(line->AttachEnd(box), 0u);
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  EXPECT_EQ(line->GetEndObj(), box);
  EXPECT_EQ(line->AttachEnd(nullptr), 0u);
  EXPECT_EQ(line->GetEndObj(), nullptr);
  EXPECT_EQ(StoredEndObj(), box->GetWBObj());
  EXPECT_EQ(line->UpdateAttachments(), 0u);
  EXPECT_EQ(StoredEndObj(), nullptr);
}

TEST_F(DCObjLineLocalTest, AnUnchangedConnectorWritesItsPointsAndRestoresItsState) {
  auto box = Wrap(AddShape());
  auto line = AddLineWith({{0, 0}, {10, 0}});
  ASSERT_EQ(line->AttachStart(box), 0u);
  ASSERT_EQ(line->SetStartPointIndex(1), 0u);
  line->SetLocalState(1);
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  ASSERT_EQ(line->SetPoints(ToAnno({{0, 0}, {20, 0}})), 0u);
  EXPECT_EQ(line->UpdateAttachments(), 0u);
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{0, 0}, {20, 0}}));
  EXPECT_EQ(StoredStartObj(), box->GetWBObj());
  uint32_t index = 0;
  EXPECT_EQ(line->GetStartPointIndex(index), 0u);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(line->GetLocalState(), 1u);
}

TEST_F(DCObjLineLocalTest, AFailedWriteBackStillLeavesTheMode) {
  auto line = AddLineWith({{0, 0}, {10, 0}});
  line->SetLocalState(1);
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  // A collection has no data object to attach to: only the write-back finds out.
  EXPECT_EQ(line->AttachEnd(std::make_shared<CDCObjs>()), 0u);
  ASSERT_EQ(line->SetPoints(ToAnno({{0, 0}, {30, 0}})), 0u);
  EXPECT_EQ(line->UpdateAttachments(), 1u);
  EXPECT_FALSE(line->IsInLocalPointsMode());
  EXPECT_EQ(line->GetLocalState(), 1u);
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{0, 0}, {30, 0}}));
  EXPECT_EQ(StoredEndObj(), nullptr);
  EXPECT_EQ(line->UpdateAttachments(), 1u);
}

TEST_F(DCObjLineLocalTest, TheModeAndAPendingTransformExcludeEachOther) {
  auto line = AddLineWith({{0, 0}, {10, 0}});
  ASSERT_EQ(line->BeginLocalTransform(), 0u);
  EXPECT_TRUE(line->IsTransformPending());
  EXPECT_EQ(line->RefreshGeometry(), 1u);
  EXPECT_FALSE(line->IsInLocalPointsMode());
  EXPECT_EQ(line->CommitLocalTransform(), 0u);

  ASSERT_EQ(line->RefreshGeometry(), 0u);
  EXPECT_EQ(line->RefreshGeometry(), 1u);
  EXPECT_EQ(line->BeginLocalTransform(), 1u);
  EXPECT_EQ(line->StartLocalTransform(), 1u);
  EXPECT_EQ(line->ApplyMemberTransform({1, 0, 0, 1, 5, 0}), 1u);
  EXPECT_EQ(line->CommitLocalTransform(), 1u);
  EXPECT_FALSE(line->IsTransformPending());
  EXPECT_TRUE(line->IsInLocalPointsMode());
  EXPECT_EQ(line->UpdateAttachments(), 0u);
  EXPECT_EQ(line->Reroute(false), 1u);
}

// Start on the right side of (0, 0)-(100, 50), end on the left side of the same box dragged by
// 200: the ends go to (100, 25) and (200, 25) on the page, the inner point stays, and nothing
// is written before the write-back.
TEST_F(DCObjLineLocalTest, RerouteFollowsADraggedObjectWithoutWriting) {
  auto start = Wrap(AddShape());
  auto end = AddDraggedBox(200);
  auto line = AddLineWith({{-40, 0}, {0, 10}, {40, 0}});
  line->AttachStart(start);
  line->AttachEnd(end);
  line->SetStartPointIndex(3);
  line->SetEndPointIndex(2);
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  EXPECT_EQ(line->Reroute(false), 0u);
  EXPECT_EQ(PagePointsOf(*line), (Points{{100, 25}, {50, 35}, {200, 25}}));
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{-40, 0}, {0, 10}, {40, 0}}));
  EXPECT_EQ(line->UpdateAttachments(), 0u);
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{50, 0}, {0, 10}, {150, 0}}));
}

// Connection indices come from peers as any value: above 3 the end keeps its point.
TEST_F(DCObjLineLocalTest, AnIndexAboveThreeLeavesItsEndInPlace) {
  auto start = Wrap(AddShape());
  auto end = AddDraggedBox(200);
  auto line = AddLineWith({{-40, 0}, {40, 0}});
  line->AttachStart(start);
  line->AttachEnd(end);
  line->SetStartPointIndex(7);
  line->SetEndPointIndex(2);
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  EXPECT_EQ(line->Reroute(false), 1u);
  EXPECT_EQ(PagePointsOf(*line), (Points{{10, 25}, {200, 25}}));
  EXPECT_EQ(RerouteLogLines(), 1u);
  EXPECT_EQ(line->UpdateAttachments(), 0u);
  uint32_t index = 0;
  EXPECT_EQ(line->GetStartPointIndex(index), 0u);
  EXPECT_EQ(index, 7u);
}

// The end on the box's right side, (100, 25) on the page, seen from the line's frame as it was
// read when the mode began, or as it is now.
TEST_F(DCObjLineLocalTest, RerouteReadsTheLinesFrameAgainOnlyWhenAsked) {
  auto box = Wrap(AddShape());
  auto line = AddLineWith({{0, 0}, {10, 0}});
  line->AttachEnd(box);
  line->SetEndPointIndex(3);
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  ASSERT_EQ(line->SetWorldTransform({1, 0, 0, 1, 150, 25}), 0u);
  EXPECT_EQ(line->Reroute(false), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {50, 0}}));
  EXPECT_EQ(line->Reroute(true), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {-50, 0}}));
  // A frame that flattens everything could not take page points back: they stay as they are.
  ASSERT_EQ(line->SetWorldTransform({0, 0, 0, 0, 150, 25}), 0u);
  EXPECT_EQ(line->Reroute(true), 1u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {-50, 0}}));
  EXPECT_EQ(line->UpdateAttachments(), 0u);
}

// Each step of a free elbow's gesture holds the whole gesture so far: the points go back to
// where it began before the new matrix applies.
TEST_F(DCObjLineLocalTest, AFreeElbowScalesFromWhereItsGestureBegan) {
  auto line = AddLineWith({{0, 0}, {10, 0}, {10, 10}}, 2);
  ASSERT_EQ(line->BeginLocalTransform(), 0u);
  EXPECT_TRUE(line->IsInLocalPointsMode());
  EXPECT_FALSE(line->IsTransformPending());
  EXPECT_EQ(line->ApplyMemberTransform({2, 0, 0, 2, 0, 0}), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {20, 0}, {20, 20}}));
  EXPECT_EQ(line->ApplyMemberTransform({3, 0, 0, 3, 0, 0}), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {30, 0}, {30, 30}}));

  // A half turn, a shear or a collapse to a line: refused, nothing changes.
  const tagAnnoTransform refused[] = {
      {-1, 0, 0, -1, 0, 0}, {1, 0.5f, 0, 1, 0, 0}, {1, 0, 0.5f, 1, 0, 0}, {0, 0, 0, 1, 0, 0}};
  for (const auto& m : refused) {
    EXPECT_EQ(line->ApplyMemberTransform(m), 1u) << m.a << " " << m.b << " " << m.c;
    EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {30, 0}, {30, 30}}));
  }
  // A mirror along one axis with a move is taken, again from the gesture's start.
  EXPECT_EQ(line->ApplyMemberTransform({-1, 0, 0, 1, 5, 0}), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{5, 0}, {-5, 0}, {-5, 10}}));

  EXPECT_EQ(line->CommitLocalTransform(), 0u);
  EXPECT_FALSE(line->IsInLocalPointsMode());
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{5, 0}, {-5, 0}, {-5, 10}}));
}

// A gesture that ends with the write-back alone leaves no step behind for the next one.
TEST_F(DCObjLineLocalTest, ANewElbowGestureStartsFromTheStoredPoints) {
  auto line = AddLineWith({{0, 0}, {10, 0}, {10, 10}}, 2);
  ASSERT_EQ(line->BeginLocalTransform(), 0u);
  ASSERT_EQ(line->ApplyMemberTransform({2, 0, 0, 2, 0, 0}), 0u);
  ASSERT_EQ(line->UpdateAttachments(), 0u);
  ASSERT_EQ(line->BeginLocalTransform(), 0u);
  EXPECT_EQ(line->ApplyMemberTransform({2, 0, 0, 2, 0, 0}), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {40, 0}, {40, 40}}));
  EXPECT_EQ(line->CommitLocalTransform(), 0u);
}

// An attached elbow reroutes instead: its end goes to the dragged box's left side, (200, 25) on
// the page, whatever the matrix. The free start leaves downwards and meets the end's leftward
// ray at once, so the one corner lies on the start and the route runs straight.
TEST_F(DCObjLineLocalTest, AnAttachedElbowReroutesInsteadOfScaling) {
  auto box = AddDraggedBox(200);
  auto line = AddLineWith({{0, 0}, {10, 0}, {10, 10}}, 2);
  line->AttachEnd(box);
  line->SetEndPointIndex(2);
  ASSERT_EQ(line->BeginLocalTransform(), 0u);
  EXPECT_EQ(line->ApplyMemberTransform({5, 0, 0, 5, 0, 0}), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{0, 0}, {0, 0}, {150, 0}}));
  EXPECT_EQ(line->CommitLocalTransform(), 0u);
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{0, 0}, {0, 0}, {150, 0}}));
}

TEST_F(DCObjLineLocalTest, AnElbowOutsideTheModeRefusesItsSteps) {
  auto line = AddLineWith({{0, 0}, {10, 0}}, 2);
  EXPECT_EQ(line->ApplyMemberTransform({2, 0, 0, 2, 0, 0}), 1u);
  EXPECT_EQ(line->CommitLocalTransform(), 1u);
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{0, 0}, {10, 0}}));
}

// A peer removes the object a connector's dragged end lies on: the data model and the
// gesture's copy both let go of it, so the write-back does not attach the removed object again.
TEST_F(DCObjLineLocalTest, RemovingAnAttachedObjectDuringAGestureDetachesBothCopies) {
  auto gone = AddShape();
  auto kept = Wrap(AddShape({200, 0, 300, 50}));
  auto line = AddLineWith({{0, 0}, {10, 0}});
  ASSERT_EQ(line->AttachStart(Wrap(gone)), 0u);
  ASSERT_EQ(line->AttachEnd(kept), 0u);
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  ASSERT_EQ(doc_.GetActivePage()->RemoveDataObj(gone), 0u);
  EXPECT_TRUE(line->IsInLocalPointsMode());
  EXPECT_EQ(line->GetStartObj(), nullptr);
  EXPECT_EQ(StoredStartObj(), nullptr);
  EXPECT_EQ(line->UpdateAttachments(), 0u);
  EXPECT_EQ(StoredStartObj(), nullptr);
  EXPECT_EQ(StoredEndObj(), kept->GetWBObj());
}

// A group moves its children through their pending transforms: an elbow inside follows too.
TEST_F(DCObjLineLocalTest, AnElbowInADraggedGroupFollowsIt) {
  auto line = AddLineWith({{0, 0}, {10, 0}, {10, 10}}, 2);
  auto group = WrapGroup(AddGroup({line_data_, AddShape()}));
  const tagAnnoTransform before = line->GetWorldTransform();
  ASSERT_EQ(group->BeginLocalTransform(), 0u);
  EXPECT_EQ(group->ApplyMemberTransform({1, 0, 0, 1, 10, 0}), 0u);
  EXPECT_FALSE(line->IsInLocalPointsMode());
  const tagAnnoTransform during = line->GetWorldTransform();
  EXPECT_EQ((std::pair{during.tx, during.ty}), (std::pair{before.tx + 10, before.ty}));
  EXPECT_EQ(group->CommitLocalTransform(), 0u);
  EXPECT_FALSE(line->IsTransformPending());
}

TEST_F(DCObjLineLocalTest, EndPointsGoToTheLocalCopyOrTheDataModel) {
  auto line = AddLineWith({{0, 0}, {5, 5}, {10, 0}});
  ASSERT_EQ(line->RefreshGeometry(), 0u);
  EXPECT_EQ(SetObjLineEndPoints(*line, {1, 1}, {9, 9}), 0u);
  EXPECT_EQ(PointsOf(*line), (Points{{1, 1}, {5, 5}, {9, 9}}));
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{0, 0}, {5, 5}, {10, 0}}));
  ASSERT_EQ(line->UpdateAttachments(), 0u);

  EXPECT_EQ(SetObjLineEndPoints(*line, {2, 2}, {8, 8}), 0u);
  EXPECT_EQ(StoredPointsOf(line_data_), (Points{{2, 2}, {5, 5}, {8, 8}}));

  CDCObjLine no_face(MakeObj(1, kBox));
  EXPECT_EQ(SetObjLineEndPoints(no_face, {0, 0}, {1, 1}), 1u);
  EXPECT_EQ(no_face.RefreshGeometry(), 1u);
}

TEST(DCObjLineIdentityTest, IdentityAllowsOneMillionthOnEachCoefficient) {
  const struct {
    tagAnnoTransform m;
    bool identity;
  } cases[] = {
      {{1, 0, 0, 1, 0, 0}, true},
      {{1 + 5e-7f, 5e-7f, -5e-7f, 1 - 5e-7f, 5e-7f, -5e-7f}, true},
      {{1 + 2e-6f, 0, 0, 1, 0, 0}, false},
      {{1, 0, 0, 1 - 2e-6f, 0, 0}, false},
      {{1, 2e-6f, 0, 1, 0, 0}, false},
      {{1, 0, 2e-6f, 1, 0, 0}, false},
      {{1, 0, 0, 1, 2e-6f, 0}, false},
      {{1, 0, 0, 1, 0, -2e-6f}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsIdentityTransform(c.m), c.identity) << c.m.a << " " << c.m.b << " " << c.m.c
                                                    << " " << c.m.d << " " << c.m.tx << " "
                                                    << c.m.ty;
  }
  EXPECT_TRUE(IsIdentityTransform(kAnnoIdentityTransform));
  EXPECT_FALSE(IsIdentityTransform(kLineFrame));
}

// In the local points mode the bounds are the box of the local points, not the stored frame's.
TEST_F(DCObjLineLocalTest, TheBoundsFollowTheLocalPointsInTheMode) {
  auto line = AddLineWith({{0, 0}, {10, 0}, {10, 10}}, 2);
  ASSERT_EQ(line->SetWorldTransform(kAnnoIdentityTransform), 0u);
  const tagAnnoRectF stored = line->GetBoundsRect();
  ASSERT_EQ(line->BeginLocalTransform(), 0u);
  ASSERT_EQ(line->ApplyMemberTransform({2, 0, 0, 2, 0, 0}), 0u);
  const tagAnnoRectF local = line->GetBoundsRect();
  EXPECT_EQ(std::vector<float>({local.left, local.top, local.right, local.bottom}),
            std::vector<float>({0, 0, 20, 20}));
  // The stored frame still holds the points from before the gesture until the write-back.
  EXPECT_EQ(std::vector<float>({stored.left, stored.top, stored.right, stored.bottom}),
            std::vector<float>({0, 0, 10, 10}));
  ASSERT_EQ(line->CommitLocalTransform(), 0u);
  const tagAnnoRectF after = line->GetBoundsRect();
  EXPECT_EQ(std::vector<float>({after.left, after.top, after.right, after.bottom}),
            std::vector<float>({0, 0, 20, 20}));
}

}  // namespace
}  // namespace dc_obj_test

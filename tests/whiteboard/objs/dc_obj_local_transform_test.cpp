// The pending local transform of one drawable: what a gesture opens, changes, commits or drops,
// the transforms it builds from a scale, move and turn, and how an object reacts when its
// transform is changed from outside.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "whiteboard/objs/dc_obj.h"

namespace dc_obj_test {
namespace {

using Values = std::array<float, 6>;

// A pivot with this value means that there is none. NaN compares unequal even to itself, so it has
// to be detected with a NaN test, not with ==.
constexpr float kNoPivot = std::numeric_limits<float>::quiet_NaN();

Values ValuesOf(const tagAnnoTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
// Both overloads give the same order, a, b, c, d, tx, ty, so a drawable's transform and the data
// object's matrix can be compared with the same expected values.
Values ValuesOf(const wbsdk::data::WBMatrix& m) { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }

void ExpectNear(const tagAnnoTransform& actual, const Values& expected, float tolerance) {
  const Values values = ValuesOf(actual);
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_NEAR(values[i], expected[i], tolerance) << "component " << i;
  }
}

// A drawable that shows what the pending transform keeps: its selection states and the local
// rectangle the fallback picture is drawn in.
class WatchedObj final : public CDCObj {
 public:
  using CDCObj::CDCObj;
  uint32_t Draw(CAnnoLayerDrawSession&) override { return 0; }
  // The state lives in a plain field here. A test may assign it directly to set up a start value;
  // only calls to SetLocalState enter states_set, so that list shows exactly what the gesture
  // itself set.
  uint32_t GetLocalState() const override { return state; }
  void SetLocalState(uint32_t s) override {
    state = s;
    states_set.push_back(s);
  }
  tagAnnoRectF GetLocalRect() const override {
    // The copy counts only while a gesture is open; otherwise the answer is data_rect, which
    // stands in for the data object's rectangle.
    return IsTransformPending() ? current_local_rect_ : data_rect;
  }
  // Reads the copy even when no gesture is open, which GetLocalRect would hide behind data_rect.
  const tagAnnoRectF& CurrentLocalRect() const { return current_local_rect_; }

  uint32_t state = 0;
  std::vector<uint32_t> states_set;
  tagAnnoRectF data_rect{0, 0, 0, 0};
};

class DCObjLocalTransformTest : public DCObjTest {
 protected:
  static void SetWorld(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                       const wbsdk::data::WBMatrix& m) {
    // ASSERT_EQ needs a function returning void, and a failure here ends only this helper, not the
    // calling test.
    ASSERT_EQ(obj->SetTransform(m), 0u);
  }
  // Asks the data object directly, past the drawable's pending transform, so a test can tell what
  // has really been written.
  static Values StoredWorld(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    wbsdk::data::WBMatrix m{};
    EXPECT_EQ(obj->GetWorldTransform(m), 0u);
    return ValuesOf(m);
  }
  // A drawable over a shape whose world transform is the given one.
  std::shared_ptr<CDCObj> ObjAt(const wbsdk::data::WBMatrix& world) {
    auto data = AddS();
    SetWorld(data, world);
    return Wrap(data);
  }
};

// ---- What a gesture builds ----

TEST_F(DCObjLocalTransformTest, AScaleMoveAndTurnAboutAPivotGiveTheWantedTransform) {
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  struct Case {
    const char* name;
    tagAnnoPointF pivot;
    Values expected;
  };
  // The scales become 2 * 1.3 = 2.6 and 1.5 * 0.7 = 1.05, the angle 0.3 + 0.4 = 0.7, so a = 2.6 *
  // cos 0.7 = 1.9886. Without a pivot the translation is (100 * 1.3 + 5, 50 * 0.7 - 3) = (135,
  // 32), a shift of (35, -18). With the pivot, (100, 50) is first turned about (120, 80) to
  // (113.2613, 44.5798); the same shift then gives (148.2613, 26.5798). One NaN coordinate is
  // enough to drop the pivot.
  const Case cases[] = {
      {"pivot", {120, 80}, {1.9886f, 1.6750f, -0.6764f, 0.8031f, 148.2613f, 26.5798f}},
      {"no pivot", {kNoPivot, kNoPivot}, {1.9886f, 1.6750f, -0.6764f, 0.8031f, 135, 32}},
      {"no pivot, x only NaN", {kNoPivot, 80}, {1.9886f, 1.6750f, -0.6764f, 0.8031f, 135, 32}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto obj = ObjAt({2 * c, 2 * s, -1.5f * s, 1.5f * c, 100, 50});
    ASSERT_EQ(obj->BeginLocalTransform(), 0u);
    // The result is a step relative to the transform at the gesture's start, not the wanted world
    // transform itself; only applying it gives the expected values.
    const tagAnnoTransform m = obj->BuildLocalTransform(1.3f, 0.7f, 5, -3, 0.4f, k.pivot);
    ASSERT_EQ(obj->ApplyLocalTransform(m), 0u);
    ExpectNear(obj->GetWorldTransform(), k.expected, 1e-3f);
  }
}

TEST_F(DCObjLocalTransformTest, NoChangeAndAPlainMoveKeepTheLinearPart) {
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  const Values start = {2 * c, 2 * s, -1.5f * s, 1.5f * c, 100, 50};
  auto obj = ObjAt({start[0], start[1], start[2], start[3], start[4], start[5]});
  ASSERT_EQ(obj->BeginLocalTransform(), 0u);
  ASSERT_EQ(obj->ApplyLocalTransform(obj->BuildLocalTransform(1, 1, 0, 0, 0, {kNoPivot, kNoPivot})),
            0u);
  // The start is split into scales and an angle and put together again, so the result is compared
  // with a tolerance, not exactly.
  ExpectNear(obj->GetWorldTransform(), start, 1e-4f);
  ASSERT_EQ(
      obj->ApplyLocalTransform(obj->BuildLocalTransform(1, 1, 10, -5, 0, {kNoPivot, kNoPivot})), 0u);
  // The move is in page units: (100 + 10, 50 - 5) = (110, 45), neither turned nor scaled by the
  // object's own linear part.
  ExpectNear(obj->GetWorldTransform(), {start[0], start[1], start[2], start[3], 110, 45}, 1e-4f);
}

TEST_F(DCObjLocalTransformTest, TheScaleAnchorStaysInPlace) {
  auto obj = ObjAt({1, 0, 0, 1, 100, 50});
  ASSERT_EQ(obj->BeginLocalTransform(), 0u);
  // Scaling by 2 also doubles the translation, from (100, 50) to (200, 100). The offset makes up
  // for it with anchor * (1 - scale): 150 * (1 - 2) = -150 and 80 * (1 - 2) = -80, which leaves
  // the translation at (50, 20).
  const tagAnnoPointF offset = obj->GetScaleAnchorOffset(2, 2, {150, 80});
  EXPECT_NEAR(offset.x, -150, 1e-4);
  EXPECT_NEAR(offset.y, -80, 1e-4);
  ASSERT_EQ(obj->ApplyLocalTransform(
                obj->BuildLocalTransform(2, 2, offset.x, offset.y, 0, {kNoPivot, kNoPivot})),
            0u);
  const tagAnnoTransform current = obj->GetWorldTransform();
  ExpectNear(current, {2, 0, 0, 2, 50, 20}, 1e-4f);
  // The anchor, (50, 30) in the object's own frame, maps onto itself.
  const tagAnnoPointF anchor = ApplyAffine(current, {50, 30});
  EXPECT_NEAR(anchor.x, 150, 1e-4);
  EXPECT_NEAR(anchor.y, 80, 1e-4);
}

TEST_F(DCObjLocalTransformTest, EachStepActsOnTheObjectAsTheGestureFoundIt) {
  auto obj = ObjAt({1, 0, 0, 1, 100, 50});
  ASSERT_EQ(obj->BeginLocalTransform(), 0u);
  ASSERT_EQ(obj->ApplyLocalTransform({1, 0, 0, 1, 10, 0}), 0u);
  ASSERT_EQ(obj->ApplyLocalTransform({1, 0, 0, 1, 20, 0}), 0u);
  // The second step replaces the first: 100 + 20 = 120, not 130. A caller must therefore pass the
  // whole gesture so far, not the change since its last step.
  EXPECT_EQ(ValuesOf(obj->GetWorldTransform()), (Values{1, 0, 0, 1, 120, 50}));
}

// ---- Opening, committing and dropping ----

TEST_F(DCObjLocalTransformTest, CommittingWritesTheCurrentTransformOnce) {
  auto data = AddS();
  auto obj = Wrap(data);
  EXPECT_FALSE(obj->IsTransformPending());
  ASSERT_EQ(obj->BeginLocalTransform(), 0u);
  EXPECT_TRUE(obj->IsTransformPending());
  // A gesture cannot be opened twice, by either call. The refusal leaves the open one usable, as
  // the step below shows.
  EXPECT_EQ(obj->BeginLocalTransform(), 1u);
  EXPECT_EQ(obj->StartLocalTransform(), 1u);
  ASSERT_EQ(obj->ApplyMemberTransform({1, 0, 0, 1, 7, 9}), 0u);
  // Nothing reaches the data object before the commit.
  EXPECT_EQ(StoredWorld(data), (Values{1, 0, 0, 1, 100, 100}));
  EXPECT_EQ(obj->CommitLocalTransform(), 0u);
  EXPECT_FALSE(obj->IsTransformPending());
  EXPECT_EQ(StoredWorld(data), (Values{1, 0, 0, 1, 107, 109}));

  // The data object changes behind the drawable's back. A second commit must be refused, or it
  // would write the old (107, 109) over the new value; the closed drawable reads the data object
  // again.
  SetWorld(data, {1, 0, 0, 1, 0, 0});
  EXPECT_EQ(obj->CommitLocalTransform(), 1u);
  EXPECT_EQ(StoredWorld(data), (Values{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(ValuesOf(obj->GetWorldTransform()), (Values{1, 0, 0, 1, 0, 0}));
}

TEST_F(DCObjLocalTransformTest, NothingButOpeningWorksWhileClosed) {
  auto obj = Wrap(AddS());
  EXPECT_EQ(obj->ApplyLocalTransform({1, 0, 0, 1, 7, 9}), 1u);
  EXPECT_EQ(obj->ApplyMemberTransform({1, 0, 0, 1, 7, 9}), 1u);
  EXPECT_EQ(obj->CommitLocalTransform(), 1u);
  EXPECT_EQ(obj->EndLocalTransform(), 1u);
  // The shape is still where AddS put it, so the refused calls had no effect.
  EXPECT_EQ(ValuesOf(obj->GetWorldTransform()), (Values{1, 0, 0, 1, 100, 100}));
}

TEST_F(DCObjLocalTransformTest, DroppingLeavesTheDataObjectAndPutsTheStateBack) {
  auto data = AddS();
  WatchedObj obj(data);
  obj.state = 3;
  ASSERT_EQ(obj.BeginLocalTransform(), 0u);
  // An open gesture sets the state to 2; the earlier 3 is kept aside until the gesture ends.
  EXPECT_EQ(obj.state, 2u);
  ASSERT_EQ(obj.ApplyLocalTransform({1, 0, 0, 1, 7, 9}), 0u);
  EXPECT_EQ(obj.EndLocalTransform(), 0u);
  EXPECT_EQ(StoredWorld(data), (Values{1, 0, 0, 1, 100, 100}));
  EXPECT_EQ(obj.states_set, (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(ValuesOf(obj.GetWorldTransform()), (Values{1, 0, 0, 1, 100, 100}));
}

TEST_F(DCObjLocalTransformTest, OnlyBeginSavesTheState) {
  WatchedObj obj(AddS());
  obj.state = 3;
  ASSERT_EQ(obj.BeginLocalTransform(), 0u);
  ASSERT_EQ(obj.CommitLocalTransform(), 0u);
  obj.state = 1;
  // Opened with Start alone: the end puts back the state Begin saved last.
  ASSERT_EQ(obj.StartLocalTransform(), 0u);
  ASSERT_EQ(obj.EndLocalTransform(), 0u);
  // The first pair comes from Begin and Commit. In the second, Start sets 2 without saving the 1
  // assigned above, so the end puts back the old 3.
  EXPECT_EQ(obj.states_set, (std::vector<uint32_t>{2, 3, 2, 3}));

  WatchedObj fresh(AddS());
  fresh.state = 1;
  ASSERT_EQ(fresh.StartLocalTransform(), 0u);
  ASSERT_EQ(fresh.EndLocalTransform(), 0u);
  // Without any Begin before it the saved state is still 0, so the end sets 0 although the object
  // was at 1.
  EXPECT_EQ(fresh.states_set, (std::vector<uint32_t>{2, 0}));
}

TEST_F(DCObjLocalTransformTest, AFallbackPictureFollowsTheTranslation) {
  auto data = AddS();
  MakeFallback(data);
  WatchedObj obj(data);
  obj.data_rect = {10, 20, 30, 40};
  // The rectangle is expected to follow for an object drawn from its fallback picture, so the
  // setup has to make the object non-renderable first.
  ASSERT_FALSE(obj.IsRenderable());
  ASSERT_EQ(obj.BeginLocalTransform(), 0u);
  // The turn and scale of the step leave the picture's rectangle alone.
  ASSERT_EQ(obj.ApplyLocalTransform({0, 2, -2, 0, 7, 9}), 0u);
  const tagAnnoRectF moved = obj.GetLocalRect();
  // Only the translation (7, 9) counts: 10 + 7 = 17 and 20 + 9 = 29, and the size stays 20 by 20.
  EXPECT_EQ((std::array<float, 4>{moved.left, moved.top, moved.right, moved.bottom}),
            (std::array<float, 4>{17, 29, 37, 49}));
  ASSERT_EQ(obj.CommitLocalTransform(), 0u);
  // GetLocalRect would answer data_rect by now, so the copy is read directly to show that the
  // commit reset it too.
  const tagAnnoRectF back = obj.CurrentLocalRect();
  EXPECT_EQ((std::array<float, 4>{back.left, back.top, back.right, back.bottom}),
            (std::array<float, 4>{10, 20, 30, 40}));
}

TEST_F(DCObjLocalTransformTest, WithoutDataObjectTheGestureOpensAndTheCommitFails) {
  WatchedObj obj(nullptr);
  obj.state = 3;
  ASSERT_EQ(obj.BeginLocalTransform(), 0u);
  // With no data object to read, the gesture starts from the identity.
  EXPECT_EQ(ValuesOf(obj.GetWorldTransform()), (Values{1, 0, 0, 1, 0, 0}));
  ASSERT_EQ(obj.ApplyLocalTransform({1, 0, 0, 1, 7, 9}), 0u);
  // There is nothing to write to, so the commit fails, yet it still closes the gesture and
  // restores the state. A caller need not drop the gesture after a failed commit.
  EXPECT_EQ(obj.CommitLocalTransform(), 1u);
  EXPECT_FALSE(obj.IsTransformPending());
  EXPECT_EQ(obj.states_set, (std::vector<uint32_t>{2, 3}));
}

TEST_F(DCObjLocalTransformTest, AStartThatCannotBeInvertedIsTakenAsTheIdentity) {
  // The data object's transform collapses everything onto a line.
  auto obj = ObjAt({1, 1, 1, 1, 0, 0});
  ASSERT_EQ(obj->BeginLocalTransform(), 0u);
  // It reads as scales of sqrt 2 turned by a quarter of pi; moved by (5, 0), without the
  // inverse in front.
  ExpectNear(obj->BuildLocalTransform(1, 1, 5, 0, 0, {kNoPivot, kNoPivot}), {1, 1, -1, 1, 5, 0},
             1e-5f);
}

// ---- Outside changes ----

TEST_F(DCObjLocalTransformTest, ARenderableObjectRedrawsWhenItsCaptureEnds) {
  auto data = AddS();
  auto obj = Wrap(data);
  // In state 0 no capture is held, so there is nothing to release and no redraw is asked for.
  EXPECT_FALSE(obj->OnTransformUpdated(nullptr, false));
  EXPECT_EQ(obj->GetTransformState(), 0u);
  ASSERT_EQ(obj->SetTransformState(3), 0u);  // a captured transform is held
  ASSERT_TRUE(obj->IsTransformCaptured());
  EXPECT_TRUE(obj->OnTransformUpdated(&doc_, false));
  // Releasing the capture resets the state to 0, so the true answer above marks the end of this
  // one capture.
  EXPECT_EQ(obj->GetTransformState(), 0u);
  EXPECT_FALSE(obj->IsTransformCaptured());
}

TEST_F(DCObjLocalTransformTest, AFallbackObjectAsksForANewPicture) {
  struct Case {
    const char* name;
    uint32_t state;
    bool flag_b;
    bool with_document;
    uint32_t state_after;
    bool flag_b_after;
  };
  // An idle object goes to 1, a request that waits, or straight to 2 when a document is there to
  // capture. In state 1 the waiting request already covers the change. In state 2 the picture
  // under way may miss it, so flag B records that another is needed. With flag B already set,
  // nothing more happens.
  const Case cases[] = {
      {"idle, no document", 0, false, false, 1, false},
      {"idle, document captures", 0, false, true, 2, false},
      {"asked already", 1, false, true, 1, false},
      {"capture under way: marked again", 2, false, true, 2, true},
      {"marked already", 0, true, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = AddS();
    MakeFallback(data);
    auto obj = Wrap(data);
    ASSERT_EQ(obj->SetTransformState(c.state), 0u);
    // SetLocalFlagB takes no value and can only set the flag, so it is called just for the cases
    // that start with it.
    if (c.flag_b) {
      ASSERT_EQ(obj->SetLocalFlagB(), 0u);
    }
    // The answer is false in each case: a fallback object waits for its picture instead of
    // redrawing at once.
    EXPECT_FALSE(obj->OnTransformUpdated(c.with_document ? &doc_ : nullptr, false));
    EXPECT_EQ(obj->GetTransformState(), c.state_after);
    EXPECT_EQ(obj->GetLocalFlagB(), c.flag_b_after);
  }
}

TEST_F(DCObjLocalTransformTest, AMemberOfAFallbackGroupHandsTheChangeToTheGroup) {
  auto child = AddS();
  auto group = AddGroup({child});
  MakeFallback(group);
  EXPECT_FALSE(Wrap(child)->OnTransformUpdated(nullptr, false));
  // The group is drawn as one picture that includes the child, so the request goes to the group,
  // here 1 as no document is given, and the child's own state stays 0.
  EXPECT_EQ(Wrap(group)->GetTransformState(), 1u);
  EXPECT_EQ(Wrap(child)->GetTransformState(), 0u);
}

TEST_F(DCObjLocalTransformTest, FallbackGroupsWhoseParentsLoopAnswerForThemselves) {
  auto child = AddS();
  auto a = AddGroup({child});
  auto b = AddGroup({a});
  // b's parent is a, whose parent is b: each lies inside the other.
  Element(b).SetParentIDEx(ObjId(a), false);
  MakeFallback(a);
  MakeFallback(b);
  // What matters is that each call returns: a search upwards for an enclosing fallback group would
  // otherwise go from a to b and back without end. The child enters the loop from outside it.
  EXPECT_FALSE(Wrap(a)->OnTransformUpdated(nullptr, false));
  EXPECT_FALSE(Wrap(b)->OnTransformUpdated(nullptr, false));
  EXPECT_FALSE(Wrap(child)->OnTransformUpdated(nullptr, false));
}

}  // namespace
}  // namespace dc_obj_test

// The group drawable: its children from the data model, the union of their bounds, outlines and
// colours, the gesture that carries them, the search through nested groups, the commit of a new
// group's pending members, the walks up through groups, and child lists and parent chains that
// loop.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "tests/whiteboard/objs/dc_objs_fake_member.h"
#include "render/anno_layer_draw_session.h"

namespace dc_obj_test {
namespace {

using DCObjGroupTest = DCObjTest;

TEST_F(DCObjGroupTest, ChildrenComeFreshInChildListOrder) {
  auto a = AddShape();
  auto b = AddShape();
  // The children are listed against their order of creation, so an order taken from the page
  // instead of the child list would show up.
  auto group = WrapGroup(AddGroup({b, a}));
  auto first = group->GetChildren();
  auto second = group->GetChildren();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(MemberIds(*first), (std::vector<uint64_t>{ObjId(b), ObjId(a)}));
  EXPECT_NE(first, second);
  EXPECT_EQ(group->CollectChildObjs(), (ObjList{b, a}));
}

// The factory keeps one drawable per live element: fresh collections share their members.
TEST_F(DCObjGroupTest, FreshChildrenAreTheLiveDrawablesOfTheChildren) {
  auto a = AddShape();
  auto group = WrapGroup(AddGroup({a}));
  auto first = group->GetChildren();
  auto second = group->GetChildren();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->Members(), second->Members());
}

// One unknown id is enough to leave the group without any children: the result is null and the
// object list is empty, not the part that could be found. An id that closes a loop is treated
// differently and merely skipped, as the loop tests below show.
TEST_F(DCObjGroupTest, AGroupWithAMissingChildHasNone) {
  auto a = AddShape();
  auto data = AddGroup({a});
  Element(data).SetChildren({ObjId(a), 0x7777});
  auto group = WrapGroup(data);
  EXPECT_EQ(group->GetChildren(), nullptr);
  EXPECT_TRUE(group->CollectChildObjs().empty());
  // Nor has one off any page or without data.
  EXPECT_EQ(WrapGroup(MakeObj(5, kBox))->GetChildren(), nullptr);
  EXPECT_EQ(CDCObjGroup(nullptr).GetChildren(), nullptr);
}

TEST_F(DCObjGroupTest, ChildrenAreFoundThroughNestedGroups) {
  auto deep = AddShape();
  auto beside = AddShape();
  auto inner = AddGroup({deep});
  auto middle = AddGroup({inner, beside});
  auto outer = WrapGroup(AddGroup({middle}));
  for (const auto& obj : {deep, beside, inner, middle}) {
    auto found = outer->FindChildById(ObjId(obj));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetWBObj(), obj);
  }
  // The search covers what lies below the group, so its own id finds nothing. HasObjID differs
  // here and does count the group itself.
  EXPECT_EQ(outer->FindChildById(ObjId(outer->GetWBObj())), nullptr);
  EXPECT_EQ(outer->FindChildById(0x7777), nullptr);
}

// Groups whose children are fakes with the geometry of S (100x60 about (100, 100), stroke 2).
class DCObjGroupCombineTest : public DCObjTest {
 protected:
  // The scope holds a pointer to maker_. Members are built in declaration order and destroyed in
  // reverse, so maker_ has to stay declared before scope_ to outlive it.
  DCObjGroupCombineTest() : scope_(&maker_) {}
  // The answers are given before the shape reaches the page: the page's drawable of it is the
  // one every later request gets.
  std::shared_ptr<wbsdk::data::IWBObj> Child(FakeAnswers answers) {
    auto obj = MakeObj(1, kBox);
    maker_.Answer(obj, std::move(answers));
    EXPECT_EQ(ActiveDataPage()->AddObj(obj), 0u);
    return obj;
  }
  // The boxes all derive from the unstroked box (50, 70)-(150, 130): the transformed bounds add 1,
  // half the stroke, the outline and the invalidate bounds add 3, and the decoration bounds add 35
  // on each side. Tests that change one answer start from this set.
  static FakeAnswers LikeS(const std::string& name) {
    FakeAnswers s;
    s.name = name;
    s.invalidate = {47, 67, 153, 133};
    s.selection = s.invalidate;
    s.decoration = {15, 35, 185, 165};
    s.transformed = {49, 69, 151, 131};
    s.outline = BoxOutline(47, 67, 153, 133);
    s.oriented = BoxOutline(50, 70, 150, 130);
    s.unrotated = s.oriented;
    return s;
  }
  using Points = dc_obj_test::Points;
  using Rect = dc_obj_test::Rect;
  // The journal without the selection-state calls (the base's part of a gesture sets them).
  std::vector<std::string> Calls() const {
    // Filters by the text of each entry, so a fake's name must not itself contain ": state", or
    // its other calls would vanish from the list as well.
    std::vector<std::string> calls;
    for (const auto& call : maker_.journal) {
      if (call.find(": state") == std::string::npos) calls.push_back(call);
    }
    return calls;
  }

  FakeMemberMaker maker_;
  ScopedDCObjMaker scope_;
};

// The group adds a margin of its own even around a single child. The outline grows by 13.5 on each
// side, 47 - 13.5 = 33.5 and 153 + 13.5 = 166.5, and the invalidate bounds are the whole-number
// box around that, 33 to 167. The transformed and oriented bounds get no margin.
TEST_F(DCObjGroupCombineTest, AOneChildGroupStillGrows) {
  auto group = Wrap(AddGroup({Child(LikeS("s"))}));
  EXPECT_EQ(RectOf(group->GetInvalidateBounds()), (Rect{33, 53, 167, 147}));
  const Points padded{{33.5f, 53.5f}, {166.5f, 53.5f}, {166.5f, 146.5f}, {33.5f, 146.5f}};
  EXPECT_EQ(PointsOf(group->GetSelectionOutline()), padded);
  EXPECT_EQ(PointsOf(group->GetPaddedOutline()), padded);
  // The outline's box truncated, then grown by 30.
  EXPECT_EQ(RectOf(group->GetDecorationBounds()), (Rect{3, 23, 196, 176}));
  EXPECT_EQ(RectOf(group->GetTransformedBounds()), (Rect{49, 69, 151, 131}));
  EXPECT_EQ(PointsOf(group->GetTransformedOrientedBounds()), PointsOf(BoxOutline(50, 70, 150, 130)));
  EXPECT_EQ(PointsOf(group->GetUnrotatedOutline()), PointsOf(BoxOutline(50, 70, 150, 130)));
}

// The hidden child lies far from the other one, so counting it in would stretch the boxes to about
// 600. The expected values are those of the group with one child.
TEST_F(DCObjGroupCombineTest, HiddenChildrenAreLeftOutOfTheUnion) {
  FakeAnswers far = LikeS("far");
  far.invalidate = {500, 500, 600, 600};
  far.transformed = far.invalidate;
  far.outline = BoxOutline(500, 500, 600, 600);
  auto hidden = Child(far);
  // Taking 2 out of the flags is what hides the child. Its canned answers stay as they were, so
  // the group itself has to leave it out.
  Element(hidden).UpdateUint32Attr(wbsdk::data::WBAttr::kFlags, 2, false);
  auto group = Wrap(AddGroup({Child(LikeS("s")), hidden}));
  EXPECT_EQ(RectOf(group->GetInvalidateBounds()), (Rect{33, 53, 167, 147}));
  EXPECT_EQ(RectOf(group->GetTransformedBounds()), (Rect{49, 69, 151, 131}));
  EXPECT_EQ(RectOf(group->GetDecorationBounds()), (Rect{3, 23, 196, 176}));
}

// Without children the geometry falls back to kDCEmptyRect and an open outline, while colour
// reads, colour writes and drawing answer 1. The handle mask is full, yet the rotate handle is
// still reported as present, so the two answers must not be derived from each other.
TEST_F(DCObjGroupCombineTest, AGroupWithoutChildrenHasNoBounds) {
  auto data = AddObj(5, kBox);
  auto group = Wrap(data);
  EXPECT_EQ(RectOf(group->GetInvalidateBounds()), RectOf(kDCEmptyRect));
  EXPECT_EQ(RectOf(group->GetTransformedBounds()), RectOf(kDCEmptyRect));
  EXPECT_EQ(RectOf(group->GetDecorationBounds()), RectOf(kDCEmptyRect));
  EXPECT_FALSE(group->GetSelectionOutline().closed);
  EXPECT_EQ(group->UsesFallbackImage(), 0u);
  EXPECT_EQ(group->GetHiddenHandleMask(), 0xFFu);
  EXPECT_TRUE(group->HasRotateHandle());
  EXPECT_FALSE(group->KeepsAspectRatio());
  uint32_t colour = 0;
  EXPECT_EQ(group->GetColor(&colour), 1u);
  EXPECT_EQ(group->SetColor(0x00112233), 1u);
  // The context may be null because no child is there to draw on it; the other group tests can do
  // the same because their children are fakes.
  CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(group->Draw(session), 1u);
  EXPECT_TRUE(group->GetConnectedLines().empty());
}

// A group turned by 30 degrees about the origin around a child whose outline is the square
// (-10, -10)-(10, 10): in the group's frame the child spans ±10 (cos 30° + sin 30°).
class DCObjTurnedGroupTest : public DCObjGroupCombineTest {
 protected:
  DCObjTurnedGroupTest() {
    // Only the outline is set, as the two tests on this fixture ask for nothing else. The fake's
    // answer is fixed in page coordinates, so turning the group changes the frame it is measured
    // in and not the square.
    FakeAnswers square;
    square.outline = BoxOutline(-10, -10, 10, 10);
    data_ = AddGroup({Child(square)});
    const float c = std::cos(kAngle);
    const float s = std::sin(kAngle);
    // A pure rotation without translation: the group's frame and the page share their origin,
    // which is also the centre of the square. The expected corners therefore need no offset.
    data_->SetTransform({c, s, -s, c, 0, 0});
    group_ = Wrap(data_);
  }
  static constexpr float kAngle = 3.14159265f / 6;
  // Half the side of the margined square in the group's frame.
  static float Half() { return 10 * (std::cos(kAngle) + std::sin(kAngle)) + 13.5f; }
  std::shared_ptr<wbsdk::data::IWBObj> data_;
  std::shared_ptr<CDCObj> group_;
};

TEST_F(DCObjTurnedGroupTest, TheSelectionOutlineTurnsWithTheGroup) {
  // h is 10 * (0.866 + 0.5) + 13.5, about 27.16. The margin is added in the group's frame and the
  // corners are turned afterwards, so (-h, -h) lands near (-9.94, -37.10) on the page.
  const float h = Half();
  const float c = std::cos(kAngle);
  const float s = std::sin(kAngle);
  const CDCObjOutline outline = group_->GetSelectionOutline();
  ASSERT_EQ(outline.points.size(), 4u);
  const std::pair<float, float> frame[] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (size_t i = 0; i < 4; ++i) {
    const auto [x, y] = frame[i];
    EXPECT_NEAR(outline.points[i].x, c * x - s * y, 1e-3) << i;
    EXPECT_NEAR(outline.points[i].y, s * x + c * y, 1e-3) << i;
  }
}

// Needs the base's rotation angle of the group's transform.
TEST_F(DCObjTurnedGroupTest, ThePaddedOutlineIsTurnedBackToThePageAxes) {
  const float h = Half();
  const CDCObjOutline outline = group_->GetPaddedOutline();
  ASSERT_EQ(outline.points.size(), 4u);
  // Turned back about the centre, which is the origin, the corners are simply the frame's own,
  // about (-27.16, -27.16) for the first. The order of the corners is the same as in the selection
  // outline.
  const std::pair<float, float> expected[] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(outline.points[i].x, expected[i].first, 1e-3) << i;
    EXPECT_NEAR(outline.points[i].y, expected[i].second, 1e-3) << i;
  }
}

// A group has a colour only if every shape below it, at whatever depth, reports the same one. A
// single different colour or a single child without a colour makes the answer 1, even when the
// others agree.
TEST_F(DCObjGroupCombineTest, ColoursMergeThroughNestedGroups) {
  FakeAnswers red;
  red.colour = 0xFFFF0000;
  FakeAnswers blue;
  blue.colour = 0xFF0000FF;
  FakeAnswers colourless;
  colourless.colour_result = 1;
  auto same = Wrap(AddGroup({Child(red), AddGroup({Child(red), Child(red)})}));
  uint32_t colour = 0;
  EXPECT_EQ(same->GetColor(&colour), 0u);
  EXPECT_EQ(colour, 0xFFFF0000u);
  EXPECT_EQ(Wrap(AddGroup({Child(red), AddGroup({Child(blue)})}))->GetColor(&colour), 1u);
  EXPECT_EQ(Wrap(AddGroup({Child(colourless), Child(red)}))->GetColor(&colour), 1u);

  // Merged into a colour already running.
  uint32_t running = 0xFFFF0000;
  // With this flag set, the colour passed in takes part in the comparison like one more child: red
  // in front of a red group passes, blue in front of it does not.
  bool have = true;
  EXPECT_EQ(MergeObjColor(same, running, have), 0u);
  running = 0xFF0000FF;
  EXPECT_EQ(MergeObjColor(same, running, have), 1u);
  EXPECT_EQ(MergeObjColor(nullptr, running, have), 1u);
}

// A child's failure must not cut a fan-out short. Child b answers 1 to the colour and the draw,
// the group passes that 1 on, and the journal shows both children reached for each call, in child
// order.
TEST_F(DCObjGroupCombineTest, FanOutsReachEveryChild) {
  FakeAnswers fails = LikeS("b");
  fails.result = 1;
  fails.redraw = true;
  FakeAnswers turned = LikeS("a");
  turned.rotated = true;
  turned.mask = 0x01;
  fails.mask = 0x10;
  auto group = Wrap(AddGroup({Child(turned), Child(fails)}));
  EXPECT_EQ(group->SetColor(0x00112233), 1u);
  CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(group->Draw(session), 1u);
  // One turned child is enough for the whole group to keep its aspect ratio.
  EXPECT_TRUE(group->KeepsAspectRatio());
  // The children's masks are joined and the group adds 0xAA itself: 0x01 | 0x10 | 0xAA is 0xBB.
  // Neither child supplies the 0xAA part.
  EXPECT_EQ(group->GetHiddenHandleMask(), 0x01u | 0x10u | 0xAAu);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a: colour", "b: colour", "a: draw", "b: draw"}));

  maker_.journal.clear();
  // Handed up from a member the children are not asked again.
  group->OnTransformUpdated(nullptr, true);
  EXPECT_TRUE(Calls().empty());
  // Child a does not ask for a redraw and child b does, so the true shows that the answers are
  // joined instead of the first one being returned.
  EXPECT_TRUE(group->OnTransformUpdated(nullptr, false));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a: updated", "b: updated"}));
}

// Apply and end answer 1 until a start has succeeded, and a second start answers 1 as well. The
// journal below has one start, one apply and one end per child, so the refused calls never reached
// the children.
TEST_F(DCObjGroupCombineTest, TheChildrenAreCachedFromStartToEnd) {
  auto group = WrapGroup(AddGroup({Child(LikeS("a")), Child(LikeS("b"))}));
  EXPECT_EQ(group->ApplyLocalTransform({1, 0, 0, 1, 5, 0}), 1u);
  EXPECT_EQ(group->EndLocalTransform(), 1u);
  EXPECT_EQ(group->StartLocalTransform(), 0u);
  EXPECT_EQ(group->StartLocalTransform(), 1u);
  auto during = group->GetChildren();
  ASSERT_NE(during, nullptr);
  // Outside a gesture each request builds a new collection. During one the same collection must
  // come back, so that the drawables that were started are also the ones moved and ended.
  EXPECT_EQ(group->GetChildren(), during);
  EXPECT_EQ(group->ApplyLocalTransform({1, 0, 0, 1, 5, 0}), 0u);
  EXPECT_EQ(group->EndLocalTransform(), 0u);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a: start", "b: start", "a: apply", "b: apply",
                                               "a: end", "b: end"}));
  // The end drops the cached collection, and later requests see the child list as it then is.
  EXPECT_NE(group->GetChildren(), during);
  EXPECT_FALSE(group->IsTransformPending());
}

// Needs the base's own gesture on the group (its flag and transforms).
TEST_F(DCObjGroupCombineTest, TheGestureCarriesTheCachedChildren) {
  auto group = WrapGroup(AddGroup({Child(LikeS("a")), Child(LikeS("b"))}));
  // Taken before the gesture begins, since the group's transform is expected to be 5 further along
  // x after the commit, with y unchanged.
  const tagAnnoTransform start = group->GetTransform();
  group->BeginLocalTransform();
  auto during = group->GetChildren();
  ASSERT_NE(during, nullptr);
  EXPECT_EQ(group->GetChildren(), during);
  EXPECT_EQ(group->ApplyMemberTransform({1, 0, 0, 1, 5, 0}), 0u);
  EXPECT_EQ(group->CommitLocalTransform(), 0u);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a: start", "b: start", "a: apply", "b: apply",
                                               "a: end", "b: end"}));
  EXPECT_NE(group->GetChildren(), during);
  EXPECT_FALSE(group->IsTransformPending());
  const tagAnnoTransform moved = group->GetTransform();
  EXPECT_EQ((std::pair{moved.tx, moved.ty}), (std::pair{start.tx + 5, start.ty}));
}

TEST_F(DCObjGroupCombineTest, CommittingWithoutAGestureWritesNothing) {
  auto data = AddGroup({Child(LikeS("a"))});
  auto group = Wrap(data);
  wbsdk::data::WBMatrix before{};
  data->GetTransform(before);
  // Only the lowest bit is looked at, because the result may carry other bits beside it. What
  // matters is that failure is reported while neither the stored matrix nor any child is touched.
  EXPECT_NE(group->CommitLocalTransform() & 1u, 0u);
  wbsdk::data::WBMatrix after{};
  data->GetTransform(after);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(Calls().empty());
}

// The check covers the group itself, its direct children and the shapes inside a nested group, so
// it can tell whether an id belongs to the group at all.
TEST_F(DCObjGroupTest, OwnAndDescendantIdsAreTheGroups) {
  auto deep = AddShape();
  auto inner = AddGroup({deep});
  auto group = Wrap(AddGroup({inner, AddShape()}));
  EXPECT_TRUE(group->HasObjID(group->GetObjID()));
  EXPECT_TRUE(group->HasObjID(ObjId(inner)));
  EXPECT_TRUE(group->HasObjID(ObjId(deep)));
  EXPECT_FALSE(group->HasObjID(0x7777));
}

// Only groups marked by MakeFallback count. The walk goes up from the child past the unmarked
// group to the marked one around it, and having such a group above it is what makes the child not
// top-level.
TEST_F(DCObjGroupTest, TheTopLevelGroupIsTheOutermostFallbackOne) {
  auto child = AddShape();
  auto renderable = AddGroup({child});
  auto fallback = AddGroup({renderable});
  MakeFallback(fallback);
  auto top = GetTopLevelGroup(Wrap(child));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetWBObj(), fallback);
  EXPECT_FALSE(IsTopLevelObj(Wrap(child)));

  // Two groups around the shape, neither of them marked: there is no top-level group, so the shape
  // counts as top-level itself. A null drawable is treated the same way.
  auto inside = AddShape();
  AddGroup({AddGroup({inside})});
  EXPECT_EQ(GetTopLevelGroup(Wrap(inside)), nullptr);
  EXPECT_TRUE(IsTopLevelObj(Wrap(inside)));
  EXPECT_TRUE(IsTopLevelObj(nullptr));
}

TEST_F(DCObjGroupTest, AncestorsAndThePageThroughTheGroups) {
  auto child = AddShape();
  auto near = AddGroup({child});
  auto far = AddGroup({near});
  std::vector<std::shared_ptr<wbsdk::data::IWBObj>> groups;
  // The result tells whether there are ancestors and is not their number: two groups are found and
  // it is still 1. With true the outermost group comes first, with false the nearest one.
  EXPECT_EQ(CollectAncestorGroups(child, groups, true), 1u);
  EXPECT_EQ(groups, (std::vector<std::shared_ptr<wbsdk::data::IWBObj>>{far, near}));
  groups.clear();
  EXPECT_EQ(CollectAncestorGroups(child, groups, false), 1u);
  EXPECT_EQ(groups, (std::vector<std::shared_ptr<wbsdk::data::IWBObj>>{near, far}));
  groups.clear();
  EXPECT_EQ(CollectAncestorGroups(far, groups, true), 0u);
  EXPECT_TRUE(groups.empty());

  std::shared_ptr<wbsdk::data::IWBPage> page;
  EXPECT_EQ(FindObjPage(child, page), 1u);
  EXPECT_EQ(page, std::static_pointer_cast<wbsdk::data::IWBPage>(ActiveDataPage()));
  std::shared_ptr<wbsdk::data::IWBPage> none;
  // This object was never added to a page, so its walk ends without one. The answer is 0 and the
  // output pointer stays null.
  EXPECT_EQ(FindObjPage(MakeObj(1, kBox), none), 0u);
  EXPECT_EQ(FindObjPage(nullptr, none), 0u);
  EXPECT_EQ(none, nullptr);
}

// Sets up the state before a new group is committed: the group is already on the page, while its
// members exist only as drawables in its pending list and have no place on the page yet.
class DCObjPendingGroupTest : public DCObjTest {
 protected:
  // A group on the page, its members not yet.
  std::shared_ptr<CDCObjGroup> NewGroup(const std::vector<std::shared_ptr<CDCObj>>& members) {
    auto group = WrapGroup(AddObj(5, kBox));
    auto pending = std::make_shared<CDCObjs>();
    for (const auto& m : members) pending->Add(m);
    group->SetPendingMembers(pending);
    return group;
  }
};

// The inner group is not on the page either and has a pending member of its own, so one commit has
// to work through both levels. Afterwards both pending lists are gone and the child lists keep the
// pending order, the nested group between a and b.
TEST_F(DCObjPendingGroupTest, CommittingAddsTheMembersAndGroupsThem) {
  auto a = Wrap(MakeObj(1, kBox));
  auto b = Wrap(MakeObj(1, kBox));
  auto inner_child = Wrap(MakeObj(1, kBox));
  auto inner = WrapGroup(MakeObj(5, kBox));
  auto inner_pending = std::make_shared<CDCObjs>();
  inner_pending->Add(inner_child);
  inner->SetPendingMembers(inner_pending);
  auto group = NewGroup({a, inner, b});

  EXPECT_EQ(group->CommitPendingGroup(ActiveDataPage()), 0u);
  EXPECT_EQ(group->PendingMembers(), nullptr);
  EXPECT_EQ(inner->PendingMembers(), nullptr);
  EXPECT_EQ(group->CollectChildObjs(), (ObjList{a->GetWBObj(), inner->GetWBObj(), b->GetWBObj()}));
  EXPECT_EQ(inner->CollectChildObjs(), (ObjList{inner_child->GetWBObj()}));
}

// The member's box (0, 0)-(10, 10) has its centre at (5, 5). Grouped under the group's own
// transform it would get the local position (5 - 40, 5 - 30) = (-35, -25). The transform is
// therefore out of the way during grouping and put back afterwards.
TEST_F(DCObjPendingGroupTest, AGroupTransformIsSetAsideWhileGrouping) {
  auto a = Wrap(MakeObj(1, {0, 0, 10, 10}));
  auto group = NewGroup({a});
  group->SetTransform({1, 0, 0, 1, 40, 30});
  EXPECT_EQ(group->CommitPendingGroup(ActiveDataPage()), 0u);
  const tagAnnoTransform kept = group->GetTransform();
  EXPECT_EQ((std::pair{kept.tx, kept.ty}), (std::pair{40.f, 30.f}));
  // Grouped under the identity, the member's local transform is its old world one.
  const tagAnnoTransform local = a->GetTransform();
  EXPECT_EQ((std::pair{local.tx, local.ty}), (std::pair{5.f, 5.f}));
}

// When nothing could be grouped, the pending list stays in place, so the members are not lost with
// the failed call. A group that has no pending list at all fails too.
TEST_F(DCObjPendingGroupTest, FailuresLeaveThePendingMembers) {
  auto group = NewGroup({Wrap(MakeObj(1, kBox))});
  EXPECT_EQ(group->CommitPendingGroup(nullptr), 1u);
  EXPECT_NE(group->PendingMembers(), nullptr);
  EXPECT_EQ(WrapGroup(AddObj(5, kBox))->CommitPendingGroup(ActiveDataPage()), 1u);
  // Only a member of type 5 that is no group drawable: nothing to group.
  auto lone = NewGroup({std::make_shared<CDCObjText>(MakeObj(5, kBox))});
  EXPECT_EQ(lone->CommitPendingGroup(ActiveDataPage()), 1u);
  EXPECT_NE(lone->PendingMembers(), nullptr);
}

// The result 1 does not mean that nothing happened: the usable member is grouped and the pending
// list is used up. A caller can't take the failure as a sign that the commit may simply be
// repeated.
TEST_F(DCObjPendingGroupTest, AMemberOfTypeFiveThatIsNoGroupFailsButTheRestIsGrouped) {
  auto a = Wrap(MakeObj(1, kBox));
  auto group = NewGroup({std::make_shared<CDCObjText>(MakeObj(5, kBox)), a});
  EXPECT_EQ(group->CommitPendingGroup(ActiveDataPage()), 1u);
  EXPECT_EQ(group->CollectChildObjs(), (ObjList{a->GetWBObj()}));
  EXPECT_EQ(group->PendingMembers(), nullptr);
}

TEST_F(DCObjPendingGroupTest, AGroupPendingInsideItselfStops) {
  auto a = Wrap(MakeObj(1, kBox));
  auto group = NewGroup({a});
  auto pending = std::make_shared<CDCObjs>();
  pending->Add(a);
  pending->Add(group);
  // Replaces the list given to NewGroup, because the group can only be named as its own member
  // once it exists. The commit has to notice that it is already working on this group, or it would
  // go down into it without end.
  group->SetPendingMembers(pending);
  EXPECT_EQ(group->CommitPendingGroup(ActiveDataPage()), 1u);
  EXPECT_EQ(group->CollectChildObjs(), (ObjList{a->GetWBObj()}));
}

// Child lists and parent ids come from peers: a group may list itself or an ancestor.
class DCObjLoopTest : public DCObjTest {};

TEST_F(DCObjLoopTest, AGroupListingItselfIsSkippedAsAbsent) {
  auto child = AddShape();
  auto data = AddGroup({child});
  // Its own id comes first, so the walk meets the loop before the real child and has to go on past
  // it.
  Element(data).SetChildren({ObjId(data), ObjId(child)});
  auto group = WrapGroup(data);

  ASSERT_NE(group->GetChildren(), nullptr);
  EXPECT_EQ(MemberIds(*group->GetChildren()), (std::vector<uint64_t>{ObjId(child)}));
  EXPECT_EQ(group->FindChildById(0x7777), nullptr);
  EXPECT_EQ(group->FindChildById(ObjId(child))->GetWBObj(), child);
  // The id list differs from the children: an id that closes a loop is still written down once,
  // but not entered again. That is why the group's own id appears here and not among its members.
  EXPECT_EQ(CollectDescendantIds(group), (std::vector<uint64_t>{ObjId(data), ObjId(child)}));
  EXPECT_GE(DrawableLogLines(), 1u);
}

TEST_F(DCObjLoopTest, TwoGroupsListingEachOtherEndTheirWalks) {
  auto g1 = AddObj(5, kBox);
  auto g2 = AddObj(5, kBox);
  Element(g1).SetChildren({ObjId(g2)});
  Element(g2).SetChildren({ObjId(g1)});
  const size_t before = DrawableLogLines();

  EXPECT_EQ(WrapGroup(g1)->FindChildById(0x7777), nullptr);
  EXPECT_EQ(DrawableLogLines(), before + 1);  // once per walk
  // Starting at g1 the walk lists g2, enters it, lists g1 and stops there, since g1 is where it
  // began.
  EXPECT_EQ(CollectDescendantIds(Wrap(g1)), (std::vector<uint64_t>{ObjId(g2), ObjId(g1)}));
}

// Upwards the chain is child, a, b and then a again. The lookup stops at the group it has already
// passed, and b, the last one reached before that, is the answer.
TEST_F(DCObjLoopTest, AParentChainThatLoopsEndsTheGroupLookup) {
  auto child = AddShape();
  auto a = AddGroup({child});
  auto b = AddGroup({a});
  // b's parent is a, whose parent is b.
  Element(b).SetParentIDEx(ObjId(a), false);
  MakeFallback(a);
  MakeFallback(b);

  auto top = GetTopLevelGroup(Wrap(child));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetWBObj(), b);
  EXPECT_FALSE(Wrap(child)->OnTransformUpdated(nullptr, false));
  auto objs = MakeDCObjs({child, a});
  objs->LiftToTopLevel(1);
  // The child and a both lift to b, and b is kept only once.
  EXPECT_EQ(MemberIds(*objs), (std::vector<uint64_t>{ObjId(b)}));
  EXPECT_EQ(Wrap(child)->MoveForward(), 1u);  // no page at the end of the chain
}

// The same loops met by the fan-outs through the children: drawing, bounds, ids.
class DCObjLoopFanOutTest : public DCObjGroupCombineTest {};

TEST_F(DCObjLoopFanOutTest, AGroupListingItselfDrawsAndBoundsItsOtherChildren) {
  auto child = Child(LikeS("s"));
  auto data = AddGroup({child});
  Element(data).SetChildren({ObjId(data), ObjId(child)});
  auto group = Wrap(data);
  CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(nullptr));
  // The skipped entry does not count as a failed child, so the result is 0 and the real child is
  // drawn exactly once.
  EXPECT_EQ(group->Draw(session), 0u);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"s: draw"}));
  EXPECT_EQ(RectOf(group->GetInvalidateBounds()), (Rect{33, 53, 167, 147}));
  EXPECT_EQ(RectOf(group->GetDecorationBounds()), (Rect{3, 23, 196, 176}));
  EXPECT_TRUE(group->HasObjID(ObjId(child)));
  EXPECT_FALSE(group->HasObjID(0x7777));
  EXPECT_EQ(CollectDescendantIds(group), (std::vector<uint64_t>{ObjId(data), ObjId(child)}));
  EXPECT_GE(DrawableLogLines(), 1u);
}

TEST_F(DCObjLoopFanOutTest, TwoGroupsListingEachOtherDrawAndBoundOnce) {
  auto s = Child(LikeS("s"));
  auto g1 = AddObj(5, kBox);
  auto g2 = AddObj(5, kBox);
  // g1 holds the loop and a real child. This shows that the branch that runs into the loop does
  // not keep the group from reaching s.
  Element(g1).SetChildren({ObjId(g2), ObjId(s)});
  Element(g2).SetChildren({ObjId(g1)});
  auto group = Wrap(g1);
  const size_t logged = logger_.lines.size();

  CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(nullptr));
  // g2 finds g1 again below itself: that g1 has no children and draws nothing (1).
  EXPECT_EQ(group->Draw(session), 1u);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"s: draw"}));
  EXPECT_EQ(RectOf(group->GetInvalidateBounds()), (Rect{33, 53, 167, 147}));
  EXPECT_EQ(PointsOf(group->GetSelectionOutline()),
            (Points{{33.5f, 53.5f}, {166.5f, 53.5f}, {166.5f, 146.5f}, {33.5f, 146.5f}}));
  EXPECT_EQ(RectOf(group->GetTransformedBounds()), (Rect{49, 69, 151, 131}));
  // The results of these three calls are not compared; they only have to come back instead of
  // running round the loop.
  group->SetColor(0x00112233);
  group->SetLocalState(1);
  group->OnTransformUpdated(nullptr, false);
  EXPECT_TRUE(group->HasObjID(ObjId(s)));
  EXPECT_TRUE(group->HasObjID(ObjId(g2)));
  EXPECT_FALSE(group->HasObjID(0x7777));
  // g2's only child is skipped: g2 is a group without children, which has no colour.
  uint32_t colour = 0;
  EXPECT_EQ(group->GetColor(&colour), 1u);
  EXPECT_EQ(CollectDescendantIds(group), (std::vector<uint64_t>{ObjId(g2), ObjId(s), ObjId(g1)}));
  // The gesture starts, moves and ends the children once.
  auto as_group = std::dynamic_pointer_cast<CDCObjGroup>(group);
  // Clears out the draw, colour and update calls made so far, leaving only those of the gesture to
  // compare.
  maker_.journal.clear();
  as_group->StartLocalTransform();
  as_group->ApplyLocalTransform({1, 0, 0, 1, 5, 0});
  as_group->EndLocalTransform();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"s: start", "s: apply", "s: end"}));
  EXPECT_GT(logger_.lines.size(), logged);
}

TEST_F(DCObjLoopFanOutTest, AnotherQuestionDuringAFanOutIsNoLoop) {
  // While the group hands a child its selection state, an observer asks the group its bounds.
  FakeAnswers s = LikeS("s");
  // Declared before the fake's answers because the callback refers to it, and filled in only after
  // the child exists. The callback must not run until then, since it uses the pointer unchecked.
  std::shared_ptr<CDCObj> group;
  tagAnnoRect asked = kDCEmptyRect;
  s.on_state = [&] { asked = group->GetInvalidateBounds(); };
  group = Wrap(AddGroup({Child(s)}));
  const size_t logged = logger_.lines.size();
  group->SetLocalState(1);
  EXPECT_EQ(RectOf(asked), (Rect{33, 53, 167, 147}));
  // No new log line means that the bounds request was not taken for a loop, although the same
  // group was in the middle of handing out its state. Loop detection must keep different questions
  // apart.
  EXPECT_EQ(logger_.lines.size(), logged);
}

// Loops that close only after many groups, onto the first one or onto one entered late: long
// walks keep every id they entered, however many.
struct LongLoop {
  size_t groups;    // a chain g0 > g1 > ... of this many groups
  size_t loops_to;  // the index of the group the last one names again
};

// Each parameter is one shape of loop. loops_to is used as an index into the chain and must be
// smaller than groups; if it is groups - 1, the last group names itself.
class DCObjLongLoopTest : public DCObjLoopTest, public ::testing::WithParamInterface<LongLoop> {
 protected:
  // The groups come back unlinked, all on the page and without children, and the test using them
  // sets the child lists.
  std::vector<std::shared_ptr<wbsdk::data::IWBObj>> Chain(size_t count) {
    std::vector<std::shared_ptr<wbsdk::data::IWBObj>> chain;
    for (size_t i = 0; i < count; ++i) chain.push_back(AddObj(5, kBox));
    return chain;
  }
};

// The expected list has as many ids as the chain has groups. For a chain of 12 going back to 9 it
// is g1 to g11 followed by g9 a second time; going back to 0 it ends with g0, which is not listed
// before.
TEST_P(DCObjLongLoopTest, AChildListLoopEndsTheDescendantList) {
  const LongLoop loop = GetParam();
  const auto chain = Chain(loop.groups);
  std::vector<uint64_t> expected;
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    Element(chain[i]).SetChildren({ObjId(chain[i + 1])});
    expected.push_back(ObjId(chain[i + 1]));
  }
  Element(chain.back()).SetChildren({ObjId(chain[loop.loops_to])});
  expected.push_back(ObjId(chain[loop.loops_to]));
  const size_t before = DrawableLogLines();

  EXPECT_EQ(CollectDescendantIds(Wrap(chain.front())), expected);
  EXPECT_EQ(DrawableLogLines(), before + 1);
  EXPECT_EQ(WrapGroup(chain.front())->FindChildById(0x7777), nullptr);
}

TEST_P(DCObjLongLoopTest, AParentChainLoopEndsTheGroupLookup) {
  const LongLoop loop = GetParam();
  auto child = AddShape();
  // Built from the inside out: the first group holds the shape and each later one holds the group
  // before it, so the walk up from the shape meets them in index order.
  std::vector<std::shared_ptr<wbsdk::data::IWBObj>> chain{AddGroup({child})};
  while (chain.size() < loop.groups) chain.push_back(AddGroup({chain.back()}));
  // Every group is marked, so the lookup keeps finding a further one until the loop stops it, and
  // the answer shows how far it came.
  for (const auto& group : chain) MakeFallback(group);
  Element(chain.back()).SetParentIDEx(ObjId(chain[loop.loops_to]), false);

  // The walk goes up to the last group, then meets a group it entered already.
  auto top = GetTopLevelGroup(Wrap(child));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetWBObj(), chain.back());
  auto objs = MakeDCObjs({child, chain.front()});
  objs->LiftToTopLevel(1);
  EXPECT_EQ(MemberIds(*objs), (std::vector<uint64_t>{ObjId(chain.back())}));
}

// The cases cover a short loop, loops from the end of a longer chain back to its start, one that
// closes on a group entered late, and a last group that names itself.
INSTANTIATE_TEST_SUITE_P(Loops, DCObjLongLoopTest,
                         ::testing::Values(LongLoop{2, 0}, LongLoop{9, 0}, LongLoop{12, 0},
                                           LongLoop{12, 9}, LongLoop{12, 11}),
                         [](const ::testing::TestParamInfo<LongLoop>& info) {
                           // Gives names such as Chain12BackTo9. They have to be unique within the
                           // suite and made of letters, digits and underscores, so two equal
                           // parameter pairs would clash.
                           return "Chain" + std::to_string(info.param.groups) + "BackTo" +
                                  std::to_string(info.param.loops_to);
                         });

}  // namespace
}  // namespace dc_obj_test

// The group drawable: its children from the data model, the search through nested groups, the
// commit of a new group's pending members, and child lists and parent chains that loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_fixture.h"

namespace dc_obj_test {
namespace {

using DCObjGroupTest = DCObjTest;

TEST_F(DCObjGroupTest, ChildrenComeFreshInChildListOrder) {
  auto a = AddShape();
  auto b = AddShape();
  auto group = WrapGroup(AddGroup({b, a}));
  auto first = group->GetChildren();
  auto second = group->GetChildren();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(MemberIds(*first), (std::vector<uint64_t>{ObjId(b), ObjId(a)}));
  EXPECT_NE(first, second);
  EXPECT_EQ(group->CollectChildObjs(), (ObjList{b, a}));
}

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
  EXPECT_EQ(outer->FindChildById(ObjId(outer->GetWBObj())), nullptr);
  EXPECT_EQ(outer->FindChildById(0x7777), nullptr);
}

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
  group->SetPendingMembers(pending);
  EXPECT_EQ(group->CommitPendingGroup(ActiveDataPage()), 1u);
  EXPECT_EQ(group->CollectChildObjs(), (ObjList{a->GetWBObj()}));
}

// Child lists and parent ids come from peers: a group may list itself or an ancestor.
class DCObjLoopTest : public DCObjTest {};

TEST_F(DCObjLoopTest, AGroupListingItselfIsSkippedAsAbsent) {
  auto child = AddShape();
  auto data = AddGroup({child});
  Element(data).SetChildren({ObjId(data), ObjId(child)});
  auto group = WrapGroup(data);

  ASSERT_NE(group->GetChildren(), nullptr);
  EXPECT_EQ(MemberIds(*group->GetChildren()), (std::vector<uint64_t>{ObjId(child)}));
  EXPECT_EQ(group->FindChildById(0x7777), nullptr);
  EXPECT_EQ(group->FindChildById(ObjId(child))->GetWBObj(), child);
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
  EXPECT_EQ(CollectDescendantIds(Wrap(g1)), (std::vector<uint64_t>{ObjId(g2), ObjId(g1)}));
}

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
  EXPECT_EQ(MemberIds(*objs), (std::vector<uint64_t>{ObjId(b)}));
  EXPECT_EQ(Wrap(child)->MoveForward(), 1u);  // no page at the end of the chain
}

// Loops that close only after many groups, onto the first one or onto one entered late: long
// walks keep every id they entered, however many.
struct LongLoop {
  size_t groups;    // a chain g0 > g1 > ... of this many groups
  size_t loops_to;  // the index of the group the last one names again
};

class DCObjLongLoopTest : public DCObjLoopTest, public ::testing::WithParamInterface<LongLoop> {
 protected:
  std::vector<std::shared_ptr<wbsdk::data::IWBObj>> Chain(size_t count) {
    std::vector<std::shared_ptr<wbsdk::data::IWBObj>> chain;
    for (size_t i = 0; i < count; ++i) chain.push_back(AddObj(5, kBox));
    return chain;
  }
};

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
  std::vector<std::shared_ptr<wbsdk::data::IWBObj>> chain{AddGroup({child})};
  while (chain.size() < loop.groups) chain.push_back(AddGroup({chain.back()}));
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

INSTANTIATE_TEST_SUITE_P(Loops, DCObjLongLoopTest,
                         ::testing::Values(LongLoop{2, 0}, LongLoop{9, 0}, LongLoop{12, 0},
                                           LongLoop{12, 9}, LongLoop{12, 11}),
                         [](const ::testing::TestParamInfo<LongLoop>& info) {
                           return "Chain" + std::to_string(info.param.groups) + "BackTo" +
                                  std::to_string(info.param.loops_to);
                         });

}  // namespace
}  // namespace dc_obj_test

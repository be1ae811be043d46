// Grouping and ungrouping: world transforms kept, lists moved, one event with one undo record;
// and the group's marking of its descendants.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/wbsdk/data/wb_obj_test_support.h"

namespace wbsdk::data::test {
namespace {

using ObjList = std::list<std::shared_ptr<IWBObj>>;

using WBObjGroupTest = WBObjTest;

// Each local transform is rewritten against the group at (100, 50): the object at (10, 20) becomes
// (10-100, 20-50) = (-90, -30), and the one at (30, 40) becomes (-70, -10). World positions
// therefore stay the same.
TEST_F(WBObjGroupTest, GroupingKeepsWorldTransformsAndReportsOnce) {
  context_.EnterClientMode();
  auto first = Make(10, Translation(10, 20));
  auto second = Make(30, Translation(30, 40));
  auto group = Make<CWBObjGroup>(50, Translation(100, 50));
  // The logs are emptied after the set-up so that the counts below concern only the grouping.
  doc_->events.clear();
  doc_->records.clear();

  EXPECT_EQ(group->Group(ObjList{second, first}), 0u);
  EXPECT_MATRIX_NEAR(Local(*first), Translation(-90, -30));
  EXPECT_MATRIX_NEAR(Local(*second), Translation(-70, -10));
  EXPECT_MATRIX_NEAR(World(*first), Translation(10, 20));
  EXPECT_EQ(ChildrenOf(*page_), std::list<uint64_t>{50});
  // The group's list follows the order of the argument, 30 before 10, not the order the objects
  // had on the page. The event and the record keep this same order.
  EXPECT_EQ(ChildrenOf(*group), (std::list<uint64_t>{30, 10}));
  uint64_t parent = 0;
  first->GetParentID(parent);
  EXPECT_EQ(parent, 50u);

  auto events = DocEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->type_, WBDataEventType::kGroupObjects);
  EXPECT_TRUE(events[0]->attr_keys_.empty());
  EXPECT_EQ(events[0]->members_, (std::vector<CWBElement*>{second.get(), first.get()}));
  ASSERT_EQ(doc_->records.size(), 1u);
  EXPECT_EQ(doc_->records[0]->group_mark, 1u);
  EXPECT_EQ(doc_->records[0]->members, (std::list<uint64_t>{30, 10}));
  bool forwards = false;
  // The call hands back the setting it replaces, so true means that grouping left the page
  // forwarding events again. The initial false makes sure the answer comes from the page.
  page_->SetPageForwardsEvents(true, forwards);
  EXPECT_TRUE(forwards);
}

// The object's bounds are recomputed and re-indexed once its parent is the group, so the
// index holds where the object really is.
TEST_F(WBObjGroupTest, GroupedObjectsAreReindexedWhereTheyAre) {
  context_.EnterClientMode();
  auto obj = Make(10, Translation(10, 20));
  auto group = Make<CWBObjGroup>(50, Translation(100, 50));
  EXPECT_EQ(group->Group(ObjList{obj}), 0u);
  ASSERT_FALSE(page_->reindexed.empty());
  const auto& last = page_->reindexed.back();
  EXPECT_EQ(last.id, 10u);
  // The 10 by 10 box is centred on the object's position, so (10, 20) gives 5 to 15 and 15 to 25.
  // Indexing with the new local transform before the parent changed would give a box around (-90,
  // -30) instead.
  EXPECT_EQ(last.bounds, (WBObjRect{5, 15, 15, 25}));
}

// With all four linear terms zero the group's matrix has no inverse, so no local transform can be
// worked out for a member. Group must find this out before it touches any list, parent or
// transform, and must still leave event forwarding on. An empty list is refused with its own code,
// 6.
TEST_F(WBObjGroupTest, ASingularGroupChangesNothing) {
  auto obj = Make(10, Translation(10, 20));
  auto group = Make<CWBObjGroup>(50, WBMatrix{0, 0, 0, 0, 100, 50});
  doc_->events.clear();
  EXPECT_EQ(group->Group(ObjList{obj}), 7u);
  EXPECT_EQ(Local(*obj), Translation(10, 20));
  EXPECT_EQ(ChildrenOf(*page_), (std::list<uint64_t>{10, 50}));
  EXPECT_TRUE(ChildrenOf(*group).empty());
  EXPECT_TRUE(DocEvents().empty());
  bool forwards = false;
  page_->SetPageForwardsEvents(true, forwards);
  EXPECT_TRUE(forwards);
  EXPECT_EQ(group->Group(ObjList{}), 6u);
}

TEST_F(WBObjGroupTest, RepeatsTheGroupAndItsAncestorsAreSkipped) {
  auto outer = Make<CWBObjGroup>(1);
  auto group = Make<CWBObjGroup>(2, kWBIdentity, std::pair{10.f, 10.f}, outer.get());
  auto obj = Make(3, Translation(5, 5));
  auto member = Make(4, kWBIdentity, std::pair{10.f, 10.f}, group.get());
  // Only obj is new here. Its repeat, the group itself, the enclosing outer, the present member
  // and the null are passed over without failing the call. Taking in outer would make a cycle,
  // since group already lies inside it.
  EXPECT_EQ(group->Group(ObjList{obj, obj, group, outer, member, nullptr}), 0u);
  EXPECT_EQ(ChildrenOf(*group), (std::list<uint64_t>{4, 3}));
  EXPECT_EQ(ChildrenOf(*outer), std::list<uint64_t>{2});
  EXPECT_EQ(ChildrenOf(*page_), std::list<uint64_t>{1});
  EXPECT_MATRIX_NEAR(World(*obj), Translation(5, 5));
  uint64_t parent = 0;
  outer->GetParentID(parent);
  EXPECT_EQ(parent, kPageId);
}

// The world position is (10+1, 0+1) = (11, 1), and against the new group at (0, 10) that becomes
// (11, -9). The old group must also lose the id, or the object would be listed under two parents.
TEST_F(WBObjGroupTest, TakingMembersFromAnotherGroup) {
  auto old_group = Make<CWBObjGroup>(1, Translation(10, 0));
  auto obj = Make(2, Translation(1, 1), std::pair{10.f, 10.f}, old_group.get());
  auto group = Make<CWBObjGroup>(3, Translation(0, 10));
  EXPECT_EQ(group->Group(ObjList{obj}), 0u);
  EXPECT_TRUE(ChildrenOf(*old_group).empty());
  EXPECT_MATRIX_NEAR(World(*obj), Translation(11, 1));
  EXPECT_MATRIX_NEAR(Local(*obj), Translation(11, -9));
}

TEST_F(WBObjGroupTest, UngroupingPutsTheChildrenInTheGroupsPlace) {
  context_.EnterClientMode();
  Make(10);
  auto group = Make<CWBObjGroup>(20);
  Make(30);
  auto one = Make(1, Translation(1, 0), std::pair{10.f, 10.f}, group.get());
  auto two = Make(2, Translation(2, 0), std::pair{10.f, 10.f}, group.get());
  doc_->events.clear();
  doc_->records.clear();
  EXPECT_EQ(group->Ungroup(), 0u);
  // The children go in directly after the group's own entry, in their order, so they stay between
  // 10 and 30 in the page's list. The emptied group keeps its entry; Ungroup does not remove it.
  EXPECT_EQ(ChildrenOf(*page_), (std::list<uint64_t>{10, 20, 1, 2, 30}));
  EXPECT_TRUE(ChildrenOf(*group).empty());
  uint64_t parent = 0;
  two->GetParentID(parent);
  EXPECT_EQ(parent, kPageId);
  // Exact comparison is possible only because the stored transform is left alone.
  EXPECT_EQ(Local(*one), Translation(1, 0));  // the identity group rewrites no transform
  auto events = DocEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->type_, WBDataEventType::kUngroupObjects);
  EXPECT_EQ(events[0]->members_.size(), 2u);
  ASSERT_EQ(doc_->records.size(), 1u);
  EXPECT_EQ(doc_->records[0]->ungroup_mark, 1u);
  EXPECT_EQ(doc_->records[0]->members, (std::list<uint64_t>{1, 2}));
}

// The child is stretched by 2 in one direction under a group turned by 0.5 radians, so multiplying
// the two matrices in the wrong order would show. Afterwards the page is the parent, so the local
// transform must equal the earlier world transform.
TEST_F(WBObjGroupTest, ARotatedGroupsChildrenKeepTheirWorldTransforms) {
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  auto group = Make<CWBObjGroup>(20, WBMatrix{c, s, -s, c, 40, 30});
  auto child = Make(1, WBMatrix{2, 0, 0, 1, 5, 7}, std::pair{10.f, 10.f}, group.get());
  const WBMatrix world = World(*child);
  EXPECT_EQ(group->Ungroup(), 0u);
  EXPECT_MATRIX_NEAR(Local(*child), world);
  EXPECT_MATRIX_NEAR(World(*child), world);
}

TEST_F(WBObjGroupTest, UngroupDropsMissingChildrenAndMovesUnplacedOnesByParentOnly) {
  auto group = Make<CWBObjGroup>(20, Translation(100, 0));
  auto placed = Make(1, Translation(1, 0), std::pair{10.f, 10.f}, group.get());
  auto unplaced = Make(2, std::nullopt, std::pair{10.f, 10.f}, group.get());
  // The list is written directly to slip in 99, an id that names no element. Ungroup must leave it
  // out of the page's list and still move the others.
  group->StoreAttribute(WBAttr::kElementChildren,
                        std::make_shared<WBListUint64Attr>(std::list<uint64_t>{1, 99, 2}));
  EXPECT_EQ(group->Ungroup(), 0u);
  EXPECT_EQ(ChildrenOf(*page_), (std::list<uint64_t>{20, 1, 2}));
  EXPECT_MATRIX_NEAR(Local(*placed), Translation(101, 0));
  uint64_t parent = 0;
  unplaced->GetParentID(parent);
  EXPECT_EQ(parent, kPageId);
  // An object without a transform does not gain one by being moved: it gets only the new parent
  // and its place in the list.
  EXPECT_EQ(unplaced->Attributes().count(WBAttr::kTransform), 0u);

  auto orphan = std::make_shared<CWBObjGroup>();
  // A group that was never given a parent has nowhere to put its children, and the call returns 1.
  EXPECT_EQ(orphan->Ungroup(), 1u);
}

TEST_F(WBObjGroupTest, ATransformChangeMarksEveryDescendant) {
  auto outer = Make<CWBObjGroup>(1);
  auto inner = Make<CWBObjGroup>(2, kWBIdentity, std::pair{10.f, 10.f}, outer.get());
  auto direct = Make(3, kWBIdentity, std::pair{10.f, 10.f}, outer.get());
  auto deep = Make(4, kWBIdentity, std::pair{10.f, 10.f}, inner.get());
  // Asking for the bounds computes them and clears the dirty mark, so each check that follows
  // starts from clean descendants.
  auto fresh = [&] {
    WBObjRect box;
    direct->GetTransformedBounds(box);
    deep->GetTransformedBounds(box);
  };
  fresh();
  outer->OnAttributesChanged({22});
  EXPECT_FALSE(outer->NeedsBoundsUpdate({22}));
  EXPECT_FALSE(direct->IsTransformedBoundsDirty());
  EXPECT_FALSE(deep->IsTransformedBoundsDirty());
  // One key that affects the transform is enough, even next to 22, which alone marks nothing. The
  // mark passes through inner to reach deep.
  outer->OnAttributesChanged({22, 21});
  EXPECT_TRUE(outer->NeedsBoundsUpdate({21}));
  EXPECT_TRUE(direct->IsTransformedBoundsDirty());
  EXPECT_TRUE(deep->IsTransformedBoundsDirty());

  fresh();
  EXPECT_EQ(outer->SetTransform(Translation(5, 0)), 0u);
  EXPECT_TRUE(deep->IsTransformedBoundsDirty());
  WBObjRect box;
  EXPECT_EQ(deep->GetTransformedBounds(box), 0u);
  // Moving outer by 5 shifts the nested 10 by 10 box from -5..5 to 0..10 in x, so the bounds
  // really are computed anew through both groups.
  EXPECT_EQ(box, (WBObjRect{0, -5, 10, 5}));
  EXPECT_EQ(outer->GetTransformedBounds(box), 5u);

  // Id 66 names no element. The walk over the children logs it.
  outer->StoreAttribute(WBAttr::kElementChildren,
                        std::make_shared<WBListUint64Attr>(std::list<uint64_t>{2, 66}));
  outer->SetTransformedBoundsDirty(true);
  EXPECT_TRUE(Logged("[CWBObjGroup::SetTransformedBoundsDirty] child obj 66 in group not found"));
}

TEST_F(WBObjGroupTest, AddObjTakesAReceivedMemberOnce) {
  auto group = Make<CWBObjGroup>(1, Translation(100, 0));
  // Received already naming the group as its parent: its world transform includes the group's.
  auto obj = Make(2, Translation(5, 0), std::pair{10.f, 10.f});
  obj->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(1));
  // The object already names the group as parent, so its world position is (105, 0), and
  // converting that back into the group gives (5, 0) again. Treating (5, 0) as a page position
  // would wrongly store (-95, 0).
  EXPECT_EQ(group->AddObj(obj), 0u);
  EXPECT_EQ(ChildrenOf(*group), std::list<uint64_t>{2});
  EXPECT_MATRIX_NEAR(Local(*obj), Translation(5, 0));
  // Adding a present member succeeds and does not list it twice, so a member received again does
  // no harm.
  EXPECT_EQ(group->AddObj(obj), 0u);
  EXPECT_EQ(ChildrenOf(*group), std::list<uint64_t>{2});
  EXPECT_EQ(group->AddObj(nullptr), 2u);
  auto odd = std::make_shared<PlainObj>();
  odd->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(1));
  EXPECT_EQ(group->AddObj(odd), 4u);
  EXPECT_TRUE(Logged("[CWBObjGroup::AddObj] obj not of graphic type"));
  EXPECT_NE(group->QueryGroup(), nullptr);
  EXPECT_EQ(obj->QueryGroup(), nullptr);
}

}  // namespace
}  // namespace wbsdk::data::test

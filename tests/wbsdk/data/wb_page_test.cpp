// The page: adding and removing objects, listings in z-order and of the selection (also over
// children lists from peers that lead back into the tree), z-order moves, and the event
// forwarding switch.
#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "wbsdk/src/data/wb_obj_tree.h"

namespace wbsdk::data::test {
namespace {

using WBPageTest = WBDocTest;

// Builds small object trees on the fixture's page and checks return codes, children lists and the
// events that reached observer_. Box hands back an object that is already last in the page's list,
// and that list runs from back to front. The observer gathers setup events too, so later tests
// clear it just before the call whose events they check.
TEST_F(WBPageTest, AddObjOnThePageTakesThePageAsParentAndGoesLast) {
  auto a = Box(10, {0, 0, 5, 5});
  auto b = Box(10, {0, 0, 5, 5});
  uint64_t parent = 0;
  b->GetParentID(parent);
  EXPECT_EQ(parent, page_->GetID());
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{a->GetID(), b->GetID()}));
  ASSERT_EQ(observer_.Count(WBDataEventType::kAddObj), 2u);
  EXPECT_EQ(observer_.events.size(), 2u);  // the parent and list writes stay on the page
  EXPECT_EQ(observer_.events[1]->page_id_, page_->GetID());
  EXPECT_EQ(page_->AddObj(a), 0u);  // again: harmless, not listed twice
  EXPECT_EQ(Children(*page_).size(), 2u);
}

// Code 6 covers two cases that only the log tells apart: no parent id was set, or the set id, 4242
// here, names nothing in the page.
TEST_F(WBPageTest, AddObjRefusals) {
  auto orphan = std::make_shared<CWBObjGeneric>();
  orphan->SetElementType(2);
  orphan->SetElementID(GenerateElementID());
  EXPECT_EQ(page_->AddObj(orphan), 6u);
  EXPECT_TRUE(Logged("[CWBPage::AddObj] parent id not set for obj"));
  orphan->SetParentID(4242);
  EXPECT_EQ(page_->AddObj(orphan), 6u);
  EXPECT_TRUE(Logged("that is not found in page"));
  uint32_t count = 9;
  page_->GetObjCount(count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(page_->AddChildElement(doc_), 4u);
  EXPECT_EQ(page_->AddObj(nullptr), 2u);
}

// The group's shortened list is announced first, the delete second. By then the group no longer
// lists a, so the delete has to carry the earlier list {a, b} and its owner.
TEST_F(WBPageTest, RemoveObjKeepsItForUndoAndUnlinksAGroupMember) {
  auto group = std::dynamic_pointer_cast<CWBObjGroup>(WBDataFactory::CreateWBObj(5));
  page_->AddObj(group);
  auto a = Box(10, {0, 0, 5, 5});
  auto b = Box(10, {10, 0, 15, 5});
  ASSERT_EQ(group->Group({a, b}, true), 0u);
  observer_.events.clear();
  ASSERT_EQ(page_->RemoveObj(a->GetID(), true), 0u);
  EXPECT_EQ(Children(*group), std::list<uint64_t>{b->GetID()});
  ASSERT_EQ(observer_.events.size(), 2u);
  EXPECT_EQ(observer_.events[0]->type_, WBDataEventType::kLocalUpdate);
  EXPECT_EQ(observer_.events[1]->type_, WBDataEventType::kDeleteElement);
  // The delete names the list it left as it stood (the sync client replays it on the service's).
  EXPECT_EQ(observer_.events[1]->children_owner_, group->GetID());
  ASSERT_NE(observer_.events[1]->children_before_, nullptr);
  EXPECT_EQ(*observer_.events[1]->children_before_,
            (std::list<uint64_t>{a->GetID(), b->GetID()}));
  EXPECT_TRUE(page_->HoldsRemoved(a->GetID()));
  EXPECT_EQ(a->PageElement(), nullptr);
  // a is still held for undo but no longer counts as an object of the page, so removing it twice
  // gives 3.
  EXPECT_EQ(page_->RemoveObj(a->GetID(), true), 3u);
}

// A parent has to be on the page before its child, because AddObj refuses a parent id it cannot
// find; the add events must therefore run from the root down.
TEST_F(WBPageTest, ObjTreeIsAddedLevelByLevel) {
  auto group = std::dynamic_pointer_cast<CWBObjGroup>(WBDataFactory::CreateWBObj(5));
  page_->AddObj(group);
  auto inner = std::dynamic_pointer_cast<CWBObjGroup>(WBDataFactory::CreateWBObj(5));
  page_->AddObj(inner);
  auto leaf = Box(10, {0, 0, 5, 5});
  group->SetTransformEx(kWBIdentity, false);
  inner->SetTransformEx(kWBIdentity, false);
  group->Group({inner}, true);
  inner->Group({leaf}, true);
  ASSERT_EQ(Children(*group), std::list<uint64_t>{inner->GetID()});
  ASSERT_EQ(Children(*inner), std::list<uint64_t>{leaf->GetID()});
  std::shared_ptr<IWBObjTree> tree;
  ASSERT_EQ(data_.CopyWBObjTree(tree, group), 0u);
  std::list<std::shared_ptr<IWBObj>> carried;
  tree->GetObjs(carried);
  ASSERT_EQ(carried.size(), 2u);
  auto other = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
  ASSERT_EQ(doc_->AddPage(other, false), 0u);
  observer_.events.clear();
  ASSERT_EQ(other->AddObjTree(tree), 0u);
  // Despite the name, this holds each added element's number of children, in event order.
  std::vector<int> depths;
  for (const auto& e : observer_.events) {
    if (e->type_ != WBDataEventType::kAddObj) continue;
    std::list<uint64_t> children;
    e->element_->GetChildren(children);
    depths.push_back(static_cast<int>(children.size()));
  }
  // Root group (one child), inner group (one child), leaf (none).
  EXPECT_EQ(depths, (std::vector<int>{1, 1, 0}));
  std::list<std::shared_ptr<IWBObj>> all;
  other->GetAllObjs(all);
  EXPECT_EQ(all.size(), 3u);
}

// The walk reaches a from the page and b from a. The entries for a in its own list and in b's are
// skipped because a's parent is the page; without that check a would be listed again and the walk
// might not end.
TEST_F(WBPageTest, ListingsSkipChildrenListsThatLeadBack) {
  auto a = Box(10, {0, 0, 5, 5});
  auto b = Box(10, {10, 0, 15, 5});
  b->SetParentIDEx(a->GetID(), false);
  page_->RemoveChild(b->GetID(), false);
  // Lists from a peer: a lists b and itself, b lists a (its ancestor).
  a->UpdateListUint64Attr(WBAttr::kElementChildren, {b->GetID(), a->GetID()}, false);
  b->UpdateListUint64Attr(WBAttr::kElementChildren, {a->GetID()}, false);
  a->SetSelectState(3, false);
  b->SetSelectState(3, false);
  std::list<std::shared_ptr<IWBObj>> all;
  page_->GetAllObjs(all);
  EXPECT_EQ(Ids(all), (std::vector<uint64_t>{a->GetID(), b->GetID()}));
  std::list<std::shared_ptr<IWBObj>> selected;
  page_->GetSelectedObjs(selected);
  EXPECT_EQ(Ids(selected), (std::vector<uint64_t>{a->GetID(), b->GetID()}));
  EXPECT_TRUE(Logged("which is not its parent: skipped"));
}

// The list starts as {a, b, c, d}. c and d already hold the two front places, so they cannot move
// forward. MoveFront({a, c}) puts both at the end in their old relative order, giving {b, d, a,
// c}.
TEST_F(WBPageTest, ZorderMovesOverTheCommonParent) {
  auto a = Box(10, {0, 0, 5, 5});
  auto b = Box(10, {0, 0, 5, 5});
  auto c = Box(10, {0, 0, 5, 5});
  auto d = Box(10, {0, 0, 5, 5});
  // Clears the mark that setup may have left: the query must not set it, the move must.
  page_->SetDirty(false);
  bool can = true;
  EXPECT_EQ(page_->CanMoveForward(can, {c->GetID(), d->GetID()}), 0u);
  EXPECT_FALSE(can);
  EXPECT_FALSE(page_->IsDirty());
  ASSERT_EQ(page_->MoveFront({a->GetID(), c->GetID()}), 0u);
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{b->GetID(), d->GetID(), a->GetID(), c->GetID()}));
  EXPECT_TRUE(page_->IsDirty());
  ASSERT_EQ(page_->MoveBack({b->GetID(), d->GetID()}), 0u);
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{b->GetID(), d->GetID(), a->GetID(), c->GetID()}));
  EXPECT_EQ(page_->MoveObjBack(c->GetID()), 0u);
  EXPECT_EQ(Children(*page_).front(), c->GetID());
  EXPECT_EQ(page_->MoveFront({}), 3u);
  EXPECT_EQ(page_->MoveFront({page_->GetID()}), 3u);
}

// a is listed by the group and c by the page, so no single list holds both and the call gives 3. A
// lone member moves within its group, from {a, b} to {b, a}.
TEST_F(WBPageTest, ZorderRefusesObjectsWithDifferentParents) {
  auto group = std::dynamic_pointer_cast<CWBObjGroup>(WBDataFactory::CreateWBObj(5));
  page_->AddObj(group);
  auto a = Box(10, {0, 0, 5, 5});
  auto b = Box(10, {10, 0, 15, 5});
  auto c = Box(10, {20, 0, 25, 5});
  group->Group({a, b}, true);
  const auto before = Children(*group);
  EXPECT_EQ(page_->MoveFront({a->GetID(), c->GetID()}), 3u);
  EXPECT_TRUE(Logged("[CWBPage::MoveFront] objs do not have a common parent"));
  EXPECT_EQ(Children(*group), before);
  EXPECT_EQ(page_->MoveFront({a->GetID()}), 0u);
  EXPECT_EQ(Children(*group).back(), a->GetID());
}

// SwapForwardsEvents(true) answers the former state, so each check reads the switch and leaves it
// on. The refused add matters too: if an early return left forwarding off, later changes would go
// unannounced.
TEST_F(WBPageTest, ForwardingIsOnAgainAfterEveryAddAndRemove) {
  auto group = std::dynamic_pointer_cast<CWBObjGroup>(WBDataFactory::CreateWBObj(5));
  page_->AddObj(group);
  auto member = Prepared<CWBObjGeneric>(10, {0, 0, 5, 5});
  member->SetParentID(group->GetID());
  ASSERT_EQ(page_->AddObj(member), 0u);
  EXPECT_TRUE(page_->SwapForwardsEvents(true));
  auto stranger = Prepared<CWBObjGeneric>(10, {0, 0, 5, 5});
  stranger->SetParentID(999);
  EXPECT_EQ(page_->AddObj(stranger), 6u);
  EXPECT_TRUE(page_->SwapForwardsEvents(true));
  page_->RemoveObj(member->GetID(), true);
  EXPECT_TRUE(page_->SwapForwardsEvents(true));
  observer_.events.clear();
  group->SetFillColor(5);
  EXPECT_EQ(observer_.events.size(), 1u);
}

// One object is held after its removal and another is still listed; clearing has to drop both
// kinds.
TEST_F(WBPageTest, ClearingForgetsEverything) {
  auto a = Box(10, {0, 0, 5, 5});
  page_->RemoveObj(a->GetID(), true);
  Box(10, {0, 0, 5, 5});
  page_->ClearObjs();
  uint32_t count = 1;
  page_->GetObjCount(count);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(page_->HoldsRemoved(a->GetID()));
  std::list<std::shared_ptr<IWBObj>> all;
  page_->GetAllObjs(all);
  EXPECT_TRUE(all.empty());
}

}  // namespace
}  // namespace wbsdk::data::test

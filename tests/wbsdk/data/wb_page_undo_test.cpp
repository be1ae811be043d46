// The page's undo and redo steps for recorded operations, applied directly.
#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_doc_test_support.h"

namespace wbsdk::data::test {
namespace {

using WBPageUndoTest = WBDocTest;

// Hands hand-made UserOperation records to the page's UndoOperation and RedoOperation and checks
// the objects, lists and events that result. A record names an element and its page; flags tell
// what was done, and two maps keyed by attribute number hold the values, before for undo and after
// for redo. The record does not carry the object itself, so a test first puts it on the page or
// removes it from there.
std::shared_ptr<IWBMutableAttrData> Color(uint64_t value) {
  return std::make_shared<WBUint64Attr>(value);
}

// Undo adds the box back before it writes the colour, so peers get the object ahead of the change
// to it.
TEST_F(WBPageUndoTest, UndoOfARemovalRestoresThenWritesTheBeforeValues) {
  auto box = Box(10, {100, 100, 200, 200});
  page_->RemoveObj(box->GetID(), false);
  UserOperation op(box->GetID(), page_->GetID());
  op.deleted = true;
  op.attribute_before[static_cast<uint32_t>(WBAttr::kFillColor)] = Color(7);
  op.attribute_after[static_cast<uint32_t>(WBAttr::kFillColor)] = Color(9);
  observer_.events.clear();
  page_->UndoOperation(box->GetID(), &op);
  std::shared_ptr<IWBObj> found;
  EXPECT_EQ(page_->GetObjByID(box->GetID(), found), 0u);
  uint32_t color = 0;
  box->GetFillColor(color);
  EXPECT_EQ(color, 7u);
  // The add, then the written-back value as one change, so that peers get it too.
  ASSERT_EQ(observer_.events.size(), 2u);
  EXPECT_EQ(observer_.events[0]->type_, WBDataEventType::kAddObj);
  EXPECT_EQ(observer_.events[1]->type_, WBDataEventType::kUpdateAttribute);
  EXPECT_EQ(observer_.events[1]->attr_keys_,
            std::set<uint32_t>{static_cast<uint32_t>(WBAttr::kFillColor)});
  EXPECT_EQ(Children(*page_), std::list<uint64_t>{box->GetID()});
  observer_.events.clear();
  page_->RedoOperation(box->GetID(), &op);
  ASSERT_EQ(observer_.events.size(), 1u);  // the removal alone: the value goes with the object
  EXPECT_EQ(observer_.events[0]->type_, WBDataEventType::kDeleteElement);
  EXPECT_EQ(page_->GetObjByID(box->GetID(), found), 3u);
  // The test still holds the box, so the after value 9 can be read from it although the page no
  // longer finds it and no attribute event was sent.
  box->GetFillColor(color);
  EXPECT_EQ(color, 9u);
}

// The two flags cancel out: the box is on the page before the undo and still there after the redo.
TEST_F(WBPageUndoTest, AnOperationBothAddedAndDeletedChangesNothing) {
  auto box = Box(10, {100, 100, 200, 200});
  UserOperation op(box->GetID(), page_->GetID());
  op.added = true;
  op.deleted = true;
  page_->UndoOperation(box->GetID(), &op);
  page_->RedoOperation(box->GetID(), &op);
  std::shared_ptr<IWBObj> found;
  EXPECT_EQ(page_->GetObjByID(box->GetID(), found), 0u);
}

// A matrix needs six floats, so the list of five is dropped and the old transform stays. The
// parameters entry is ignored, so the box still has none and GetTransformParams answers non-zero.
TEST_F(WBPageUndoTest, ATransformOfOtherThanSixFloatsIsNotAppliedAndParametersNeverAre) {
  auto box = Box(10, {100, 100, 200, 200});
  WBMatrix before{};
  box->GetTransform(before);
  UserOperation op(box->GetID(), page_->GetID());
  op.attribute_before[static_cast<uint32_t>(WBAttr::kTransform)] =
      std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 0, 0, 1, 5});
  op.attribute_before[static_cast<uint32_t>(WBAttr::kTransformParams)] =
      std::make_shared<WBFloatVectorAttr>(std::vector<float>{0, 2, 2, 0, 0});
  page_->UndoOperation(box->GetID(), &op);
  WBMatrix after{};
  box->GetTransform(after);
  EXPECT_EQ(after, before);
  WBTransformParams params{};
  EXPECT_NE(box->GetTransformParams(params), 0u);
  // Six floats move the object, and the index follows.
  op.attribute_before[static_cast<uint32_t>(WBAttr::kTransform)] =
      std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 0, 0, 1, 1500, 1500});
  page_->UndoOperation(box->GetID(), &op);
  std::list<std::shared_ptr<IWBObj>> hits;
  // The hit test looks through the spatial index, so a hit here, far from the box's first place
  // between 100 and 200, needs the index entry to have moved as well.
  page_->HitTestPoint({1500, 1500}, hits, 0);
  EXPECT_EQ(hits.size(), 1u);
}

// The redo compares the recorded members with the group's present list before it ungroups. With
// {a} against {a, b} it leaves the group alone, so an outdated record cannot break up a group that
// has changed since.
TEST_F(WBPageUndoTest, UngroupingWaitsForTheRecordedMembers) {
  auto group = std::dynamic_pointer_cast<CWBObjGroup>(WBDataFactory::CreateWBObj(5));
  group->SetTransformEx(kWBIdentity, false);
  page_->AddObj(group);
  auto a = Box(10, {0, 0, 5, 5});
  auto b = Box(10, {10, 0, 15, 5});
  group->Group({a, b}, false);
  UserOperation op(group->GetID(), page_->GetID());
  op.ungroup_mark = 1;
  op.members = {a->GetID()};
  page_->RedoOperation(group->GetID(), &op);
  EXPECT_EQ(Children(*group).size(), 2u);  // differs from the record: nothing done
  op.members = {a->GetID(), b->GetID()};
  page_->RedoOperation(group->GetID(), &op);
  EXPECT_TRUE(Children(*group).empty());
}

// Undoing a removal depends on the object the page kept, as the record has only its id. ClearObjs
// drops that object, so the undo finds nothing to add.
TEST_F(WBPageUndoTest, AfterClearingThereIsNothingToRestore) {
  auto box = Box(10, {100, 100, 200, 200});
  page_->RemoveObj(box->GetID(), false);
  page_->ClearObjs();
  UserOperation op(box->GetID(), page_->GetID());
  op.deleted = true;
  page_->UndoOperation(box->GetID(), &op);
  uint32_t count = 1;
  page_->GetObjCount(count);
  EXPECT_EQ(count, 0u);
}

// The record's element id equals the page id, which sends the values to the page's own attributes
// instead of to one of its objects.
TEST_F(WBPageUndoTest, APageRecordWritesThePagesOwnAttributes) {
  UserOperation op(page_->GetID(), page_->GetID());
  op.attribute_before[16] = std::make_shared<WBStringAttr>("before");
  op.attribute_after[16] = std::make_shared<WBStringAttr>("after");
  page_->RedoOperation(page_->GetID(), &op);
  std::string text;
  ASSERT_EQ(page_->Attributes().count(16), 1u);
  EXPECT_EQ(AttrDataAs<std::string>(page_->Attributes().at(16).get())->value, "after");
  page_->UndoOperation(page_->GetID(), &op);
  EXPECT_EQ(AttrDataAs<std::string>(page_->Attributes().at(16).get())->value, "before");
}

// A step of a recorded z-order move writes back the recorded order of the objects the page still
// lists, in the places they hold now; objects added or deleted since (by peers) are neither
// unlisted nor listed again. The announced change names the list as it was before the step.
TEST_F(WBPageUndoTest, AStepOfAMoveReordersOnlyTheObjectsStillListed) {
  const uint64_t a = Box(10, {0, 0, 10, 10})->GetID();
  const uint64_t b = Box(10, {0, 0, 10, 10})->GetID();
  const uint64_t c = Box(10, {0, 0, 10, 10})->GetID();
  const uint64_t d = Box(10, {0, 0, 10, 10})->GetID();
  // In the case "both" the page lists {d, b, a} and the record says {a, b, c}. c is no longer
  // listed and drops out; d is not in the record and keeps the first place; the places of b and a
  // are filled with a, then b, in recorded order, giving {d, a, b}.
  struct Case {
    const char* what;
    std::list<uint64_t> now;
    std::list<uint64_t> recorded;
    std::list<uint64_t> expected;
  };
  const Case cases[] = {
      {"an object added since", {b, a, c}, {a, b}, {a, b, c}},
      {"an object added between", {b, c, a}, {a, b}, {a, c, b}},
      {"an object deleted since", {c, a, d}, {a, b, c, d}, {a, c, d}},
      {"both", {d, b, a}, {a, b, c}, {d, a, b}},
  };
  const auto children = static_cast<uint32_t>(WBAttr::kElementChildren);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    page_->SetChildren(test.now, false);
    UserOperation op(page_->GetID(), page_->GetID());
    op.attribute_before[children] =
        std::make_shared<WBMutableAttrData<std::list<uint64_t>>>(test.recorded);
    // Cleared after the case's list is set, so the single event counted below is the step's own.
    observer_.events.clear();
    page_->UndoOperation(page_->GetID(), &op);
    EXPECT_EQ(Children(*page_), test.expected);
    ASSERT_EQ(observer_.events.size(), 1u);
    ASSERT_TRUE(observer_.events[0]->children_before_);
    EXPECT_EQ(*observer_.events[0]->children_before_, test.now);
    EXPECT_EQ(observer_.events[0]->children_owner_, page_->GetID());
  }
}

}  // namespace
}  // namespace wbsdk::data::test

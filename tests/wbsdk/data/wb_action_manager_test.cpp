// The undo recorder: merging records of one element, the bounded histories and the lookup of a
// rejected operation.
#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "wbsdk/src/data/wb_action_manager.h"

namespace wbsdk::data::test {
namespace {

// Feeds small records to the undo recorder and looks at its groups. AddOperation gathers records
// in a pending group keyed by element id, CommitOperations closes that group into the undo
// history, and PopUndo moves the newest undo group over to redo. Change builds the usual record,
// one attribute key with its value before and after; tests of the added and deleted marks build
// theirs by hand.
std::unique_ptr<UserOperation> Change(uint64_t id, uint32_t key, uint32_t before, uint32_t after) {
  auto op = std::make_unique<UserOperation>(id, 0x50);
  op->attribute_before[key] = std::make_shared<WBUint32Attr>(before);
  op->attribute_after[key] = std::make_shared<WBUint32Attr>(after);
  return op;
}

// The cast result is used unchecked, so the holder must be a uint32_t one, as those made by Change
// are.
uint32_t Value(const std::shared_ptr<IWBMutableAttrData>& data) {
  return AttrDataAs<uint32_t>(data.get())->value;
}

// The steps 10 to 11 and 11 to 12 become one record, 10 to 12, so a single undo goes back to the
// value before the first change.
TEST(ActionManagerTest, TwoChangesOfOneKeyKeepTheFirstBeforeAndTheLastAfter) {
  ActionManager manager(100, 100);
  manager.AddOperation(Change(1, 12, 10, 11));
  manager.AddOperation(Change(1, 12, 11, 12));
  ASSERT_NE(manager.Pending(), nullptr);
  ASSERT_EQ(manager.Pending()->operations.size(), 1u);
  const auto& op = *manager.Pending()->operations.at(1);
  EXPECT_EQ(Value(op.attribute_before.at(12)), 10u);
  EXPECT_EQ(Value(op.attribute_after.at(12)), 12u);
}

// The marks add up: the later deletion neither clears the added mark nor removes the record from
// the group.
TEST(ActionManagerTest, MarksMergeAndAnAddedThenDeletedRecordKeepsBoth) {
  ActionManager manager(100, 100);
  auto added = std::make_unique<UserOperation>(1, 0x50);
  added->added = true;
  auto deleted = std::make_unique<UserOperation>(1, 0x50);
  deleted->deleted = true;
  manager.AddOperation(std::move(added));
  manager.AddOperation(std::move(deleted));
  const auto& op = *manager.Pending()->operations.at(1);
  EXPECT_TRUE(op.added);
  EXPECT_TRUE(op.deleted);
}

TEST(ActionManagerTest, HistoriesKeepAHundredGroups) {
  ActionManager manager(100, 100);
  // Ids 0 to 100 make 101 groups against a limit of 100, so the last commit pushes out the group
  // of id 0. The front of the list is the oldest group.
  for (uint64_t i = 0; i < 101; ++i) {
    manager.AddOperation(Change(i, 12, 0, 1));
    manager.CommitOperations();
  }
  EXPECT_EQ(manager.UndoCount(), 100u);
  EXPECT_EQ(manager.UndoList().front()->operations.count(0), 0u);  // the first is gone
  EXPECT_EQ(manager.UndoList().front()->operations.count(1), 1u);
  // One pop more than there are groups: the last one finds the undo history empty and leaves the
  // redo count at 100.
  for (int i = 0; i < 101; ++i) manager.PopUndo();
  EXPECT_EQ(manager.RedoCount(), 100u);
  EXPECT_EQ(manager.UndoCount(), 0u);
  manager.AddOperation(Change(7, 12, 0, 1));  // any new record ends redo
  EXPECT_FALSE(manager.CanRedo());
}

TEST(ActionManagerTest, PopUndoCommitsThePendingGroupFirst) {
  ActionManager manager(100, 100);
  manager.AddOperation(Change(1, 12, 0, 1));
  // Nothing was committed here, so the popped group can only come from the pending one. It is
  // returned to the caller and also counted as redoable.
  auto group = manager.PopUndo();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->operations.count(1));
  EXPECT_EQ(manager.Pending(), nullptr);
  EXPECT_EQ(manager.RedoCount(), 1u);
}

TEST(ActionManagerTest, FindOperationTakesTheNewestMatchingUndoGroup) {
  ActionManager manager(100, 100);
  auto page_added = std::make_unique<UserOperation>(0x50, 0x50);
  page_added->added = true;
  manager.AddOperation(std::move(page_added));
  manager.CommitOperations();
  manager.AddOperation(Change(0x50, 16, 0, 1));
  manager.CommitOperations();
  // The newer group holds just an attribute change and is passed over; the older one carries the
  // added mark and is taken out of the history, which leaves one group.
  auto found = manager.FindOperation(0x50, ActionManager::kPageAdded);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->operations.at(0x50)->added);
  EXPECT_EQ(manager.UndoCount(), 1u);
  EXPECT_EQ(manager.FindOperation(0x50, ActionManager::kPageDeleted), nullptr);
  // A match among the redoable groups is dropped and nothing is returned.
  manager.PopUndo();
  EXPECT_EQ(manager.FindOperation(0x50, ActionManager::kAttributeChanged), nullptr);
  EXPECT_EQ(manager.RedoCount(), 0u);
}

TEST(ActionManagerTest, AMissingAfterValueIsLoggedAndSkipped) {
  CapturingLogger logger;
  WBSdkContext context;
  context.SetLogger(&logger);
  // Declared after the logger and the context, so it is destroyed before them and the logger
  // outlives the scope that uses it.
  ScopedWBSdkContext scope(context);
  ActionManager manager(100, 100);
  // Gives element 1 a pending record first, so that the broken record has something to merge into.
  manager.AddOperation(Change(1, 12, 0, 1));
  auto broken = std::make_unique<UserOperation>(1, 0x50);
  broken->attribute_before[13] = nullptr;
  manager.AddOperation(std::move(broken));
  // The key must be absent altogether, not present with a null holder.
  EXPECT_EQ(manager.Pending()->operations.at(1)->attribute_after.count(13), 0u);
  ASSERT_FALSE(logger.lines.empty());
  EXPECT_EQ(logger.lines.back().second,
            "[ActionManager::AddOperation], attr_key 13 not found in attribute_after");
}

}  // namespace
}  // namespace wbsdk::data::test

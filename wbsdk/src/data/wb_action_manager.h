// The undo recorder of a document: the user's changes collect in a pending group, one record
// per element, until the front end commits the group; committed groups can be undone and redone.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "wbsdk/src/data/wb_data_event.h"

namespace wbsdk::data {

struct UserOperationGroup {
  UserOperationGroup() { operations.max_load_factor(1.0f); }
  std::unordered_map<uint64_t, std::unique_ptr<UserOperation>> operations;
};

class ActionManager {
 public:
  // What FindOperation looks for.
  enum Kind : uint32_t {
    kPageAdded = 1,
    kElementAdded = 2,
    kPageDeleted = 3,
    kAttributeChanged = 4,
    // An element deleted (`deleted`): the object deletions a refusal takes back.
    kElementDeleted = 5,
  };

  ActionManager(uint64_t undo_capacity, uint64_t redo_capacity)
      : undo_capacity_(undo_capacity), redo_capacity_(redo_capacity) {}

  // Adds the record to the pending group, merged with the element's earlier record there: the
  // first before-value and the last after-value of each key stay. Empties the redo history.
  void AddOperation(std::unique_ptr<UserOperation> operation);
  void CommitOperations();
  bool CanUndo() const { return !undo_list_.empty(); }
  bool CanRedo() const { return !redo_list_.empty(); }
  // Commits, then moves the newest undoable (redoable) group across and returns it.
  std::shared_ptr<UserOperationGroup> PopUndo();
  std::shared_ptr<UserOperationGroup> PopRedo();
  // Takes the newest undoable group with a matching record out of the history; a match among
  // the redoable groups is dropped and nothing is returned.
  std::shared_ptr<UserOperationGroup> FindOperation(uint64_t element_id, uint32_t kind);

  const UserOperationGroup* Pending() const { return pending_.get(); }
  size_t UndoCount() const { return undo_list_.size(); }
  size_t RedoCount() const { return redo_list_.size(); }
  const std::list<std::shared_ptr<UserOperationGroup>>& UndoList() const { return undo_list_; }

 private:
  std::unique_ptr<UserOperationGroup> pending_;
  uint64_t undo_capacity_;
  std::list<std::shared_ptr<UserOperationGroup>> undo_list_;
  uint64_t redo_capacity_;
  std::list<std::shared_ptr<UserOperationGroup>> redo_list_;
};

}  // namespace wbsdk::data

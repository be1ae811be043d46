// The undo recorder's pending group, histories and lookup.
#include "wbsdk/src/data/wb_action_manager.h"

#include <utility>

#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Collects edits into one pending group, merging the records of an element, and moves committed
// groups between two bounded histories. A record goes from AddOperation into the pending group,
// CommitOperations puts that group at the back of the undo list, and PopUndo and PopRedo pass it
// back and forth. Redo groups exist only while nothing is pending, because a new record empties
// that list and PopUndo commits before it adds to it.
constexpr int kLogError = 3;

// HasMatch has already found the record under the id, so the page kinds ask in addition that its
// page is that same id. An unlisted kind accepts any record.
bool Matches(const UserOperation& op, uint64_t id, uint32_t kind) {
  switch (kind) {
    case ActionManager::kPageAdded: return op.page_id == id && op.added;
    case ActionManager::kElementAdded: return op.added;
    case ActionManager::kPageDeleted: return op.page_id == id && op.deleted;
    case ActionManager::kAttributeChanged: return !op.added && !op.deleted;
    case ActionManager::kElementDeleted: return op.deleted;
    default: return true;
  }
}

bool HasMatch(const UserOperationGroup& group, uint64_t id, uint32_t kind) {
  auto it = group.operations.find(id);
  return it != group.operations.end() && it->second && Matches(*it->second, id, kind);
}

void PushBounded(std::list<std::shared_ptr<UserOperationGroup>>& list, uint64_t capacity,
                 std::shared_ptr<UserOperationGroup> group) {
  // The emptiness test keeps pop_front off an empty list; with capacity 0 the list therefore still
  // holds one group, the newest.
  if (list.size() >= capacity && !list.empty()) list.pop_front();
  list.push_back(std::move(group));
}

void Merge(UserOperation& existing, UserOperation& added) {
  if (added.deleted) {
    existing.deleted = true;
  } else if (added.added) {
    existing.added = true;
  } else if (added.group_mark) {
    existing.group_mark = 1;
    existing.members.swap(added.members);
  } else if (added.ungroup_mark) {
    existing.ungroup_mark = 1;
    existing.members.swap(added.members);
  } else {
    // Changing a key from 1 to 2 and later from 2 to 3 leaves before 1 and after 3.
    for (auto& [key, before] : added.attribute_before) {
      auto after = added.attribute_after.find(key);
      if (after == added.attribute_after.end()) {
        util::SdkLog(kLogError,
                     "[ActionManager::AddOperation], attr_key %u not found in attribute_after",
                     key);
        continue;
      }
      existing.attribute_before.emplace(key, before);  // keeps an earlier before-value
      existing.attribute_after[key] = after->second;
    }
  }
}

}  // namespace

void ActionManager::AddOperation(std::unique_ptr<UserOperation> operation) {
  if (!operation) return;
  redo_list_.clear();
  if (!pending_) pending_ = std::make_unique<UserOperationGroup>();
  auto& slot = pending_->operations[operation->element_id];
  if (!slot) {
    slot = std::move(operation);
    return;
  }
  Merge(*slot, *operation);
}

void ActionManager::CommitOperations() {
  if (!pending_) return;
  // The move leaves pending_ null, so the next record starts a new group.
  PushBounded(undo_list_, undo_capacity_, std::shared_ptr<UserOperationGroup>(std::move(pending_)));
}

std::shared_ptr<UserOperationGroup> ActionManager::PopUndo() {
  CommitOperations();
  if (undo_list_.empty()) return nullptr;
  auto group = undo_list_.back();
  undo_list_.pop_back();
  PushBounded(redo_list_, redo_capacity_, group);
  return group;
}

std::shared_ptr<UserOperationGroup> ActionManager::PopRedo() {
  if (redo_list_.empty()) return nullptr;
  auto group = redo_list_.back();
  redo_list_.pop_back();
  PushBounded(undo_list_, undo_capacity_, group);
  return group;
}

std::shared_ptr<UserOperationGroup> ActionManager::FindOperation(uint64_t element_id,
                                                                 uint32_t kind) {
  for (auto it = undo_list_.rbegin(); it != undo_list_.rend(); ++it) {
    if (*it && HasMatch(**it, element_id, kind)) {
      auto group = *it;
      // The base() of the next reverse iterator points at the same group as it, in the form erase
      // takes.
      undo_list_.erase(std::next(it).base());
      return group;
    }
  }
  // The front group was undone first, so this walk too runs from the newest change to older ones.
  for (auto it = redo_list_.begin(); it != redo_list_.end(); ++it) {
    if (*it && HasMatch(**it, element_id, kind)) {
      redo_list_.erase(it);
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace wbsdk::data

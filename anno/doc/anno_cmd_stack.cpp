// The command stack: executing, undoing and redoing commands, the depth limit of the undo list,
// and the position counter.
#include "anno/doc/anno_cmd_stack.h"

#include <utility>

#include "engine/anno_log.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// Destroys the commands after the list is empty, so that a destructor that reaches back into the
// stack finds it consistent.
void DestroyAll(std::list<std::unique_ptr<CAnnoCmd>>& list) {
  std::list<std::unique_ptr<CAnnoCmd>> doomed = std::move(list);
  list.clear();
  doomed.clear();
}

}  // namespace

CAnnoCmdStackImpl::~CAnnoCmdStackImpl() { Clear(); }

CAnnoCmd* CAnnoCmdStackImpl::GetUndoCmd() const {
  return undo_.empty() ? nullptr : undo_.back().get();
}

CAnnoCmd* CAnnoCmdStackImpl::GetRedoCmd() const {
  return redo_.empty() ? nullptr : redo_.back().get();
}

void CAnnoCmdStackImpl::Push(std::unique_ptr<CAnnoCmd> command) {
  while (undo_.size() > depth_limit_) undo_.pop_front();
  undo_.push_back(std::move(command));
  ++position_;
}

uint32_t CAnnoCmdStackImpl::Execute(std::unique_ptr<CAnnoCmd> command) {
  if (!command) return kFailed;
  if (command->Do() != kOk) {
    ANNO_LOG_INFO("[CAnnoCmdStackImpl::Execute] %s did not apply; not kept", command->Name());
    return kFailed;
  }
  // A command that applied but keeps no history (a fading stroke) still answers 1: there is
  // nothing the caller could undo.
  if (!command->IsUndoable()) return kFailed;
  DestroyAll(redo_);
  Push(std::move(command));
  return kOk;
}

uint32_t CAnnoCmdStackImpl::Undo() {
  if (undo_.empty()) return kFailed;
  // Off the list before it runs: whatever the views do while it reports, it is ours alone.
  std::unique_ptr<CAnnoCmd> command = std::move(undo_.back());
  undo_.pop_back();
  --position_;
  if (command->Undo() == kOk) {
    redo_.push_back(std::move(command));
    return kOk;
  }
  ANNO_LOG_WARNING("[CAnnoCmdStackImpl::Undo] %s could not be undone; dropped from the history",
                   command->Name());
  return kOk;
}

uint32_t CAnnoCmdStackImpl::Redo() {
  if (redo_.empty()) return kFailed;
  std::unique_ptr<CAnnoCmd> command = std::move(redo_.back());
  redo_.pop_back();
  if (command->Redo() == kOk) {
    Push(std::move(command));
    return kOk;
  }
  ANNO_LOG_WARNING("[CAnnoCmdStackImpl::Redo] %s could not be redone; dropped from the history",
                   command->Name());
  return kOk;
}

uint32_t CAnnoCmdStackImpl::Clear() {
  DestroyAll(redo_);
  DestroyAll(undo_);
  position_ = 0;
  return kOk;
}

void CAnnoCmdStackImpl::ForEachCommand(
    const std::function<void(const CAnnoCmd&)>& visit) const {
  for (const CmdList* list : {&undo_, &redo_}) {
    for (const std::unique_ptr<CAnnoCmd>& command : *list) visit(*command);
  }
}

void CAnnoCmdStackImpl::ForEachCommand(const std::function<void(CAnnoCmd&)>& visit) {
  for (CmdList* list : {&undo_, &redo_}) {
    for (std::unique_ptr<CAnnoCmd>& command : *list) visit(*command);
  }
}

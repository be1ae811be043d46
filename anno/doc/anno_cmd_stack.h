// Undoable commands and the command stack: CAnnoCmd, the stack interface CAnnoCmdStack and its
// implementation with an undo list bounded by a depth limit and a redo list.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class CAnnoDocCmd;

// A change that can do, undo and redo itself. Each operation answers 0 when it applied and
// nonzero when it did not.
class CAnnoCmd {
 public:
  virtual uint32_t Do() = 0;
  virtual uint32_t Redo() = 0;
  virtual uint32_t Undo() = 0;
  virtual ~CAnnoCmd() = default;

  // Whether a command whose Do applied is kept for undo.
  virtual bool IsUndoable() const { return true; }
  // The class name, for log lines.
  virtual const char* Name() const = 0;
  // The document-command face, or null for other commands.
  virtual CAnnoDocCmd* AsDocCmd() { return nullptr; }
  virtual const CAnnoDocCmd* AsDocCmd() const { return nullptr; }

 protected:
  CAnnoCmd() = default;
  CAnnoCmd(const CAnnoCmd&) = delete;
  CAnnoCmd& operator=(const CAnnoCmd&) = delete;
};

// The stack interface, operations in slot order. The stack owns every command handed to it.
class CAnnoCmdStack {
 public:
  virtual void SetDepthLimit(uint16_t limit) = 0;
  virtual uint16_t GetDepthLimit() const = 0;
  // The newest command of the undo (redo) list, still owned by the stack; null when empty.
  virtual CAnnoCmd* GetUndoCmd() const = 0;
  virtual CAnnoCmd* GetRedoCmd() const = 0;
  virtual bool IsModified() const = 0;
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  virtual uint32_t Undo() = 0;
  virtual uint32_t Redo() = 0;
  virtual uint32_t Execute(std::unique_ptr<CAnnoCmd> command) = 0;
  virtual uint32_t Clear() = 0;
  virtual ~CAnnoCmdStack() = default;
  // Every command of the undo and then of the redo list, oldest first.
  virtual void ForEachCommand(const std::function<void(const CAnnoCmd&)>& visit) const = 0;
  virtual void ForEachCommand(const std::function<void(CAnnoCmd&)>& visit) = 0;

 protected:
  CAnnoCmdStack() = default;
  CAnnoCmdStack(const CAnnoCmdStack&) = delete;
  CAnnoCmdStack& operator=(const CAnnoCmdStack&) = delete;
};

// Each command lives on exactly one list, or is destroyed. The undo list holds at most the depth
// limit plus one commands: a push first drops the oldest commands while the list holds more than
// the limit, then appends.
//
// A command that fails its undo or redo is dropped from the history (it no longer matches the
// document), but Undo and Redo still answer 0: the step was taken, and the host and the tools
// treat the step itself as the result. The drop is logged.
class CAnnoCmdStackImpl final : public CAnnoCmdStack {
 public:
  static constexpr uint16_t kDefaultDepthLimit = 100;

  CAnnoCmdStackImpl() = default;
  ~CAnnoCmdStackImpl() override;

  // Takes effect at the next push.
  void SetDepthLimit(uint16_t limit) override { depth_limit_ = limit; }
  uint16_t GetDepthLimit() const override { return depth_limit_; }
  CAnnoCmd* GetUndoCmd() const override;
  CAnnoCmd* GetRedoCmd() const override;
  // The position counter is not 0: pushes raise it, undos lower it, Clear resets it.
  bool IsModified() const override { return position_ != 0; }
  bool CanUndo() const override { return !undo_.empty(); }
  bool CanRedo() const override { return !redo_.empty(); }
  // 1 with an empty undo list; otherwise undoes the newest command (which moves to the redo list
  // when its undo applied) and answers 0.
  uint32_t Undo() override;
  // 1 with an empty redo list; otherwise redoes the newest redo command (pushed onto the undo
  // list when it applied; the redo list is kept) and answers 0.
  uint32_t Redo() override;
  // 1 for null. Runs Do: when it applied and the command is undoable, the redo list is cleared,
  // the command pushed and the answer is 0. Otherwise the command is destroyed and the answer 1.
  uint32_t Execute(std::unique_ptr<CAnnoCmd> command) override;
  // Destroys every command (redo list first); the position counter becomes 0. 0.
  uint32_t Clear() override;

  void ForEachCommand(const std::function<void(const CAnnoCmd&)>& visit) const override;
  void ForEachCommand(const std::function<void(CAnnoCmd&)>& visit) override;

  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }

 private:
  using CmdList = std::list<std::unique_ptr<CAnnoCmd>>;

  void Push(std::unique_ptr<CAnnoCmd> command);

  CmdList undo_;  // oldest first
  CmdList redo_;  // oldest first; the newest is the next to redo
  uint16_t depth_limit_ = kDefaultDepthLimit;
  int32_t position_ = 0;
};

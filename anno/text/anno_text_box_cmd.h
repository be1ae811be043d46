// The undoable edits of an in-canvas text box: one typed unit, a deleted range, and a pasted
// text that may replace the selection. Commands keep no reference to the box; every call gets it.
#pragma once

#include <cstdint>
#include <string>

class CAnnoTextBoxImpl;

class CAnnoTextBoxCmd {
 public:
  virtual ~CAnnoTextBoxCmd() = default;
  virtual void Apply(CAnnoTextBoxImpl& box) = 0;
  virtual void Revert(CAnnoTextBoxImpl& box) = 0;
  // Whether a reverted command may be redone.
  virtual bool IsRedoable() const = 0;
};

class CAnnoTextBoxInsertCmd final : public CAnnoTextBoxCmd {
 public:
  CAnnoTextBoxInsertCmd(uint32_t unit, uint32_t position) : unit_(unit), position_(position) {}
  void Apply(CAnnoTextBoxImpl& box) override;
  // Takes the unit back; when it had joined the stop of the letter before it (a combining mark),
  // the whole stop goes and the command is not redone.
  void Revert(CAnnoTextBoxImpl& box) override;
  bool IsRedoable() const override { return redoable_; }

 private:
  uint32_t unit_;
  uint32_t position_;
  bool redoable_ = true;
};

class CAnnoTextBoxDeleteCmd final : public CAnnoTextBoxCmd {
 public:
  CAnnoTextBoxDeleteCmd(uint32_t start, uint32_t length) : start_(start), length_(length) {}
  void Apply(CAnnoTextBoxImpl& box) override;
  void Revert(CAnnoTextBoxImpl& box) override;
  bool IsRedoable() const override { return true; }
  const std::wstring& DeletedText() const { return deleted_text_; }

 private:
  std::wstring deleted_text_;
  uint32_t start_;
  uint32_t length_;
};

class CAnnoTextBoxPasteCmd final : public CAnnoTextBoxCmd {
 public:
  explicit CAnnoTextBoxPasteCmd(std::wstring text) : pasted_text_(std::move(text)) {}
  // Replaces the selection, if any, and inserts the text at the caret.
  void Apply(CAnnoTextBoxImpl& box) override;
  void Revert(CAnnoTextBoxImpl& box) override;
  bool IsRedoable() const override { return true; }

 private:
  std::wstring pasted_text_;
  uint32_t position_ = 0;
  std::wstring replaced_text_;
};

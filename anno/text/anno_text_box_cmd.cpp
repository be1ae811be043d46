// The text box's edit commands over its run-editing primitives.
#include "anno/text/anno_text_box_cmd.h"

#include <vector>

#include "anno/text/anno_text_box_impl.h"

namespace {

std::wstring Joined(const std::vector<CAnnoTextRun>& runs) {
  std::wstring text;
  for (const CAnnoTextRun& run : runs) text += run.text;
  return text;
}

}  // namespace

void CAnnoTextBoxInsertCmd::Apply(CAnnoTextBoxImpl& box) {
  box.InsertChar(unit_, position_);
  // Redone after later edits, the unit may have gone before a surrogate pair now at its place:
  // the undo takes it from where it went.
  const uint32_t at = box.GetCaret() - 1;
  if (at + 1 == position_) position_ = at;
}

void CAnnoTextBoxInsertCmd::Revert(CAnnoTextBoxImpl& box) {
  if (!box.RemoveTypedChar(unit_, position_)) redoable_ = false;
}

void CAnnoTextBoxDeleteCmd::Apply(CAnnoTextBoxImpl& box) {
  const std::vector<CAnnoTextRun> removed = box.DeleteRange(start_, length_);
  if (!removed.empty()) {
    deleted_text_ = Joined(removed);
    // A range redone after later edits is widened to whole surrogate pairs: the undo puts back
    // what went, where it went.
    start_ = box.GetCaret();
    length_ = static_cast<uint32_t>(deleted_text_.size());
  }
}

void CAnnoTextBoxDeleteCmd::Revert(CAnnoTextBoxImpl& box) {
  if (!deleted_text_.empty()) box.InsertString(deleted_text_, start_);
  box.SetCaret(start_ + length_);
}

void CAnnoTextBoxPasteCmd::Apply(CAnnoTextBoxImpl& box) {
  uint32_t start = 0;
  int32_t length = 0;
  box.GetSelection(start, length);
  if (length >= 1) replaced_text_ = Joined(box.DeleteRange(start, static_cast<uint32_t>(length)));
  position_ = box.GetCaret();
  box.InsertString(pasted_text_, position_);
  box.SetCaret(position_ + static_cast<uint32_t>(pasted_text_.size()));
}

void CAnnoTextBoxPasteCmd::Revert(CAnnoTextBoxImpl& box) {
  box.DeleteRange(position_, static_cast<uint32_t>(pasted_text_.size()));
  if (!replaced_text_.empty()) box.InsertString(replaced_text_, position_);
  box.SetCaret(position_ + static_cast<uint32_t>(replaced_text_.size()));
}

// The inline editor a tool holds, and the text editor that types into existing shapes and text
// boxes: opening on the object under a point, and recording what the typing changed.
#include "anno/tools/anno_text_edit.h"

#include <utility>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_textbox.h"
#include "anno/doc/anno_transform.h"
#include "anno/text/anno_text_frame.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool.h"
#include "anno/tools/anno_tool_format.h"

namespace {

constexpr uint32_t kFailed = 1;

// Shapes whose class carries text, and text boxes; strokes, lines, stamps and groups carry none.
bool CanHoldText(const CAnnoObj& object) {
  const auto* shape = dynamic_cast<const CAnnoObjAutoShape*>(&object);
  return shape != nullptr && shape->CanHoldText();
}

}  // namespace

// ---- The held editor ----------------------------------------------------------------------------

CAnnoTextInputHolder::~CAnnoTextInputHolder() { Discard(); }

bool CAnnoTextInputHolder::Open(CAnnoTextInputObserver& observer) {
  Discard();
  input_ = CreateAnnoTextInput();
  if (!input_) return false;
  input_->SetObserver(&observer);
  return true;
}

void CAnnoTextInputHolder::Close() {
  if (!input_) return;
  input_->SetObserver(nullptr);
  retired_ = std::move(input_);
}

void CAnnoTextInputHolder::Discard() {
  Close();
  retired_.reset();
}

uint32_t CAnnoTextInputHolder::EndEditing() {
  if (!input_) return 0;
  // The editor may report to an observer that closes it: keep it alive until the call is over.
  CAnnoTextInput* input = input_.get();
  const uint32_t result = input->EndEditing();
  if (retired_.get() == input) retired_.reset();
  return result;
}

// ---- The text editor ----------------------------------------------------------------------------

CAnnoTextEdit::~CAnnoTextEdit() = default;

uint32_t CAnnoTextEdit::BeginEditAt(const tagAnnoPoint& point) {
  if (input_.IsOpen()) return kFailed;
  CAnnoCmdObserver* owner = tool_.Owner();
  if (owner == nullptr) return kFailed;
  tagAnnoDocQuery query;
  query.point = &point;
  bool handled = false;
  uint32_t result = owner->OnCmd(kAnnoToolCmdHitTestObjBounds, &query, handled);
  object_ = std::move(query.answer);
  if (!object_) return result;
  // An object without text is not kept: nothing would let go of it before the next edit.
  if (!CanHoldText(*object_)) {
    object_.Reset();
    return result;
  }
  if (!input_.Open(*this)) {
    object_.Reset();
    return result | kFailed;
  }
  state_ = kAnnoEditTypingBegan;
  result |= tool_.OnEditStateChanged(kAnnoEditTypingBegan);
  result |= owner->OnCmd(kAnnoToolCmdMarkPageObj, object_.Get(), handled);
  result |= owner->OnCmd(kAnnoToolCmdEndEditObj, object_.Get(), handled);
  const uint32_t begun = BeginOnObject(*owner);
  if (begun == 0) return result;
  // An editor that did not open reports no end: end the edit here, so that the object's text is
  // shown again and the tool does not wait for typing that cannot come.
  result |= owner->OnCmd(kAnnoToolCmdUnmarkPageObj, object_.Get(), handled);
  input_.Discard();
  return result | begun | Finish();
}

uint32_t CAnnoTextEdit::BeginOnObject(CAnnoCmdObserver& owner) {
  CAnnoTextInput* input = input_.Get();
  tagAnnoWindow window = owner.GetViewTransform();
  window.native_window = owner.GetWindowHandle();
  window.offset = {0.0f, 0.0f};
  // A text box's editor sits on its frame; a shape's editor on the shape.
  window.rect = object_->Kind() == AnnoObjKind::kTextbox ? tagAnnoRect{0, 0, 0, 0}
                                                         : object_->GetSelectionRect();
  const uint32_t flag = (tool_.Flags() & kAnnoToolTextInputFlag) != 0 ? 1 : 0;
  if (CAnnoTextFrame* frame = object_->TextFrame()) {
    const CAnnoTransform* transform = object_->Transform();
    if (transform == nullptr) return kFailed;
    tagAnnoFillFormat fill{};
    if (const CAnnoFillFormat* format = object_->FillFormat()) fill = format->Record();
    return input->BeginEditingTextFrame(&window, &fill, frame, &transform->Matrix(), flag);
  }
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  tagAnnoRect size{};
  tool_.CopyFormat(size, format);
  return input->BeginEditing(&window, &format, flag);
}

uint32_t CAnnoTextEdit::OnTextInputEnd(CAnnoTextFrame* frame) {
  if (!object_) return Finish();
  CAnnoCmdObserver* owner = tool_.Owner();
  // Without owner nothing can be recorded, but the edit is over all the same.
  if (owner == nullptr) return kFailed | Finish();
  bool handled = false;
  uint32_t result = owner->OnCmd(kAnnoToolCmdUnmarkPageObj, object_.Get(), handled);
  uint8_t text_changed = 0;
  uint8_t moved = 0;
  if (frame != nullptr) {
    CAnnoObjTextbox::CompareFrames(object_->TextFrame(), *frame, text_changed, moved);
  }
  if (frame == nullptr || (text_changed == 0 && moved == 0)) {
    result |= owner->OnCmd(kAnnoToolCmdRedraw, object_.Get(), handled);
  } else if (object_->Kind() == AnnoObjKind::kTextbox) {
    result |= EndInTextBox(*frame, text_changed != 0, *owner);
  } else {
    result |= EndInShape(*frame, text_changed != 0, *owner);
  }
  return result | Finish();
}

uint32_t CAnnoTextEdit::EndInTextBox(CAnnoTextFrame& frame, bool text_changed,
                                     CAnnoCmdObserver& owner) {
  const auto* box = dynamic_cast<const CAnnoObjAutoShape*>(object_.Get());
  if (box == nullptr) return kFailed;
  // The box is placed where the editor left the frame: its own rectangle mapped onto the typed
  // frame's, which keeps the base rectangle of the frame it had.
  auto transform = MakeAnnoRef<CAnnoTransform>();
  uint32_t result = SetRectMapping(box->ShapeRect().rect, frame.Record().rect, *transform);
  CAnnoObj::CAnnoCmdHandler& handler = object_->CmdHandler();
  if (text_changed) {
    const CAnnoTextFrame* current = object_->TextFrame();
    frame.MutableRecord().rect = current != nullptr ? current->Record().rect
                                                    : box->ShapeRect().rect;
    handler.ReplaceTextFrame(&frame);
  }
  handler.MarkModified(transform.Get());
  bool handled = false;
  return result | owner.OnCmd(kAnnoToolCmdChangeObj, object_.Get(), handled);
}

uint32_t CAnnoTextEdit::EndInShape(CAnnoTextFrame& frame, bool text_changed,
                                   CAnnoCmdObserver& owner) {
  bool handled = false;
  if (!text_changed) return owner.OnCmd(kAnnoToolCmdRedraw, object_.Get(), handled);
  uint32_t result = 0;
  if (CAnnoTransform* transform = object_->Transform()) {
    tagAnnoRect rect = frame.Record().rect;
    result |= transform->UnmapRect(rect);
    frame.MutableRecord().rect = rect;
    result |= frame.SetTransform(*transform);
  }
  object_->CmdHandler().ReplaceTextFrame(&frame);
  return result | owner.OnCmd(kAnnoToolCmdChangeObj, object_.Get(), handled);
}

uint32_t CAnnoTextEdit::Finish() {
  object_.Reset();
  input_.Close();
  state_ = kAnnoEditTypingEnded;
  return tool_.OnEditStateChanged(kAnnoEditTypingEnded);
}

uint32_t CAnnoTextEdit::EndEditing() { return input_.EndEditing(); }

uint32_t CAnnoTextEdit::ApplyToolFormat() {
  if (state_ == kAnnoEditTypingBegan && input_.IsOpen()) {
    input_.Get()->ApplyToolFormat(&tool_.Format());
  }
  return 0;
}

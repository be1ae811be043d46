// The text box tool: input, the editor it opens at a click, and the text box made from what was
// typed.
#include "anno/tools/anno_tool_textbox.h"

#include "anno/doc/anno_obj_textbox.h"
#include "anno/doc/anno_transform.h"
#include "anno/text/anno_text_frame.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_format.h"
#include "anno/tools/anno_tool_message.h"

namespace {

constexpr uint32_t kFailed = 1;
constexpr uint8_t kFontSize = 12;
constexpr char16_t kFontFace[] = u"Verdana";
// The object kind the owner makes for a typed frame.
constexpr uint32_t kTextboxKind = static_cast<uint32_t>(AnnoObjKind::kTextbox);

}  // namespace

CAnnoToolTextbox::CAnnoToolTextbox(const CAnnoAppSettings* settings)
    : CAnnoTool(kToolType, settings) {}

CAnnoToolTextbox::~CAnnoToolTextbox() = default;

uint32_t CAnnoToolTextbox::InitFormat() {
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  format.font = AnnoToolFont(kFontSize, kFontFace);
  // The descriptor's length is not carried by SetFormat: the tool's own descriptor starts
  // cleared with it. SetFormat then scales the font size (host units) by the display scale.
  format_.font.descriptor = format.font.descriptor;
  return SetFormat({}, format);
}

uint32_t CAnnoToolTextbox::EndEditing(CAnnoTool*) { return input_.EndEditing(); }

uint32_t CAnnoToolTextbox::OnFormatChanged(const tagAnnoRect& /*size*/,
                                           const tagAnnoToolFormat& /*format*/) {
  return ApplyFormatToTextInput();
}

uint32_t CAnnoToolTextbox::ApplyFormatToTextInput() {
  if (DrawingState() == kAnnoToolEditingText && input_.IsOpen()) {
    input_.Get()->ApplyToolFormat(&format_);
  }
  return 0;
}

// ---- Input --------------------------------------------------------------------------------------

uint32_t CAnnoToolTextbox::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  switch (message.message) {
    case kAnnoMsgLButtonDown:
      handled = true;
      return OnPress({AnnoMessagePointX(message.lParam), AnnoMessagePointY(message.lParam)});
    case kAnnoMsgLButtonDoubleClick:
      handled = true;
      return 0;
    case kAnnoMsgRButtonUp: {
      if (DrawingState() != kAnnoToolEditingText) {
        const uint32_t result = OnRightClick(handled);
        handled = true;
        return result;
      }
      // The right click only ends the typing: the tool stays current.
      handled = true;
      input_.EndEditing();
      return 0;
    }
    default:
      handled = false;
      return 0;
  }
}

uint32_t CAnnoToolTextbox::OnPress(const tagAnnoPoint& point) {
  if (press_guard_) return 0;
  press_guard_ = true;
  uint32_t result = 0;
  if (DrawingState() != kAnnoToolEditingText) {
    last_point_ = point;
    result |= OpenTextInput();
  } else {
    // The editor reports the end at once, which adds the text box and closes the editor.
    result |= input_.EndEditing();
    const bool still_typing = input_.IsOpen() && input_.Get()->GetTextLength() > 0;
    if (!still_typing) {
      result |= SetDrawingState(kAnnoToolIdle);
      last_point_ = point;
      result |= OpenTextInput();
    }
    result |= input_.EndEditing();
  }
  press_guard_ = false;
  return result;
}

uint32_t CAnnoToolTextbox::OpenTextInput() {
  OnBeforeCommit();
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  if (!input_.Open(*this)) return kFailed;
  const uint32_t result = SetDrawingState(kAnnoToolEditingText);
  tagAnnoWindow window = owner->GetViewTransform();
  window.native_window = owner->GetWindowHandle();
  window.rect = {last_point_.x, last_point_.y, last_point_.x, last_point_.y};
  const uint32_t flag = (flags_ & kAnnoToolTextInputFlag) != 0 ? 1 : 0;
  const uint32_t begun = input_.Get()->BeginEditing(&window, &format_, flag);
  if (begun == 0) return result;
  // An editor that did not open reports no end: nothing is being typed.
  input_.Discard();
  return result | begun | SetDrawingState(kAnnoToolIdle);
}

// ---- The end of typing --------------------------------------------------------------------------

uint32_t CAnnoToolTextbox::OnTextInputEnd(CAnnoTextFrame* frame) {
  uint32_t result = SetDrawingState(kAnnoToolIdle);
  if (frame != nullptr && frame->CarriesText()) result |= AddTextBox(*frame);
  input_.Close();
  return result;
}

uint32_t CAnnoToolTextbox::AddTextBox(CAnnoTextFrame& frame) {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  const CAnnoRefPtr<CAnnoObj> object = owner->CreateObj(kTextboxKind);
  auto* box = dynamic_cast<CAnnoObjTextbox*>(object.Get());
  if (box == nullptr) return kFailed;
  box->SetTextFrame(&frame);
  tagAnnoShapeRect record;
  record.header_length = CAnnoObjAutoShape::kShapeSectionLength;
  record.section_length = CAnnoObjAutoShape::kShapeSectionLength;
  record.rect = frame.Record().rect;
  uint32_t result = 0;
  if (const CAnnoTransform* transform = box->Transform()) result |= transform->UnmapRect(record.rect);
  box->SetShapeRect(record);
  result |= box->UpdateFromRect();
  bool handled = false;
  return result | owner->OnCmd(kAnnoToolCmdAddObj, box, handled);
}

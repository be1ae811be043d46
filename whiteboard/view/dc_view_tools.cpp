// Switching the view's current tool: the previous tool is put to rest, the canvas made ready for
// the new one, which then takes the view as its owner and has its format shown in the toolbar.
#include "whiteboard/view/dc_view.h"

#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/text/dc_text_input.h"

namespace {

// Event 1: the application switches to the tool of that type.
constexpr uint32_t kEventSelectTool = 1;
// Event 6: the canvas takes input (1) or no longer does (0).
constexpr uint32_t kEventCanvasInput = 6;
// Event 0: the canvas view the host embeds.
constexpr uint32_t kEventCanvasView = 0;

void SetTextInputOwner(CAnnoCmdObserver* owner) {
  if (CDCTextInput* input = CurrentTextInput()) input->SetOwner(owner);
}

}  // namespace

uint32_t CDCView::ReleaseCurrentTool(CAnnoTool* next) {
  uint32_t result = 0;
  if (current_tool_ != nullptr) {
    result |= current_tool_->EndEditing(next);
    result |= current_tool_->Deactivate();
    result |= current_tool_->Reset();
    current_tool_->ClearPressed();
    current_tool_->SetOwner(nullptr);
  }
  SetTextInputOwner(nullptr);
  return result;
}

uint32_t CDCView::SetCurrentTool(CAnnoTool* tool) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (tool == current_tool_) return 0;
  if (current_tool_ != nullptr) {
    saved_tool_type_ = current_tool_->ToolType();
    ReleaseCurrentTool(tool);
  }
  current_tool_ = tool;
  if (tool == nullptr) return 0;

  uint32_t result = 0;
  // The pan tool only moves the viewport: it needs neither the layers nor the canvas's input.
  if (tool->ToolType() != kPanToolType) {
    result |= CreateLayers();
    if (window_ != nullptr) {
      result |= window_->SetVisible(true);
      result |= window_->RunInput();
      result |= SendViewEvent(kEventCanvasInput, 1, 0);
      result |= SendViewEvent(kEventCanvasView, 0, AnnoWBBridgeWord(window_->GetCanvasView()));
    }
  }
  tool->SetOwner(this);
  SetTextInputOwner(this);
  result |= tool->Activate();
  if (window_ != nullptr) result |= window_->SetToolCursor(tool->ToolType());
  // The bundle may not be there; the switch stands without its toolbar.
  controller_.ReportToolFormat(tool);
  return result;
}

uint32_t CDCView::EndToolEditing() {
  return current_tool_ != nullptr ? current_tool_->EndEditing() : 0;
}

uint32_t CDCView::SelectTool(uint32_t tool_type) {
  return SendViewEvent(kEventSelectTool, tool_type, 0);
}

uint32_t CDCView::ReportSelectedObject(const std::shared_ptr<CDCObj>& object) {
  const float offset[2] = {view_state_.offset.x, view_state_.offset.y};
  return controller_.ReportSelection(object, offset, view_state_.scale * magnification_);
}

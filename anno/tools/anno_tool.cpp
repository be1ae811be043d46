// The shared body of every tool: construction, the default operations, the mouse and pointer
// input entries, the pointer-position throttle and the clearing of the feedback layer.
#include "anno/tools/anno_tool.h"

#include "anno/tools/anno_cursor_post.h"
#include "engine/anno_ms_clock.h"
#include "render/anno_layer_draw_session.h"

namespace {

// Results are combined with OR, so one failing call makes the whole answer nonzero while the
// remaining calls still run.
constexpr uint32_t kFailed = 1;
// The feedback layer is cleared to transparent white.
constexpr uint32_t kFeedbackClearColor = 0xFFFFFF;
constexpr float kFeedbackClearAlpha = 0.0f;

// Double clicks are left out on purpose: HandleMouseEvent routes them itself, and a left one asks
// for no pointer capture.
bool IsButtonDown(uint32_t message) {
  return message == kAnnoMsgLButtonDown || message == kAnnoMsgRButtonDown ||
         message == kAnnoMsgGlobalLButtonDown || message == kAnnoMsgGlobalRButtonDown;
}

bool IsButtonUp(uint32_t message) {
  return message == kAnnoMsgLButtonUp || message == kAnnoMsgRButtonUp ||
         message == kAnnoMsgGlobalLButtonUp || message == kAnnoMsgGlobalRButtonUp;
}

}  // namespace

CAnnoTool::CAnnoTool(uint32_t tool_type, const CAnnoAppSettings* settings)
    : settings_(settings), tool_type_(tool_type) {}

// Only forgets the owner; it is neither released nor notified here.
CAnnoTool::~CAnnoTool() {
  owner_ = nullptr;
  default_cursor_id_ = 0;
  active_cursor_id_ = 0;
}

// The tool must have been created with new, and the caller must not touch it after this call.
void CAnnoTool::Destroy() { delete this; }

// ---- Default bodies
// -------------------------------------------------------------------------------

uint32_t CAnnoTool::ReservedFirst() { return 0; }
// The empty bodies below answer 0, which counts as success, and leave a handled flag exactly as
// the caller set it.
uint32_t CAnnoTool::OnEditStateChanged(uint32_t) { return 0; }
uint32_t CAnnoTool::DrawOverlay(CAnnoLayerDrawSession&) { return 0; }
uint32_t CAnnoTool::ReservedSecond() { return 0; }
uint32_t CAnnoTool::EndEditing(CAnnoTool*) { return 0; }
uint32_t CAnnoTool::EndTextEditing() { return 0; }
uint32_t CAnnoTool::SelectAll() { return 0; }
uint32_t CAnnoTool::ClearEditFeedback() { return 0; }
uint32_t CAnnoTool::ClearSelection() { return 0; }
uint32_t CAnnoTool::SelectObjects(const std::shared_ptr<CDCObj>&) { return 0; }
uint32_t CAnnoTool::OnObjectRemoved(uint64_t) { return 0; }
uint32_t CAnnoTool::BeginTextEditing(const std::shared_ptr<CDCObj>&) { return 0; }
uint32_t CAnnoTool::PickerExtraB() { return 0; }
uint32_t CAnnoTool::OnConnectorAdded(const std::shared_ptr<CDCObjLine>&, bool&) { return 0; }
uint32_t CAnnoTool::UpdateCursor() { return 0; }
uint32_t CAnnoTool::InitFormat() { return 0; }
uint32_t CAnnoTool::InitFlags() { return 0; }
uint32_t CAnnoTool::Activate() { return 0; }
uint32_t CAnnoTool::Deactivate() { return 0; }
uint32_t CAnnoTool::Reset() { return 0; }
uint32_t CAnnoTool::HandleMessage(const AnnoToolMessage&, bool&) { return 0; }
uint32_t CAnnoTool::HandlePointerMessage(const AnnoPointerEvent&, bool&) { return 0; }
uint32_t CAnnoTool::HandlePointerMessageEx(const AnnoPointerEvent&, bool&) { return 0; }
uint32_t CAnnoTool::Draw(CAnnoLayerDrawSession&) { return 0; }
void CAnnoTool::OnBeforeCommit() {}
void CAnnoTool::ClearEditingFields() {}
uint32_t CAnnoTool::SubMode() const { return sub_mode_; }

// Reports handled and clears the feedback layer even when no drawing is in progress. Without an
// owner the state still becomes idle, but the answer is 1.
uint32_t CAnnoTool::CancelDrawing(bool& handled) {
  handled = true;
  uint32_t result = 0;
  if (drawing_state_ != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  return result | ClearFeedbackLayer(owner_);
}

uint32_t CAnnoTool::OnSetCursor(bool& handled, uint64_t) {
  // An id of 0 means no cursor. With active 0 and default 12, 12 is posted; with both 0, nothing
  // is posted and handled becomes false.
  const uint64_t cursor = active_cursor_id_ != 0 ? active_cursor_id_ : default_cursor_id_;
  handled = cursor != 0;
  if (handled) PostShapeEditingCursor(cursor);
  return 0;
}

uint32_t CAnnoTool::OnRightClick(bool& handled) {
  handled = false;
  // While a press is held the click is ignored, so it cannot cancel a running drag from here.
  if (pressed_) return 0;
  const uint32_t result = CancelDrawing(handled);
  if (owner_ == nullptr) return result | kFailed;
  // handled arrives here already true from CancelDrawing; the owner has the last word on it.
  return result | owner_->OnCmd(kAnnoToolCmdRightClick, nullptr, handled);
}

// ---- Input entries ------------------------------------------------------------------------------

uint32_t CAnnoTool::HandleMouseEvent(const AnnoToolMessage& message, bool& handled) {
  // Presses and releases go first through the pressed_ gate. A right double click goes straight to
  // OnRightClick and never sets pressed_, so the release after it counts as one without a press.
  if (IsButtonDown(message.message)) return HandleButtonDown(message, handled);
  if (IsButtonUp(message.message)) return HandleButtonUp(message, handled);
  switch (message.message) {
    case kAnnoMsgLButtonDoubleClick:
      return HandleDoubleClick(message, handled);
    case kAnnoMsgRButtonDoubleClick:
      return OnRightClick(handled);
    case kAnnoMsgSetCursor:
      return OnSetCursor(handled, message.lParam);
    default:
      return HandleMessage(message, handled);
  }
}

uint32_t CAnnoTool::HandleButtonDown(const AnnoToolMessage& message, bool& handled) {
  // One flag serves all buttons: a second button going down during a drag is swallowed, and the
  // tool sees no nested press.
  if (pressed_) return 0;
  pressed_ = true;
  if (owner_ == nullptr) return kFailed;
  uint32_t result = 0;
  // The view captures the pointer for a left drag on the classic canvas.
  if (message.message == kAnnoMsgLButtonDown && !IsWhiteboardApp()) {
    result = owner_->OnCmd(kAnnoToolCmdCapturePointer, nullptr, handled);
  }
  // Runs after the capture request, so the tool's own handled value overrides what the owner left
  // there.
  return HandleMessage(message, handled) | result;
}

uint32_t CAnnoTool::HandleButtonUp(const AnnoToolMessage& message, bool& handled) {
  if (!pressed_) {
    // The classic tools see a right release even without a press (a right click on the canvas).
    if (message.message == kAnnoMsgRButtonUp && !IsWhiteboardApp()) {
      return HandleMessage(message, handled);
    }
    return 0;
  }
  // Every release reaches the tool once, after the pressed mark is cleared: a right release
  // during a drag then ends the drag as a right click does.
  pressed_ = false;
  uint32_t result = HandleMessage(message, handled);
  // Checked only after the tool has seen the release, so a drag can end even when the owner is
  // gone.
  if (owner_ == nullptr) return kFailed;
  if (message.message == kAnnoMsgLButtonUp) {
    result |= owner_->OnCmd(kAnnoToolCmdReleasePointer, nullptr, handled);
  }
  return result;
}

uint32_t CAnnoTool::HandleDoubleClick(const AnnoToolMessage& message, bool& handled) {
  if (pressed_) return 0;
  // Marks the press so that the release that follows passes the gate in HandleButtonUp.
  pressed_ = true;
  return HandleMessage(message, handled);
}

uint32_t CAnnoTool::HandlePointerEvent(const AnnoPointerEvent& event, bool& handled) {
  // These tools get the raw pointer events and bypass FollowPointer, so active_pointer_id_ stays
  // unchanged and no mouse messages are made for them.
  if ((flags_ & kAnnoToolTakesPointerMessages) != 0) return HandleOwnPointerMessage(event, handled);
  AnnoToolMessage message;
  message.lParam = AnnoPackMessagePoint(event.x, event.y);
  message.message = FollowPointer(event);
  // Message 0 reaches HandleMessage, which handles nothing.
  return HandleMouseEvent(message, handled);
}

uint32_t CAnnoTool::HandleOwnPointerMessage(const AnnoPointerEvent& event, bool& handled) {
  // The mark follows downs and ups of any pointer id, and every event is passed on, repeated downs
  // included.
  if (event.code == kAnnoPointerDown || event.code == kAnnoPointerDownAgain) {
    pressed_ = true;
  } else if (event.code == kAnnoPointerUp) {
    pressed_ = false;
  }
  return HandlePointerMessage(event, handled);
}

// Reduces several pointers to one mouse. The first pointer to go down is followed until it goes
// up, and the others yield 0. For example, 7 down gives a left press, 9 down and 9 up give 0, and
// 7 up gives the left release and frees the slot for the next pointer.
uint32_t CAnnoTool::FollowPointer(const AnnoPointerEvent& event) {
  const bool followed = event.pointer_id == active_pointer_id_;
  const bool none_active = active_pointer_id_ == kAnnoNoPointer;
  switch (event.code) {
    case kAnnoPointerUpdate:
      return followed ? kAnnoMsgMouseMove : 0;
    case kAnnoPointerDown:
    case kAnnoPointerDownAgain:
      if (!none_active) return 0;
      active_pointer_id_ = event.pointer_id;
      return event.code == kAnnoPointerDown ? kAnnoMsgLButtonDown : kAnnoMsgLButtonDoubleClick;
    case kAnnoPointerUp:
      if (!followed) return 0;
      // Must be reset on release; otherwise none_active stays false and every later press is
      // dropped.
      active_pointer_id_ = kAnnoNoPointer;
      return kAnnoMsgLButtonUp;
    default:
      return 0;
  }
}

// ---- Owner reports ------------------------------------------------------------------------------

void CAnnoTool::SendPointerPosition(int32_t x, int32_t y) {
  // Without settings the interval is 0 and nothing is throttled. With an interval of 50 and a send
  // at 1000 ms, a call at 1030 is dropped and one at 1050 goes out.
  const uint32_t interval = settings_ != nullptr ? settings_->pointer_interval_ms : 0;
  if (AnnoMsElapsedBetween(last_pointer_send_, AnnoMsClockNow()) < interval) return;
  if (owner_ == nullptr) return;
  int32_t position[2] = {x, y};
  // The address is that of a local array, valid only during this call.
  owner_->OnNotify(kAnnoNotifyPointerPosition, 0, reinterpret_cast<uintptr_t>(position));
  // The clock is read again so that the interval starts after the owner has finished, not before.
  // A dropped position is not kept for later.
  last_pointer_send_ = AnnoMsClockNow();
}

uint32_t CAnnoTool::ClearFeedbackLayer(CAnnoCmdObserver* owner) {
  // An empty function means clear only.
  return ClearFeedbackLayerAndDraw(owner, {});
}

uint32_t CAnnoTool::ClearFeedbackLayerAndDraw(
    CAnnoCmdObserver* owner, const std::function<uint32_t(CAnnoDeviceContext&)>& draw) {
  if (owner == nullptr) return kFailed;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return kFailed;
  const uint32_t clear_color = kFeedbackClearColor;
  uint32_t result = context->ClearAndInvalidate(&clear_color, kFeedbackClearAlpha);
  // Drawing happens in the same session as the clearing, so the layer is presented once, with the
  // new content already in it.
  if (draw) result |= draw(*context);
  session.End();  // presents the layer: it becomes dirty
  return result;
}

uint32_t CAnnoTool::SetDrawingState(uint32_t state) {
  // A repeated state sends no notification.
  if (state == drawing_state_) return 0;
  // Stored before notifying, so an owner that asks back sees the new state; the change also holds
  // when there is no owner and the answer is 1.
  drawing_state_ = state;
  if (owner_ == nullptr) return kFailed;
  return owner_->OnNotify(kAnnoNotifyDrawingState, tool_type_, state);
}

bool CAnnoTool::IsWhiteboardApp() const {
  // A tool without settings behaves as on the classic canvas.
  return settings_ != nullptr && settings_->mode == kAnnoModeWhiteboard;
}

// The hand tools: the press anchors the drag, every move reports its step to the view, and the
// release puts the pan cursor back (and, after a click or a right-press hand-over, asks for the
// picker through the right-click path).
#include "whiteboard/tools/dc_tool_pan.h"

#include <cstdint>

#include "anno/tools/anno_cursor_post.h"
#include "whiteboard/tools/dc_tool_format.h"

CDCToolPan::CDCToolPan(const CAnnoAppSettings* settings, uint32_t tool_type)
    : CAnnoTool(tool_type, settings) {}

uint32_t CDCToolPan::UpdateCursor() {
  idle_cursor_ = kDCCursorPan;
  drag_cursor_ = kDCCursorPanning;
  default_cursor_id_ = idle_cursor_;
  active_cursor_id_ = idle_cursor_;
  ResetShapeEditingCursorMemo();
  return 0;
}

uint32_t CDCToolPan::OnFormatChanged(const tagAnnoRect&, const tagAnnoToolFormat&) {
  DCUnscaleFormatWidth(format_, ToolScale());
  return 0;
}

uint32_t CDCToolPan::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  const int32_t x = AnnoMessagePointX(message.lParam);
  const int32_t y = AnnoMessagePointY(message.lParam);
  switch (message.message) {
    case kAnnoMsgLButtonDown:
    case kAnnoMsgRButtonDown:
      return OnButtonDown(x, y, handled);
    case kAnnoMsgMouseMove:
      return OnMove(x, y, handled);
    case kAnnoMsgLButtonUp:
    case kAnnoMsgRButtonUp:
      return OnButtonUp(handled);
    case kAnnoMsgLButtonDoubleClick:
      handled = true;
      return 0;
    default:
      handled = false;
      return 0;
  }
}

uint32_t CDCToolPan::OnButtonDown(int32_t x, int32_t y, bool& handled) {
  handled = true;
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 0;
  moved_ = false;
  // The view scrolls in its own units, so the steps are measured there.
  anchor_ = {x, y};
  owner->DocToView(anchor_);
  ShowCursor(drag_cursor_);
  return 0;
}

uint32_t CDCToolPan::OnMove(int32_t x, int32_t y, bool& handled) {
  if (!IsPressed()) return 0;
  handled = true;
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 0;
  moved_ = true;
  tagAnnoPoint point{x, y};
  owner->DocToView(point);
  // Each notice carries the step since the last one, so the steps add up to the whole drag. A
  // view scrolled far out maps to the ends of the integer range: the step is taken in 64 bits.
  float delta[2] = {static_cast<float>(int64_t{point.x} - anchor_.x),
                    static_cast<float>(int64_t{point.y} - anchor_.y)};
  anchor_ = point;
  owner->OnNotify(kDCNotifyPanBy, 0, reinterpret_cast<uintptr_t>(delta));
  return 0;
}

uint32_t CDCToolPan::OnButtonUp(bool& handled) {
  ShowCursor(idle_cursor_);
  if (entered_by_right_press_ || !moved_) OnRightClick(handled);
  entered_by_right_press_ = false;
  return 0;
}

void CDCToolPan::ShowCursor(uint64_t cursor) {
  PostShapeEditingCursor(cursor);
  active_cursor_id_ = cursor;
}

CDCToolPanViewOnly::CDCToolPanViewOnly(const CAnnoAppSettings* settings)
    : CDCToolPan(settings, kToolType) {}

uint32_t CDCToolPanViewOnly::OnRightClick(bool&) { return 0; }

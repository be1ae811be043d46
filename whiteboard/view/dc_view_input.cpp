// The whiteboard view's pointer input: mouse messages and touch records from the canvas window,
// their points mapped from view pixels to page coordinates, handed to the current tool.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_log.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// The picker hands a right press on to the pan tool it switched to.
constexpr uint32_t kPickerToolType = 9;

// Mouse messages whose l_param is a point in view pixels.
bool CarriesViewPoint(uint32_t code) {
  return code == kAnnoInputSetCursor ||
         (code >= kAnnoInputMouseMove && code <= 0x209) ||
         (code >= kAnnoInputGlobalLeftDown && code <= kAnnoInputGlobalRightUp);
}

bool IsTouchPointerCode(uint32_t code) {
  return code == kAnnoPointerUpdate || code == kAnnoPointerDown || code == kAnnoPointerUp ||
         code == kAnnoPointerDownAgain;
}

// One view coordinate in page units, rounded half away from zero and held within the signed
// 16-bit range the tools' packed points carry (a far point stays on its side of the canvas);
// nothing when the result is not a number.
std::optional<int32_t> ToPageCoordinate(int32_t value, float offset, float factor) {
  const double mapped = (static_cast<double>(value) - offset) / factor;
  if (std::isnan(mapped)) return std::nullopt;
  const double held = std::clamp(mapped, double{std::numeric_limits<int16_t>::min()},
                                 double{std::numeric_limits<int16_t>::max()});
  return FloatToInt32(held);
}

bool IsUsableFactor(float value) { return std::isfinite(value) && !CountsAsZero(value); }

// The view point (x, y) in page coordinates: less the offset, divided by scale x magnification.
// False, the point untouched, when either factor counts as zero or is not finite.
bool MapViewPointToPage(const CDCView& view, int32_t& x, int32_t& y) {
  const DCViewState& state = view.ViewState();
  if (!IsUsableFactor(state.scale) || !IsUsableFactor(view.Magnification())) return false;
  const float factor = state.scale * view.Magnification();
  const std::optional<int32_t> page_x = ToPageCoordinate(x, state.offset.x, factor);
  const std::optional<int32_t> page_y = ToPageCoordinate(y, state.offset.y, factor);
  if (!page_x || !page_y) return false;
  x = *page_x;
  y = *page_y;
  return true;
}

}  // namespace

// ---- Mouse --------------------------------------------------------------------------------------

uint32_t CDCView::OnInputEvent(const AnnoInputEvent& event, bool& handled) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (current_tool_ == nullptr) return kOk;
  uint32_t result = kOk;
  AnnoToolMessage message{event.code, event.w_param, event.l_param};
  if (CarriesViewPoint(event.code)) {
    int32_t x = AnnoMessagePointX(event.l_param);
    int32_t y = AnnoMessagePointY(event.l_param);
    if (MapViewPointToPage(*this, x, y)) {
      message.lParam = AnnoPackMessagePoint(x, y);
    } else {
      result |= kFailed;  // no usable scale: the tool gets the point as it came
    }
  }
  result |= current_tool_->HandleMouseEvent(message, handled);
  // A right press on the picker switches to the pan tool, which must see the press too to start
  // its drag.
  if (event.code == kAnnoInputRightDown && current_tool_ != nullptr &&
      current_tool_->ToolType() == kPanToolType && saved_tool_type_ == kPickerToolType &&
      !current_tool_->IsPressed()) {
    result |= current_tool_->HandleMouseEvent(message, handled);
  }
  return result;
}

// ---- Touch --------------------------------------------------------------------------------------

uint32_t CDCView::OnPointerEvent(const void* record, bool& handled) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (current_tool_ == nullptr) return kOk;
  if (record == nullptr) {
    ANNO_LOG_WARNING("[CDCView::OnPointerEvent] no pointer record");
    return kFailed;
  }
  AnnoPointerEvent event = *static_cast<const AnnoPointerEvent*>(record);
  uint32_t result = kOk;
  if (IsTouchPointerCode(event.code) && !MapViewPointToPage(*this, event.x, event.y)) {
    result |= kFailed;
  }
  // A tool that takes touch records gets this one with its press kept in step; any other follows
  // one pointer as mouse messages (a second finger is ignored).
  return result | current_tool_->HandlePointerEvent(event, handled);
}

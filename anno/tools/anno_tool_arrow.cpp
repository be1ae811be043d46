// The remote-pointer arrow tool: its default format, the click that places the arrow, and the
// record the arrow takes.
#include "anno/tools/anno_tool_arrow.h"

#include <algorithm>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_format.h"
#include "engine/anno_ref_ptr.h"

namespace {

constexpr int32_t kFillKindColor = 1;
constexpr uint32_t kModeWindowArrows = 0;
constexpr float kAlphaScale = 255.0f;

}  // namespace

uint32_t CAnnoToolArrow::InitFormat() {
  tagAnnoRect size{};
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  UnscaleRect(size, format);
  size = {0, 0, kArrowLength, kArrowHeight};
  format.fill.kind = kFillKindColor;
  format.fill.color_fill.color = kArrowColor;
  format.fill.color_fill.alpha = kArrowAlpha;
  return SetFormat(size, format);
}

uint32_t CAnnoToolArrow::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  switch (message.message) {
    case kAnnoMsgLButtonDown: {
      handled = true;
      if (DrawingState() != kAnnoToolDrawing) SetDrawingState(kAnnoToolDrawing);
      last_point_ = {AnnoMessagePointX(message.lParam), AnnoMessagePointY(message.lParam)};
      PlaceArrow(last_point_);
      return 0;
    }
    case kAnnoMsgLButtonDoubleClick:
      handled = true;
      return 0;
    case kAnnoMsgRButtonUp:
      return OnRightClick(handled);
    default:
      handled = false;
      return 0;
  }
}

uint32_t CAnnoToolArrow::ArrowKind() const {
  const bool plain =
      settings_ != nullptr && (settings_->mode != kModeWindowArrows ||
                               (settings_->flags & CAnnoArrowFactory::kArrowFlagPlain) != 0);
  return static_cast<uint32_t>(plain ? AnnoObjKind::kArrow : AnnoObjKind::kWindowArrow);
}

tagAnnoArrowRecord CAnnoToolArrow::ArrowRecordAt(const tagAnnoPoint& point) const {
  const tagAnnoColorFill& fill = Format().fill.color_fill;
  tagAnnoArrowRecord record;
  record.tip = point;
  record.width = size_rect_.right - size_rect_.left;
  record.height = size_rect_.bottom - size_rect_.top;
  record.color = fill.color;
  // An alpha outside 0 to 1 is held at its end rather than wrapped within the byte.
  record.alpha = static_cast<uint16_t>(std::clamp(fill.alpha, 0.0f, 1.0f) * kAlphaScale);
  if (settings_ != nullptr) record.name = settings_->user_name;
  return record;
}

uint32_t CAnnoToolArrow::PlaceArrow(const tagAnnoPoint& point) {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 0;
  // The owner answers with the participant's one arrow, made on the first click.
  CAnnoRefPtr<CAnnoObj> object = owner->CreateObj(ArrowKind());
  auto* arrow = dynamic_cast<CAnnoObjArrow*>(object.Get());
  if (arrow == nullptr) return 0;
  arrow->SetArrow(ArrowRecordAt(point));
  bool handled = false;
  // What the document made of it is its own business; the click is over either way.
  owner->OnCmd(kAnnoToolCmdAddArrowObj, arrow, handled);
  return 0;
}

// Follow mode and page rectangles: showing a page rectangle, leading and following other users,
// and sending the viewport while leading.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/anno_log.h"
#include "platform/mac/anno_wb_bridge_proxy.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kFailed = 1;
constexpr uint64_t kNoPageId = ~uint64_t{0};
constexpr float kNearZero = 1e-6f;
// View events the navigation raises.
constexpr uint32_t kViewEventShowUnheldPage = 35;
constexpr uint32_t kViewEventViewport = 46;
// The document's page switch.
constexpr uint32_t kCmdSwitchPage = 42;

// The view a page rectangle asks for: the scale that fits it into the frame and the offset that
// centres it there.
struct FittedView {
  float scale = 0, offset_x = 0, offset_y = 0;
};

// Whether the rectangle names a part of a page: finite edges, right of left and below top, and a
// finite size. Page rectangles come from peers too (a followed user's viewport).
bool IsPagePart(const float (&rect)[4]) {
  for (float value : rect) {
    if (!std::isfinite(value)) return false;
  }
  const float width = rect[2] - rect[0];
  const float height = rect[3] - rect[1];
  return width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height);
}

// The largest scale that fits the rectangle into the frame, within the view's scale range,
// centred; none when that leaves no scale or an offset of no value.
std::optional<FittedView> FitToFrame(float frame_width, float frame_height,
                                     const float (&rect)[4]) {
  const float width = rect[2] - rect[0];
  const float height = rect[3] - rect[1];
  FittedView fitted;
  fitted.scale = std::clamp(std::min(frame_width / width, frame_height / height),
                            CDCView::kMinScale, CDCView::kMaxScale);
  if (!std::isfinite(fitted.scale) || std::fabs(fitted.scale) <= kNearZero) return std::nullopt;
  fitted.offset_x = (frame_width - width * fitted.scale) * 0.5f - rect[0] * fitted.scale;
  fitted.offset_y = (frame_height - height * fitted.scale) * 0.5f - rect[1] * fitted.scale;
  if (!std::isfinite(fitted.offset_x) || !std::isfinite(fitted.offset_y)) return std::nullopt;
  return fitted;
}

}  // namespace

uint32_t CDCView::ShowPageRect(uint64_t page_id, const float (&rect)[4]) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (document_ == nullptr) return kFailed;
  // Page 0 is what a followed user who named no page sends: it would become the page waited for.
  if (page_id == 0 || page_id == kNoPageId || !IsPagePart(rect)) {
    ANNO_LOG_WARNING("[CDCView::ShowPageRect] page %llu rectangle (%f, %f, %f, %f) refused",
                     static_cast<unsigned long long>(page_id), rect[0], rect[1], rect[2], rect[3]);
    return kFailed;
  }
  const std::optional<FittedView> fitted = FitToFrame(FrameWidth(), FrameHeight(), rect);
  if (!fitted) {
    ANNO_LOG_WARNING("[CDCView::ShowPageRect] page %llu rectangle does not fit the frame",
                     static_cast<unsigned long long>(page_id));
    return kFailed;
  }
  document_->SetPageViewState(page_id, fitted->scale, fitted->offset_x, fitted->offset_y);

  DCViewportRecord record{page_id, {rect[0], rect[1], rect[2], rect[3]}};
  if (document_->GetPageByID(page_id) == nullptr) {
    return SendViewEvent(kViewEventShowUnheldPage, 0, AnnoWBBridgeWord(&record));
  }
  if (document_->GetActivePageID() == page_id) {
    view_state_.scale = fitted->scale;
    view_state_.offset.x = fitted->offset_x;
    view_state_.offset.y = fitted->offset_y;
    return ApplyViewTransform();
  }
  // Another held page: it is shown with the view state just stored. The record starts with the
  // page id, which is what the switch reads.
  return EndToolAndRunCommand(kCmdSwitchPage, &record, false);
}

void CDCView::SetLeading(bool leading) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const uint32_t state = controller_.FollowState();
  if (leading) {
    if (state == kDCLeading) return;
    if (state == kDCFollowing) controller_.SetFollowUser(nullptr);
    controller_.SetFollowState(kDCLeading);
    viewport_merge_->SetPending();
    return;
  }
  if (state != kDCLeading) return;
  controller_.ClearLeading();  // the users who followed this one, the bundle told
  controller_.SetFollowState(kDCFollowNone);
}

void CDCView::EnterFollowMode(const wbsdk::user::UserInfo_s* user) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const uint32_t state = controller_.FollowState();
  if (user == nullptr) {
    if (state == kDCLeading) return;
    controller_.SetFollowUser(nullptr);
    controller_.SetFollowState(kDCFollowNone);
    return;
  }
  if (state == kDCLeading) controller_.ClearLeading();
  controller_.SetFollowUser(user);
  controller_.SetFollowState(kDCFollowing);
}

uint32_t CDCView::SendViewport() {
  if (controller_.FollowState() != kDCLeading || document_ == nullptr) return 0;
  const uint64_t page_id = document_->GetActivePageID();
  if (page_id == kDCNoElementId) return 0;
  // The magnification stays local: the others see the page at the scale alone.
  const float scale = view_state_.scale;
  if (!std::isfinite(scale) || std::fabs(scale) <= kNearZero) return 0;
  DCViewportRecord record{page_id, {}};
  record.rect[0] = -view_state_.offset.x / scale;
  record.rect[1] = -view_state_.offset.y / scale;
  record.rect[2] = record.rect[0] + FrameWidth() / scale;
  record.rect[3] = record.rect[1] + FrameHeight() / scale;
  SendViewEvent(kViewEventViewport, 0, AnnoWBBridgeWord(&record));
  return 0;
}

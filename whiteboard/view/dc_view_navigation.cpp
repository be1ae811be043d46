// Follow mode and page rectangles: showing a page rectangle, leading and following other users,
// and sending the viewport while leading.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anno_log.h"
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

// The largest scale that fits the rectangle into the frame, within the view's scale range.
float FitScale(float frame_width, float frame_height, const float (&rect)[4]) {
  const float fit = std::min(frame_width / (rect[2] - rect[0]), frame_height / (rect[3] - rect[1]));
  return std::clamp(fit, CDCView::kMinScale, CDCView::kMaxScale);
}

}  // namespace

uint32_t CDCView::ShowPageRect(uint64_t page_id, const float (&rect)[4]) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (page_id == kNoPageId || document_ == nullptr) return kFailed;
  for (float value : rect) {
    if (!std::isfinite(value)) return kFailed;
  }
  const float scale = FitScale(FrameWidth(), FrameHeight(), rect);
  if (!std::isfinite(scale) || std::fabs(scale) <= kNearZero) return kFailed;
  const float offset_x = (FrameWidth() - (rect[2] - rect[0]) * scale) * 0.5f - rect[0] * scale;
  const float offset_y = (FrameHeight() - (rect[3] - rect[1]) * scale) * 0.5f - rect[1] * scale;
  document_->SetPageViewState(page_id, scale, offset_x, offset_y);

  DCViewportRecord record{page_id, {rect[0], rect[1], rect[2], rect[3]}};
  if (document_->GetPageByID(page_id) == nullptr) {
    return SendViewEvent(kViewEventShowUnheldPage, 0, reinterpret_cast<uint64_t>(&record));
  }
  if (document_->GetActivePageID() == page_id) {
    view_state_.scale = scale;
    view_state_.offset.x = offset_x;
    view_state_.offset.y = offset_y;
    return ApplyViewTransform();
  }
  // Another held page: it is shown with the view state just stored.
  uint32_t result = current_tool_ != nullptr ? current_tool_->EndEditing() : 0;
  bool handled = false;
  result |= document_->DoCommand(kCmdSwitchPage, &record.page_id, &handled);
  return result;
}

void CDCView::SetLeading(bool leading) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const uint32_t state = controller_.FollowState();
  if (leading) {
    if (state == kDCLeading) return;
    controller_.SetFollowedUser(nullptr);
    controller_.SetFollowState(kDCLeading);
    viewport_merge_->SetPending();
    return;
  }
  if (state != kDCLeading) return;
  controller_.Users().clear();  // the users who followed this one
  controller_.SetFollowState(kDCFollowNone);
}

void CDCView::EnterFollowMode(const wbsdk::user::UserInfo_s* user) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const uint32_t state = controller_.FollowState();
  if (user == nullptr) {
    if (state == kDCLeading) return;
    controller_.SetFollowedUser(nullptr);
    controller_.SetFollowState(kDCFollowNone);
    return;
  }
  if (state == kDCLeading) controller_.Users().clear();
  controller_.SetFollowedUser(std::make_shared<const wbsdk::user::UserInfo_s>(*user));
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
  SendViewEvent(kViewEventViewport, 0, reinterpret_cast<uint64_t>(&record));
  return 0;
}

// The view's scale and offset as the user moves them: steps of the scale table about the frame's
// centre, scaling about a point (the magnify gesture too), the magnification, panning, and the
// notice that the local viewport changed (following ends, or the leader's viewport goes out).
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "engine/anno_log.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kFailed = 1;
constexpr float kNearZero = 1e-6f;
// A magnify gesture smaller than this is a tremor of the fingers, not a wish to scale.
constexpr float kLeastMagnifyDelta = 0.001f;
// The local user moved the viewport while following: the application ends following.
constexpr uint32_t kViewEventLeaveFollowing = 42;

// The scale steps the toolbar's buttons and the keys move between, ascending.
constexpr std::array<float, 9> kScaleSteps = {0.25f, 0.33333f, 0.5f, 0.666667f, 1.0f,
                                              1.5f,  2.0f,     3.0f, 4.0f};
constexpr size_t kLastStep = kScaleSteps.size() - 1;

// The step above the scale; two steps above when the scale lies past the middle between the
// steps around it (a scale just short of a step does not stop at that step).
float StepUp(float scale) {
  if (scale < kScaleSteps.front()) return kScaleSteps.front();
  if (scale >= kScaleSteps.back()) return kScaleSteps.back();
  for (size_t i = 0; i < kLastStep; ++i) {
    const float low = kScaleSteps[i];
    const float high = kScaleSteps[i + 1];
    if (!(low <= scale && scale < high)) continue;
    if (high == low) return scale;
    if ((scale - low) / (high - low) > 0.5f) return kScaleSteps[std::min(i + 2, kLastStep)];
    return high;
  }
  return scale;  // a scale of no value: SetScaleAt refuses it
}

// The step below the scale, mirrored: two below when the scale lies past the middle downwards.
float StepDown(float scale) {
  if (scale <= kScaleSteps.front()) return kScaleSteps.front();
  if (scale > kScaleSteps.back()) return kScaleSteps.back();
  for (size_t i = kLastStep; i-- > 0;) {
    const float low = kScaleSteps[i];
    const float high = kScaleSteps[i + 1];
    if (!(low < scale && scale <= high)) continue;
    if (high == low) return scale;
    if ((high - scale) / (high - low) > 0.5f) return kScaleSteps[i == 0 ? 0 : i - 1];
    return low;
  }
  return kScaleSteps.front();
}

bool NearZero(float value) { return std::fabs(value) <= kNearZero; }

bool AllFinite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

uint32_t CDCView::StepScale(uint32_t up) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const float scale = up != 0 ? StepUp(view_state_.scale) : StepDown(view_state_.scale);
  return SetScaleAt(FrameWidth() * 0.5f, FrameHeight() * 0.5f, scale);
}

uint32_t CDCView::SetScaleAt(float x, float y, float scale) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const float factor = view_state_.scale * magnification_;
  float page_x = x, page_y = y;  // the page point under (x, y), which stays there
  if (!NearZero(view_state_.scale) && !NearZero(magnification_)) {
    page_x = (x - view_state_.offset.x) / factor;
    page_y = (y - view_state_.offset.y) / factor;
  }
  const float held = std::clamp(scale, kMinScale, kMaxScale);
  const float offset_x = x - held * page_x * magnification_;
  const float offset_y = y - held * page_y * magnification_;
  // A gesture's point or a scale of no value would leave the view nowhere: it stays as it is.
  if (!AllFinite({held, offset_x, offset_y})) {
    ANNO_LOG_WARNING("[CDCView::SetScaleAt] scale %f at (%f, %f) gives no viewport; kept",
                     scale, x, y);
    return kFailed;
  }
  view_state_.scale = held;
  view_state_.offset.x = offset_x;
  view_state_.offset.y = offset_y;
  uint32_t result = ApplyViewTransform();
  return result | NotifyViewportChanged();
}

uint32_t CDCView::OnMagnify(const tagAnnoPointF& point, float delta) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (std::fabs(delta) < kLeastMagnifyDelta) return 0;
  return SetScaleAt(point.x, point.y, view_state_.scale + delta);
}

uint32_t CDCView::SetMagnification(float magnification) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!std::isfinite(magnification)) {
    ANNO_LOG_WARNING("[CDCView::SetMagnification] magnification %f refused", magnification);
    return kFailed;
  }
  magnification_ = std::clamp(magnification, kMinScale, kMaxScale);
  const tagAnnoTransform transform = GetDeviceTransform();
  for (uint32_t id : {feedback_layer_id_, third_layer_id_, content_layer_id_}) {
    SetLayerTransform(id, transform);
  }
  // The others' pointers were placed for the old magnification: they go until they move again.
  if (indicator_mgr_ != nullptr) indicator_mgr_->ExpireIndicators(true);
  uint32_t result = RedrawSelection();
  result |= RedrawContent();
  // The bundle may not be there (yet): its report does not make the step fail.
  ReportScalePercent();
  return result;
}

uint32_t CDCView::Pan(float dx, float dy) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (NearZero(dx) && NearZero(dy)) return 0;
  const float offset_x = view_state_.offset.x + dx;
  const float offset_y = view_state_.offset.y + dy;
  // Scroll deltas arrive held at the float's ends: two of them would put the page at infinity.
  if (!AllFinite({offset_x, offset_y})) {
    ANNO_LOG_WARNING("[CDCView::Pan] pan by (%f, %f) gives no viewport; kept", dx, dy);
    return kFailed;
  }
  view_state_.offset.x = offset_x;
  view_state_.offset.y = offset_y;
  uint32_t result = ApplyViewTransform();
  return result | NotifyViewportChanged();
}

uint32_t CDCView::NotifyViewportChanged() {
  WB_ASSERT_WHITEBOARD_THREAD();
  switch (controller_.FollowState()) {
    case kDCFollowing:
      return SendViewEvent(kViewEventLeaveFollowing, 0, 0);
    case kDCLeading:
      viewport_merge_->SetPending();
      return 0;
    default:
      return 0;
  }
}

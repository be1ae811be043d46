// The eraser: the step rectangles it queries, the removals it asks for and its trail.
#include "anno/tools/anno_tool_eraser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_objs.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_format.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"
#include "render/anno_session_draw_routines.h"

namespace {

constexpr uint32_t kFailed = 1;
constexpr int32_t kSquareJoin = 0;
constexpr int32_t kFlatCap = 0;
constexpr uint32_t kEraserColor = 0xFFFF96;  // 0x00BBGGRR: pale yellow
constexpr float kEraserAlpha = 1.0f;
constexpr uint32_t kEraserWidth = 6;

// Spread computes in 64 bits and narrows here, so a pointer coordinate at the end of the 32-bit
// range saturates instead of wrapping round to the far side.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Pushes the ends of a short step apart along one axis, away from each other; equal ends spread
// as an increasing pair (the earlier end down the axis, the later one up).
void Spread(int32_t& previous, int32_t& current) {
  const int64_t margin = CAnnoToolEraser::kStepMargin;
  // The direction is fixed before either end moves, since the next line overwrites previous. With
  // a margin of 4, the pair 10, 12 becomes 6, 16; the pair 12, 10 becomes 16, 6; and 10, 10
  // becomes 6, 14.
  const int64_t direction = previous > current ? 1 : -1;
  previous = ClampToInt32(previous + direction * margin);
  current = ClampToInt32(current - direction * margin);
}

tagAnnoPointF ToFloat(const tagAnnoPoint& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

}  // namespace

uint32_t CAnnoToolEraser::UpdateCursor() { return 0; }

uint32_t CAnnoToolEraser::InitFormat() {
  // The trail is stroked and its bounds are grown by the width kept in format_, not by
  // kEraserWidth itself: at a tool scale of 2 the stored width is 12.
  const tagAnnoToolFormat format =
      AnnoSolidLineToolFormat({kEraserColor, kEraserAlpha, kEraserWidth, kSquareJoin, kFlatCap});
  // Host units: SetFormat scales the width by the display scale and derives the stroke style.
  return SetFormat({}, format);
}

uint32_t CAnnoToolEraser::InitFlags() {
  flags_ |= kAnnoToolClearsFeedbackAtEnd;
  return 0;
}

uint32_t CAnnoToolEraser::Reset() {
  // The trail goes before the owner check, so it is dropped even when the call then fails.
  trail_.clear();
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  bool handled = false;
  uint32_t result = owner->OnCmd(kAnnoToolCmdReleasePointer, nullptr, handled);
  result |= owner->OnCmd(kAnnoToolCmdCancelCurrentTool, nullptr, handled);
  // The state is read only after both commands have run, so if the owner's handling already made
  // the tool idle, it is not set a second time.
  if (DrawingState() != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  return result;
}

uint32_t CAnnoToolEraser::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  const int32_t x = AnnoMessagePointX(message.lParam);
  const int32_t y = AnnoMessagePointY(message.lParam);
  switch (message.message) {
    case kAnnoMsgLButtonDown:
      return OnPress(x, y, handled);
    case kAnnoMsgMouseMove:
      return OnMove(x, y, handled);
    case kAnnoMsgLButtonUp:
      return OnRelease(handled);
    case kAnnoMsgLButtonDoubleClick:
      // The double click is swallowed: it starts no stroke and queries nothing.
      handled = true;
      return 0;
    case kAnnoMsgRButtonUp:
      return OnRightClick(handled);
    default:
      handled = false;
      return 0;
  }
}

uint32_t CAnnoToolEraser::OnPress(int32_t x, int32_t y, bool& handled) {
  handled = true;
  uint32_t result = 0;
  if (DrawingState() != kAnnoToolDrawing) result |= SetDrawingState(kAnnoToolDrawing);
  last_point_ = {x, y};
  // The first move measures its step from previous_point_, so it must start at the press point.
  previous_point_ = last_point_;
  trail_.push_back(last_point_);
  result |= ClearFeedbackLayer(Owner());
  // Passing the same point twice still gives an area to query: a press at (100, 50) asks for 96,
  // 46, 104, 54.
  result |= EraseIn(StepRect(last_point_, last_point_), kAnnoToolCmdHitTestObjRect,
                    kAnnoToolCmdHitTestArrowRect);
  return result | UpdateTrailBounds();
}

uint32_t CAnnoToolEraser::OnMove(int32_t x, int32_t y, bool& handled) {
  // A move without the button leaves handled as the caller set it, so the message is not claimed.
  if (!IsPressed()) return 0;
  handled = true;
  last_point_ = {x, y};
  // A repeated position would push a distinct point out of the three-point trail and run the same
  // queries again, so it ends here, though still as handled.
  if (last_point_ == previous_point_) return 0;
  trail_.push_back(last_point_);
  while (trail_.size() > kTrailLength) trail_.pop_front();
  // Drawing must come before UpdateTrailBounds: DrawTrail marks the area of the trail still on
  // screen, and trail_bounds_ describes that one only until it is recomputed. A failure to draw
  // does not stop the erasing.
  uint32_t result = DrawTrail();
  result |= EraseIn(StepRect(previous_point_, last_point_), kAnnoToolCmdSelectObjRect,
                    kAnnoToolCmdHitTestArrowRectAlso);
  result |= UpdateTrailBounds();
  previous_point_ = last_point_;
  return result;
}

// Nothing is erased here, because the press and the moves have already queried their steps. The
// trail bounds keep their last value until the next press recomputes them.
uint32_t CAnnoToolEraser::OnRelease(bool& handled) {
  uint32_t result = 0;
  if (DrawingState() != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  handled = true;
  result |= ClearFeedbackLayer(Owner());
  trail_.clear();
  return result;
}

uint32_t CAnnoToolEraser::DrawTrail() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  // Without a layer the erasing goes on; only the trail is not shown.
  if (layer == nullptr) return 0;
  CAnnoLayerDrawSession session(layer);
  // The whole layer is cleared; the old trail's place is what must reach the screen.
  uint32_t result = UnionDirtyRect(session.DeviceContext(), trail_bounds_);
  result |= Draw(session);
  return result | session.End();
}

uint32_t CAnnoToolEraser::Draw(CAnnoLayerDrawSession& session) {
  if (session.DeviceContext() == nullptr || trail_.empty()) return kFailed;
  const float width = static_cast<float>(format_.line.color_line.width);
  if (std::fabs(width) < 1e-6f) return kFailed;
  // A deque does not store its points contiguously, so they are copied into a vector that
  // RecordTrail can view as a span.
  const std::vector<tagAnnoPoint> points(trail_.begin(), trail_.end());
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  const uint32_t result = RecordTrail(points, sink);
  return result | AnnoDrawStrokeGeometry(session, geometry, format_.line);
}

// For the points (0,0), (10,0), (10,10) the curves end at (5,0) and (10,5), so the line stops
// halfway along the newest step. The midpoint ends make neighbouring curves meet without a corner.
// The first curve is straight, as its control point is its start, and a single point gives a
// figure without curves.
uint32_t CAnnoToolEraser::RecordTrail(std::span<const tagAnnoPoint> trail,
                                      CAnnoPathGeometrySink& sink) {
  if (trail.empty()) return kFailed;
  uint32_t result = sink.BeginFigure(ToFloat(trail.front()));
  for (size_t i = 1; i < trail.size(); ++i) {
    const tagAnnoPointF control = ToFloat(trail[i - 1]);
    const tagAnnoPointF point = ToFloat(trail[i]);
    result |= sink.AddQuadraticBezier(control,
                                      {(control.x + point.x) / 2.0f, (control.y + point.y) / 2.0f});
  }
  return result;  // the figure stays open
}

tagAnnoRect CAnnoToolEraser::StepRect(const tagAnnoPoint& previous, const tagAnnoPoint& current) {
  tagAnnoPoint from = previous;
  tagAnnoPoint to = current;
  // Compared in 64 bits: points far apart must not overflow into looking close.
  const int64_t dx = static_cast<int64_t>(to.x) - from.x;
  const int64_t dy = static_cast<int64_t>(to.y) - from.y;
  // Both axes must be short, and exactly 7 still counts as short. A step from (100, 50) to (103,
  // 48) becomes 96, 54, 107, 44, with top greater than bottom because the pointer moved up. A step
  // of 8 along one axis is queried as it stands.
  if (std::llabs(dx) <= kShortStep && std::llabs(dy) <= kShortStep) {
    Spread(from.x, to.x);
    Spread(from.y, to.y);
  }
  return {from.x, from.y, to.x, to.y};
}

uint32_t CAnnoToolEraser::EraseIn(const tagAnnoRect& rect, uint32_t object_query,
                                  uint32_t arrow_query) {
  // A separate statement keeps objects ahead of arrows: the operands of a single | expression
  // could run in either order. The arrow query runs whatever the first call returned.
  uint32_t result = QueryAndRemove(object_query, rect, kAnnoToolCmdRemoveObj);
  return result | QueryAndRemove(arrow_query, rect, kAnnoToolCmdRemoveArrowObj);
}

uint32_t CAnnoToolEraser::QueryAndRemove(uint32_t query, const tagAnnoRect& rect,
                                         uint32_t removal) {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  tagAnnoDocQuery record;
  // The record only points at the caller's rectangle, which therefore has to outlive the OnCmd
  // call.
  record.rect = &rect;
  bool handled = false;
  uint32_t result = owner->OnCmd(query, &record, handled);
  // The record holds the answer's reference for the removal and gives it back on leaving.
  const auto* group = dynamic_cast<const CAnnoObjs*>(record.answer.Get());
  // The cast gives null both for an empty answer and for one that is not a group. Finding nothing
  // is no failure, so the query's own result is returned and no removal is sent.
  if (group == nullptr || group->EntryCount() == 0) return result;
  handled = false;
  return result | owner->OnCmd(removal, record.answer.Get(), handled);
}

uint32_t CAnnoToolEraser::UpdateTrailBounds() {
  return TrailBoundsOf(trail_, static_cast<float>(format_.line.color_line.width), trail_bounds_);
}

uint32_t CAnnoToolEraser::TrailBoundsOf(const std::deque<tagAnnoPoint>& trail, float width,
                                        tagAnnoRectF& bounds) {
  if (trail.empty()) return kFailed;
  // Each axis is searched by itself, so the four extremes may come from four different points.
  const auto [min_x, max_x] = std::minmax_element(
      trail.begin(), trail.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  const auto [min_y, max_y] = std::minmax_element(
      trail.begin(), trail.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
  // The curves stay within the box of the trail points, since every control point and end lies
  // inside it, and a full width on each side more than covers half the stroke. The points (10, 20)
  // and (30, 5) with width 6 give 4, -1, 36, 26.
  bounds = {static_cast<float>(min_x->x) - width, static_cast<float>(min_y->y) - width,
            static_cast<float>(max_x->x) + width, static_cast<float>(max_y->y) + width};
  return 0;
}

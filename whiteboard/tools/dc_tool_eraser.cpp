// The whiteboard eraser: the segments it asks the document about, the removals it asks for and
// its trail on the feedback layer.
#include "whiteboard/tools/dc_tool_eraser.h"

#include <algorithm>
#include <cmath>

#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_cursor_post.h"
#include "anno/tools/anno_tool_eraser.h"
#include "anno/tools/anno_tool_format.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"
#include "render/anno_session_draw_routines.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_objs.h"
#include "whiteboard/tools/dc_tool_format.h"

namespace {

// Turns left-button strokes into segments, sends each segment to the owner as a hit-test command
// and, when the answer names objects, follows with a removal command. A press opens the stroke,
// moves extend it and redraw a short trail on the feedback layer, and the release clears both the
// layer and the trail. Press and move share the last and previous points, the trail and its
// rectangle. That rectangle must be recomputed after the trail is drawn, because the next redraw
// uses it to wipe what is on the layer now.
constexpr uint32_t kFailed = 1;

// Format colours are 0x00BBGGRR: pale yellow, opaque.
constexpr uint32_t kEraserColor = 0xFFFF96;
constexpr float kEraserAlpha = 1.0f;
constexpr int32_t kEraserWidth = 6;
constexpr int32_t kPlainJoin = 0;
constexpr int32_t kPlainCap = 0;

// The old trail's area is cleared to transparent.
constexpr uint32_t kClearColor = 0xFFFFFF;
constexpr float kClearAlpha = 0.0f;

constexpr uint32_t kHitTopmost = 7;
constexpr uint32_t kHitAll = 8;

tagAnnoPointF ToFloat(const tagAnnoPoint& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

tagAnnoPointF Midpoint(const tagAnnoPointF& a, const tagAnnoPointF& b) {
  return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
}

float FormatWidth(const tagAnnoToolFormat& format) {
  return static_cast<float>(format.line.color_line.width);
}

}  // namespace

CDCToolEraser::CDCToolEraser(const CAnnoAppSettings* settings) : CAnnoTool(kToolType, settings) {}

// ---- Set-up -------------------------------------------------------------------------------------

uint32_t CDCToolEraser::UpdateCursor() {
  ResetShapeEditingCursorMemo();
  default_cursor_id_ = kCursor;
  return 0;
}

uint32_t CDCToolEraser::InitFormat() {
  format_ = AnnoSolidLineToolFormat({kEraserColor, kEraserAlpha, 0, kPlainJoin, kPlainCap});
  // Set directly rather than through SetFormat: the default keeps its width in device units,
  // which the host-format path would take back to host units.
  const int32_t width = ScaleIntByFactor(kEraserWidth, scale_);
  // Clamped before the cast: a negative result would otherwise become a huge unsigned width. At
  // scale 1.5 the 6 becomes 9.
  format_.line.color_line.width = static_cast<uint32_t>(std::max(width, 0));
  // Derived once the width is final, so that the style is not built from the unscaled one.
  stroke_style_ = DeriveStrokeStyle(format_.line);
  return 0;
}

uint32_t CDCToolEraser::InitFlags() {
  flags_ |= kAnnoToolClearsFeedbackAtEnd;
  return 0;
}

uint32_t CDCToolEraser::OnFormatChanged(const tagAnnoRect&, const tagAnnoToolFormat&) {
  return UnscaleWidth();
}

uint32_t CDCToolEraser::UnscaleWidth() {
  DCUnscaleFormatWidth(format_, scale_);
  return 0;
}

uint32_t CDCToolEraser::Reset() {
  trail_.clear();
  CAnnoCmdObserver* owner = Owner();
  uint32_t result = 0;
  // Without an owner just the two commands are skipped: the trail is already empty and the tool
  // still leaves the drawing state below.
  if (owner == nullptr) {
    result = kFailed;
  } else {
    bool handled = false;
    result |= owner->OnCmd(kAnnoToolCmdReleasePointer, nullptr, handled);
    result |= owner->OnCmd(kAnnoToolCmdCancelCurrentTool, nullptr, handled);
  }
  if (DrawingState() != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  return result;
}

// ---- Input --------------------------------------------------------------------------------------

uint32_t CDCToolEraser::HandleMessage(const AnnoToolMessage& message, bool& handled) {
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
      // Taken but ignored, so a second press that arrives as a double click starts no stroke.
      handled = true;
      return 0;
    case kAnnoMsgRButtonUp:
      return OnRightClick(handled);
    default:
      handled = false;
      return 0;
  }
}

uint32_t CDCToolEraser::OnPress(int32_t x, int32_t y, bool& handled) {
  handled = true;
  uint32_t result = 0;
  if (DrawingState() != kAnnoToolDrawing) result |= SetDrawingState(kAnnoToolDrawing);
  last_point_ = {x, y};
  // Both points start at the press, which makes the step below zero long, and StepSegment widens
  // it into a small box. A previous point left over from the last stroke would erase everything
  // between the two strokes.
  previous_point_ = last_point_;
  trail_.push_back(last_point_);
  result |= ClearFeedbackLayer(Owner());
  result |= EraseAlong(StepSegment(previous_point_, last_point_), kHitTopmost);
  // Gives the first move a rectangle to clear before it draws.
  result |= UpdateTrailRect();
  SendPointerPosition(x, y);
  return result;
}

uint32_t CDCToolEraser::OnMove(int32_t x, int32_t y, bool& handled) {
  // A move without the button returns before handled is touched.
  if (!IsPressed()) return 0;
  handled = true;
  last_point_ = {x, y};
  // A repeated position would test a widened zero-length step again and push an older point out of
  // the short trail.
  if (last_point_ == previous_point_) return 0;
  trail_.push_back(last_point_);
  while (trail_.size() > kTrailLength) trail_.pop_front();
  // Must run before UpdateTrailRect: it clears the rectangle as the previous event left it, which
  // is where the old trail still lies.
  uint32_t result = RedrawTrail();
  result |= EraseAlong(StepSegment(previous_point_, last_point_), kHitAll);
  result |= UpdateTrailRect();
  // Moved on after the erase, which needs the old position as its start. Positions (10,10),
  // (30,10) and (60,15) so give the steps (10,10) to (30,10) and (30,10) to (60,15), without a gap
  // between them.
  previous_point_ = last_point_;
  SendPointerPosition(x, y);
  return result;
}

uint32_t CDCToolEraser::OnRelease(bool& handled) {
  uint32_t result = 0;
  if (DrawingState() != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  handled = true;
  result |= ClearFeedbackLayer(Owner());
  // Emptied so that the next press starts a new line instead of joining on to this one.
  trail_.clear();
  SendPointerPosition(last_point_.x, last_point_.y);
  return result;
}

// ---- Erasing ------------------------------------------------------------------------------------

DCEraserSegment CDCToolEraser::StepSegment(const tagAnnoPoint& previous,
                                           const tagAnnoPoint& current) {
  // The classic eraser widens its steps by the same rule.
  const tagAnnoRect step = CAnnoToolEraser::StepRect(previous, current);
  return {{step.left, step.top}, {step.right, step.bottom}};
}

uint32_t CDCToolEraser::EraseAlong(const DCEraserSegment& segment, uint32_t hit_test) {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  const int32_t coords[4] = {segment.from.x, segment.from.y, segment.to.x, segment.to.y};
  std::shared_ptr<CDCObj> hit;
  // The request points at locals of this call, so it is valid just while the command runs; the
  // answer comes back in hit.
  DCHitTestSegmentParam request{coords, &hit};
  bool handled = false;
  uint32_t result = owner->OnCmd(hit_test, &request, handled);
  // The cast also gives null for an empty answer, so no answer, an answer that is no collection
  // and an empty collection all end here without a removal.
  const auto* collection = dynamic_cast<const CDCObjs*>(hit.get());
  if (collection == nullptr || collection->Count() == 0) return result;
  handled = false;
  return result | owner->OnCmd(kAnnoToolCmdRemoveObj, &hit, handled);
}

// ---- The trail ----------------------------------------------------------------------------------

uint32_t CDCToolEraser::UpdateTrailRect() {
  return CAnnoToolEraser::TrailBoundsOf(trail_, FormatWidth(format_), trail_rect_);
}

uint32_t CDCToolEraser::RedrawTrail() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* context = session.DeviceContext();
  uint32_t result = kFailed;
  if (context != nullptr) result = context->ClearRect(trail_rect_, &kClearColor, kClearAlpha);
  result |= Draw(session);
  return result | session.End();
}

uint32_t CDCToolEraser::Draw(CAnnoLayerDrawSession& session) {
  if (session.DeviceContext() == nullptr || trail_.empty()) return kFailed;
  if (std::fabs(FormatWidth(format_)) < 1e-6f) return kFailed;
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  // A trail (0,0), (10,0), (10,10) starts at (0,0), runs to (5,0), bends around (10,0) to (10,5)
  // and ends at (10,10). A single point skips the loop and gives a line on to itself.
  uint32_t result = sink.BeginFigure(ToFloat(trail_.front()));
  // Each point bends the line towards itself and on to the middle of the next step; the last
  // stretch runs straight to the newest point.
  for (size_t i = 1; i < trail_.size(); ++i) {
    const tagAnnoPointF control = ToFloat(trail_[i - 1]);
    result |= sink.AddBezier(control, control, Midpoint(control, ToFloat(trail_[i])));
  }
  result |= sink.AddLine(ToFloat(trail_.back()));
  return result | AnnoDrawStrokeGeometryDashed(session, geometry, format_.line);
}

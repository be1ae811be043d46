// The whiteboard pens: input dispatch, incremental feedback on the owner's layer and the commit of
// finished strokes as scribble drawables on the active page.
#include "whiteboard/tools/dc_tool_pens.h"

#include <cmath>

#include "anno/tools/anno_cursor_post.h"
#include "anno/tools/anno_tool_format.h"
#include "engine/anno_affine.h"
#include "render/anno_draw_with_style.h"
#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "whiteboard/objs/dc_obj_scribble.h"
#include "whiteboard/tools/dc_tool_format.h"

namespace {

// Step results are ORed together, so this is a bit that sticks: one failed step makes the whole
// result nonzero, whatever the later steps return.
constexpr uint32_t kFailed = 1;

constexpr uint32_t kSmoothPenCursor = 103;  // the pen
constexpr uint32_t kHighlighterCursor = 102;

// Stored with a committed stroke. The feedback renderer is picked separately by AnnoScribbleKind,
// so a pen that overrides one must override the other to match, or the stroke would change its
// look on release.
constexpr uint32_t kScribbleKindPolyline = 1;
constexpr uint32_t kScribbleKindSmoothed = 2;

// Format colours are 0x00BBGGRR: the scribble pen's is light orange, the others' red.
constexpr uint32_t kScribbleColor = 0x6CB6FF;
constexpr float kScribbleAlpha = 0.38f;
constexpr int32_t kScribbleWidth = 16;
constexpr uint32_t kPenColor = 0xFF;
constexpr float kPenAlpha = 1.0f;
constexpr int32_t kPenWidth = 2;
constexpr int32_t kRoundJoin = 1;
constexpr int32_t kRoundCap = 1;

// The constructor takes any tool type, so a tool built on this class may carry a code that is none
// of the three pens. UpdateCursor leaves the cursor of such a tool alone.
bool IsPenToolType(uint32_t tool_type) {
  return tool_type == CDCToolSmoothPen::kToolType || tool_type == CDCToolScribble::kToolType ||
         tool_type == CDCToolFadePen::kToolType;
}

// Widens the integer pointer positions to the data model's float points, keeping order and count.
// The space is reserved up front because a stroke can hold thousands of points.
std::vector<wbsdk::data::WBObjPoint> AsFloatPoints(const std::vector<tagAnnoPoint>& points) {
  std::vector<wbsdk::data::WBObjPoint> out;
  out.reserve(points.size());
  for (const tagAnnoPoint& p : points) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return out;
}

}  // namespace

CDCToolScribble::CDCToolScribble(const CAnnoAppSettings* settings, uint32_t tool_type)
    : CAnnoTool(tool_type, settings) {}

CDCToolScribble::~CDCToolScribble() = default;

// ---- Set-up -------------------------------------------------------------------------------------

uint32_t CDCToolScribble::UpdateCursor() {
  if (!IsPenToolType(ToolType())) return 0;
  ResetShapeEditingCursorMemo();
  default_cursor_id_ =
      ToolType() == CDCToolSmoothPen::kToolType ? kSmoothPenCursor : kHighlighterCursor;
  return 0;
}

uint32_t CDCToolScribble::InitFormat() {
  // Tests for the scribble pen alone, so the smooth pen, the fade pen and any other type passed to
  // the constructor start with the red pen line.
  const bool scribble = ToolType() == kToolType;
  AnnoSolidLine line{kPenColor, kPenAlpha, 0, kRoundJoin, kRoundCap};
  if (scribble) line = {kScribbleColor, kScribbleAlpha, 0, kRoundJoin, kRoundCap};
  format_ = AnnoSolidLineToolFormat(line);
  // Set directly rather than through SetFormat: the default keeps its width in device units,
  // which the host-format path would take back to host units.
  const int32_t width = ScaleIntByFactor(scribble ? kScribbleWidth : kPenWidth, scale_);
  // At a scale of 2 the scribble pen's 16 is stored as 32, and the other pens' 2 as 4.
  format_.line.color_line.width = static_cast<uint32_t>(width);
  // Computed from the line, so it has to come after the width is written; derived earlier, it
  // would miss the scaled width.
  stroke_style_ = DeriveStrokeStyle(format_.line);
  packed_fill_color_ =
      AnnoPackColorForDrawing(format_.fill.color_fill.color, format_.fill.color_fill.alpha);
  return 0;
}

uint32_t CDCToolScribble::InitFlags() {
  // Missing settings leave the flags as they are. OnLButtonUp reads this flag after the commit.
  if (settings_ != nullptr && settings_->sharer != 0) flags_ |= kAnnoToolClearsFeedbackAtEnd;
  return 0;
}

// Neither argument is read: the width taken back to host units is the one held in format_.
uint32_t CDCToolScribble::OnFormatChanged(const tagAnnoRect&, const tagAnnoToolFormat&) {
  return UnscaleWidth();
}

uint32_t CDCToolScribble::UnscaleWidth() {
  DCUnscaleFormatWidth(format_, scale_);
  return 0;
}

float CDCToolScribble::GetWidthFactor() { return 1.0f; }

uint32_t CDCToolScribble::GetObjType() const { return kScribbleObjType; }

uint32_t CDCToolScribble::GetScribbleKind() const { return kScribbleKindPolyline; }

// Called on each press, so a format change made between strokes takes effect with the next stroke.
uint32_t CDCToolScribble::CreateRenderer() { return CreateRendererOfKind(AnnoScribbleKind::kPlain); }

uint32_t CDCToolScribble::CreateRendererOfKind(AnnoScribbleKind kind) {
  // The old renderer is destroyed before the new one is made, so the two never exist side by side.
  // If creation fails the pointer stays null, and DrawFeedback then answers 1 instead of drawing
  // with the last stroke's renderer.
  renderer_.reset();
  renderer_ = ::CreateScribble(static_cast<uint32_t>(kind), format_);
  return renderer_ == nullptr ? kFailed : 0;
}

// ---- Leaving a stroke ---------------------------------------------------------------------------

uint32_t CDCToolScribble::Reset() {
  // Emptied before the owner is told, and also when there is no owner. Should a command lead back
  // to a release, CommitStroke finds no points and adds nothing.
  points_.clear();
  CAnnoCmdObserver* owner = Owner();
  uint32_t result = 0;
  if (owner == nullptr) {
    result = kFailed;
  } else {
    bool handled = false;
    result |= owner->OnCmd(kAnnoToolCmdReleasePointer, nullptr, handled);
    result |= owner->OnCmd(kAnnoToolCmdCancelCurrentTool, nullptr, handled);
  }
  // Looked at only after the commands, which may already have changed the state. The tool goes
  // idle even without an owner, though the result still reports the failure.
  if (DrawingState() != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  return result;
}

uint32_t CDCToolScribble::CancelDrawing(bool& handled) {
  handled = true;
  // Unlike a release, this path makes no call to CommitStroke: the points are simply dropped once
  // the base has done its part.
  const uint32_t result = CAnnoTool::CancelDrawing(handled);
  points_.clear();
  return result;
}

// ---- Input dispatch -----------------------------------------------------------------------------

uint32_t CDCToolScribble::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  const int32_t x = AnnoMessagePointX(message.lParam);
  const int32_t y = AnnoMessagePointY(message.lParam);
  switch (message.message) {
    case kAnnoMsgMouseMove:
      // A hover move leaves handled as the caller set it, while an unknown message sets it to
      // false.
      if (!IsPressed()) return 0;
      // Checked before the new point is stored. The press stores one point and 7000 moves to new
      // positions bring the list to 7001; the next move then commits the stroke, and its own
      // position is not part of it.
      if (points_.size() >= kMaxStrokePoints) {
        // Long enough: end the stroke as a release would, pointer capture included.
        const AnnoToolMessage release{kAnnoMsgLButtonUp, message.wParam, message.lParam};
        return HandleMouseEvent(release, handled);
      }
      return OnMouseMove(x, y, handled);
    case kAnnoMsgLButtonDown:
    // The second press of a quick pair arrives as a double click. Treating it as a press lets two
    // fast dots become two strokes.
    case kAnnoMsgLButtonDoubleClick:
      return OnLButtonDown(x, y, handled);
    case kAnnoMsgLButtonUp:
      return OnLButtonUp(x, y, handled);
    case kAnnoMsgRButtonUp:
      return OnRightClick(handled);
    case kAnnoMsgCancelDrawing:
      return CancelDrawing(handled);
    default:
      handled = false;
      return 0;
  }
}

uint32_t CDCToolScribble::HandlePointerMessageEx(const AnnoPointerEvent& event, bool& handled) {
  return HandlePointerInput(event, handled);
}

// Touch input goes straight to HandleMessage through PassAsMessage, not through HandleMouseEvent,
// which is why the pressed state has to be kept by whoever feeds the records.
uint32_t CDCToolScribble::HandlePointerInput(const AnnoPointerEvent& event, bool& handled) {
  switch (event.code) {
    case kAnnoPointerDown:
    case kAnnoPointerDownAgain:
      return OnPointerDown(event, handled);
    case kAnnoPointerUpdate:
      // HandleMessage tests this again for moves; testing here as well keeps hover records away
      // from overrides of OnPointerMove.
      if (!IsPressed()) return 0;
      return OnPointerMove(event, handled);
    case kAnnoPointerUp:
      return OnPointerUp(event, handled);
    default:
      handled = false;
      return 0;
  }
}

uint32_t CDCToolScribble::PassAsMessage(uint32_t message, const AnnoPointerEvent& event,
                                        bool& handled) {
  // Packs the position the way a mouse message carries it, so touch and mouse strokes share one
  // dispatch, including the point limit.
  return HandleMessage({message, 0, AnnoPackMessagePoint(event.x, event.y)}, handled);
}

uint32_t CDCToolScribble::OnPointerDown(const AnnoPointerEvent& event, bool& handled) {
  return PassAsMessage(kAnnoMsgLButtonDown, event, handled);
}

uint32_t CDCToolScribble::OnPointerMove(const AnnoPointerEvent& event, bool& handled) {
  return PassAsMessage(kAnnoMsgMouseMove, event, handled);
}

uint32_t CDCToolScribble::OnPointerUp(const AnnoPointerEvent& event, bool& handled) {
  return PassAsMessage(kAnnoMsgLButtonUp, event, handled);
}

// ---- The stroke ---------------------------------------------------------------------------------

uint32_t CDCToolScribble::OnLButtonDown(int32_t x, int32_t y, bool& handled) {
  handled = true;
  uint32_t result = 0;
  if (DrawingState() != kAnnoToolDrawing) result |= SetDrawingState(kAnnoToolDrawing);
  last_point_ = {x, y};
  // The list is not cleared here: a new stroke relies on the last release, cancel or reset having
  // emptied it.
  points_.push_back(last_point_);
  // Must come before the feedback, which needs the renderer. A failure does not stop the stroke:
  // the point is already stored and can still be committed, only without feedback.
  result |= CreateRenderer();
  result |= DrawFeedback(kAnnoDrawStyleStart);
  SendPointerPosition(x, y);
  return result;
}

uint32_t CDCToolScribble::OnMouseMove(int32_t x, int32_t y, bool& handled) {
  handled = true;
  // Reached when a move follows a stroke that was cancelled or ended at the point limit while the
  // button stayed down. The rest of that drag is swallowed as handled and draws nothing.
  if (points_.empty()) return kFailed;
  // Skips a repeat of the last position, so a still pointer neither adds zero-length segments nor
  // uses up the point limit. Returning to an earlier position later in the stroke is still
  // recorded.
  if (x == last_point_.x && y == last_point_.y) return 0;
  last_point_ = {x, y};
  points_.push_back(last_point_);
  const uint32_t result = DrawFeedback(kAnnoDrawStylePiece);
  SendPointerPosition(x, y);
  return result;
}

// The release position is only sent on as the pointer position; the stroke ends at the last stored
// move. A release without points commits nothing.
uint32_t CDCToolScribble::OnLButtonUp(int32_t x, int32_t y, bool& handled) {
  handled = true;
  // Has to run before the points are cleared, since it reads them. The clean-up below runs even
  // when it fails, so a failed commit does not leak its points into the next stroke.
  uint32_t result = CommitStroke();
  if ((flags_ & kAnnoToolClearsFeedbackAtEnd) != 0) result |= ClearFeedbackLayer(Owner());
  points_.clear();
  if (DrawingState() != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  SendPointerPosition(x, y);
  return result;
}

// Draws from last_point_, so callers set that first. The layer is looked up for each point and the
// session opened and closed around it, so no layer pointer is kept between input events.
uint32_t CDCToolScribble::DrawFeedback(uint32_t mode) {
  CAnnoCmdObserver* owner = Owner();
  if (renderer_ == nullptr || owner == nullptr) return kFailed;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  const tagAnnoPointF point{static_cast<float>(last_point_.x), static_cast<float>(last_point_.y)};
  // Drawing finishes in its own statement before the session ends; one expression joined by |
  // would not fix that order.
  const uint32_t result = AnnoDrawWithStyle(session.DeviceContext(), mode, point, renderer_.get());
  return result | session.End();
}

uint32_t CDCToolScribble::CommitStroke() {
  if (points_.empty()) return 0;
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  std::shared_ptr<CDCObj> object = owner->CreateDCObj(GetObjType());
  // The cast gives null both for a missing object and for one of another type, so one test covers
  // both. The base pointer is kept because the add command is given the address of a CDCObj
  // pointer.
  if (std::dynamic_pointer_cast<CDCObjScribble>(object) == nullptr) return kFailed;
  const std::shared_ptr<wbsdk::data::IWBObj> data = object->GetWBObj();
  const std::shared_ptr<wbsdk::data::IWBObjScribble> stroke =
      data != nullptr ? data->QueryScribble() : nullptr;
  if (stroke == nullptr) return kFailed;

  object->SetStrokeFormat(DCLineStyleRecord(StrokeStyle()));
  stroke->SetAttr34(GetScribbleKind());
  stroke->SetPoints(AsFloatPoints(points_));
  // The points are stored just as the pointer gave them, so the drawable needs no placement: a
  // point at (120, 45) stays at (120, 45).
  object->SetWorldTransform(kAnnoIdentityTransform);
  bool handled = false;
  // Sent last, when format, kind, points and transform are all in place. The address is that of a
  // local, so it is valid only during the call.
  return owner->OnCmd(kAnnoToolCmdAddObj, &object, handled);
}

// ---- The smooth and fade pens -------------------------------------------------------------------

uint32_t CDCToolSmoothPen::CreateRenderer() {
  return CreateRendererOfKind(AnnoScribbleKind::kSmooth);
}

// Pairs with the smooth renderer above, so the stored stroke is drawn smoothed like its feedback.
uint32_t CDCToolSmoothPen::GetScribbleKind() const { return kScribbleKindSmoothed; }

uint32_t CDCToolFadePen::CreateRenderer() { return CreateRendererOfKind(AnnoScribbleKind::kSmooth); }

uint32_t CDCToolFadePen::GetScribbleKind() const { return kScribbleKindSmoothed; }

// OnLButtonUp ORs this in, so each fade pen release returns a nonzero result even when its other
// steps succeed.
uint32_t CDCToolFadePen::CommitStroke() { return kFailed; }

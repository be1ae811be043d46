// The freehand tools: input dispatch, incremental feedback on the owner's layer
// and the commit of finished strokes as objects.
#include "anno/tools/anno_tool_pen.h"

#include <cmath>
#include <utility>

#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_obj_thickness_scribble.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_format.h"
#include "engine/anno_ref_ptr.h"
#include "render/anno_draw_with_style.h"
#include "render/anno_layer_draw_session.h"

namespace {

// Tool types that CAnnoToolScribble tells apart when it picks the default format and the object
// kind. Any other type counts as the plain pen in both places.
constexpr uint32_t kHighlighterToolType = 2;
constexpr uint32_t kFadePenToolType = 36;

constexpr int32_t kRoundJoin = 1;
constexpr int32_t kRoundCap = 1;
constexpr uint32_t kPenColor = 0x0000FF;
constexpr float kPenAlpha = 1.0f;
constexpr uint32_t kPenWidth = 2;
// Read as 0x00BBGGRR: blue 0x6C, green 0xB6, red 0xFF.
constexpr uint32_t kHighlighterColor = 0x6CB6FF;
constexpr float kHighlighterAlpha = 0.38f;
constexpr uint32_t kHighlighterWidth = 16;

tagAnnoToolFormat PenDefaultFormat(bool highlighter) {
  return highlighter ? AnnoRoundPenFormat(kHighlighterColor, kHighlighterAlpha, kHighlighterWidth)
                     : AnnoRoundPenFormat(kPenColor, kPenAlpha, kPenWidth);
}

}  // namespace

tagAnnoToolFormat AnnoRoundPenFormat(uint32_t color, float alpha, uint32_t width) {
  return AnnoSolidLineToolFormat({color, alpha, width, kRoundJoin, kRoundCap});
}

CAnnoToolScribble::CAnnoToolScribble(uint32_t tool_type, const CAnnoAppSettings* settings)
    : CAnnoTool(tool_type, settings) {}

CAnnoToolScribble::~CAnnoToolScribble() = default;

uint32_t CAnnoToolScribble::UpdateCursor() { return 0; }

// The widths must go in unscaled, since SetFormat multiplies them by the tool's scale: at scale
// 1.5 the highlighter's 16 is stored as 24. Scaling them here as well would apply the factor
// twice.
uint32_t CAnnoToolScribble::InitFormat() {
  // Host units: SetFormat scales the width by the tool's display scale.
  return SetFormat({}, PenDefaultFormat(ToolType() == kHighlighterToolType));
}

// Only ever sets the flag, so other bits of flags_ survive. OnLButtonUp and the thickness pen's
// OnPointerUp test it after the commit. Without settings the flag stays as it was.
uint32_t CAnnoToolScribble::InitFlags() {
  if (settings_ != nullptr && settings_->sharer != 0) flags_ |= kAnnoToolClearsFeedbackAtEnd;
  return 0;
}

void CAnnoToolScribble::OnBeforeCommit() {}

// The factor divides the line width when the stroke style is derived, so 1 keeps the stored width.
float CAnnoToolScribble::GetWidthFactor() { return 1.0f; }

// The stroke is dropped before the owner is looked up, so a tool without owner loses its points
// too, though it then returns 1 with its drawing state unchanged. The builder is kept; the next
// press replaces it.
uint32_t CAnnoToolScribble::Reset() {
  points_.clear();
  EndTranslucentFeedback();
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  bool handled = false;
  uint32_t result = owner->OnCmd(kAnnoToolCmdReleasePointer, nullptr, handled);
  result |= owner->OnCmd(kAnnoToolCmdCancelCurrentTool, nullptr, handled);
  // Tested only after both commands, so a state the owner has already set back to idle is not set
  // again.
  if (DrawingState() != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  return result;
}

// Emptying the points is what makes a later release harmless: CommitStroke returns 0 without them,
// so no object is created. The base call gets handled by reference and may change it.
uint32_t CAnnoToolScribble::CancelDrawing(bool& handled) {
  handled = true;
  const uint32_t result = CAnnoTool::CancelDrawing(handled);
  points_.clear();
  EndTranslucentFeedback();
  return result;
}

// Entry point for mouse input and, through PassAsMessage, for pointer events that have no handler
// of their own. The point is unpacked up front with its sign kept: lParam 0xFFFE0005 gives x 5 and
// y -2.
uint32_t CAnnoToolScribble::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  const int32_t x = AnnoMessagePointX(message.lParam);
  const int32_t y = AnnoMessagePointY(message.lParam);
  switch (message.message) {
    case kAnnoMsgMouseMove: {
      // Hovering is no error: the result is 0 and handled keeps the caller's value.
      if (!IsPressed()) return 0;
      // Checked before the point is added, so a stroke never grows past kMaxStrokePoints through
      // moves. The move that finds the list full ends the stroke and its own position is not
      // recorded.
      if (points_.size() >= kMaxStrokePoints) {
        // Long enough: end the stroke as a release would, pointer capture
        // included.
        const AnnoToolMessage release{kAnnoMsgLButtonUp, message.wParam, message.lParam};
        return HandleMouseEvent(release, handled);
      }
      return OnMouseMove(x, y, handled);
    }
    case kAnnoMsgLButtonDown:
    // A double click takes the place of the second press in a quick pair, so it must start a
    // stroke too, or the second of two fast strokes would have no beginning.
    case kAnnoMsgLButtonDoubleClick:
      return OnLButtonDown(x, y, handled);
    case kAnnoMsgLButtonUp:
      return OnLButtonUp(handled);
    case kAnnoMsgRButtonUp:
      return OnRightClick(handled);
    case kAnnoMsgCancelDrawing:
      return CancelDrawing(handled);
    default:
      handled = false;
      return 0;
  }
}

// Routes through virtual handlers: the ones here turn the event into a mouse message, while the
// thickness pen overrides them and reads the event itself.
uint32_t CAnnoToolScribble::HandlePointerMessage(const AnnoPointerEvent& event, bool& handled) {
  switch (event.code) {
    case kAnnoPointerUpdate:
      if (!IsPressed()) return 0;
      return OnPointerMove(event, handled);
    case kAnnoPointerDown:
    case kAnnoPointerDownAgain:
      return OnPointerDown(event, handled);
    case kAnnoPointerUp:
      return OnPointerUp(event, handled);
    default:
      handled = false;
      return 0;
  }
}

// Packing holds each coordinate within the signed 16-bit range, so an x of 40000 arrives as 32767.
// The message goes through the virtual HandleMessage, which keeps touch and mouse strokes on one
// path.
uint32_t CAnnoToolScribble::PassAsMessage(uint32_t message, const AnnoPointerEvent& event,
                                          bool& handled) {
  const AnnoToolMessage converted{message, 0, AnnoPackMessagePoint(event.x, event.y)};
  return HandleMessage(converted, handled);
}

uint32_t CAnnoToolScribble::OnPointerDown(const AnnoPointerEvent& event, bool& handled) {
  return PassAsMessage(kAnnoMsgLButtonDown, event, handled);
}

uint32_t CAnnoToolScribble::OnPointerMove(const AnnoPointerEvent& event, bool& handled) {
  return PassAsMessage(kAnnoMsgMouseMove, event, handled);
}

uint32_t CAnnoToolScribble::OnPointerUp(const AnnoPointerEvent& event, bool& handled) {
  return PassAsMessage(kAnnoMsgLButtonUp, event, handled);
}

// Starts a stroke. It does not empty points_ but relies on the release, cancel or reset before it
// having done so. The point is recorded before anything is drawn, so a failed drawing step shows
// in the result but does not lose the stroke.
uint32_t CAnnoToolScribble::OnLButtonDown(int32_t x, int32_t y, bool& handled) {
  handled = true;
  uint32_t result = 0;
  if (DrawingState() != kAnnoToolDrawing) result |= SetDrawingState(kAnnoToolDrawing);
  last_point_ = {x, y};
  points_.push_back(last_point_);
  // Virtual, so each pen picks its own kind of builder. It has to come before DrawFeedback, which
  // returns 1 without a builder.
  result |= CreateScribble();
  return result | DrawFeedback(kAnnoDrawStyleStart);
}

uint32_t CAnnoToolScribble::OnMouseMove(int32_t x, int32_t y, bool& handled) {
  handled = true;
  // No points means no stroke was started, or it has been cancelled or finished; such a move must
  // not begin one.
  if (points_.empty()) return 1;
  // A repeated position would add an empty segment and use up part of the point limit.
  if (x == last_point_.x && y == last_point_.y) return 0;
  last_point_ = {x, y};
  points_.push_back(last_point_);
  return DrawFeedback(kAnnoDrawStylePiece);
}

// Commits before clearing, because CommitStrokeAs copies points_. The release position is not
// used: the stroke ends at the last recorded move, and a click without movement is committed as a
// single point. The points are dropped even when the commit fails.
uint32_t CAnnoToolScribble::OnLButtonUp(bool& handled) {
  handled = true;
  EndTranslucentFeedback();
  uint32_t result = CommitStroke();
  if ((flags_ & kAnnoToolClearsFeedbackAtEnd) != 0) result |= ClearFeedbackLayer(Owner());
  points_.clear();
  if (DrawingState() != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  return result;
}

// Draws one step of the builder at last_point_, so callers must update that first. Any missing
// part (builder, owner, layer or context) gives 1 and leaves the recorded points alone.
uint32_t CAnnoToolScribble::DrawFeedback(uint32_t phase) {
  CAnnoCmdObserver* owner = Owner();
  if (builder_ == nullptr || owner == nullptr) return 1;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  if (layer == nullptr) return 1;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return 1;
  // Must run before the target is chosen below, as it may create, replace or drop translucent_.
  PrepareTranslucentFeedback(*context, phase == kAnnoDrawStyleStart);
  const tagAnnoPointF point{static_cast<float>(last_point_.x), static_cast<float>(last_point_.y)};
  // A translucent stroke is drawn opaque on the scratch context and then composed onto the layer.
  // Blending each piece straight onto the layer would darken the overlaps: two layers of alpha
  // 0.38 cover about 0.62.
  CAnnoDeviceContext* drawn_on = translucent_ ? &translucent_->Scratch() : context;
  uint32_t result = AnnoDrawWithStyle(drawn_on, phase, point, builder_.get());
  if (translucent_) result |= translucent_->ComposeOnto(*context);
  return result | session.End();
}

// Decides how this step is drawn. A stroke start discards the old feedback and makes a new one if
// the builder is translucent. Later steps keep the feedback while it fits the layer's context and
// remake it when it does not. A stroke that is being drawn directly stays that way until its end.
// The caller has checked builder_.
void CAnnoToolScribble::PrepareTranslucentFeedback(CAnnoDeviceContext& layer_context,
                                                   bool stroke_start) {
  if (stroke_start) EndTranslucentFeedback();
  if (translucent_ && translucent_->Fits(layer_context)) return;
  if (!translucent_ && (!stroke_start || !builder_->IsTranslucent())) return;
  // Read only while no feedback is active. When one is being replaced in mid-stroke, pen_alpha_
  // already holds the value from the stroke's start.
  if (!translucent_) pen_alpha_ = builder_->LineFormat().color_line.alpha;
  EndTranslucentFeedback();
  auto feedback = std::make_unique<CAnnoTranslucentFeedback>(layer_context, pen_alpha_);
  // EndTranslucentFeedback has already put the pen's alpha back, so returning here leaves the
  // builder ready to draw directly on the layer.
  if (!feedback->Ready()) return;
  builder_->SetDrawingAlpha(1.0f);
  translucent_ = std::move(feedback);
}

// Does nothing when no feedback is active, so it can be called at any point. pen_alpha_ is written
// back only after feedback was in use, since otherwise it may belong to an earlier stroke.
void CAnnoToolScribble::EndTranslucentFeedback() {
  if (!translucent_) return;
  translucent_.reset();
  if (builder_) builder_->SetDrawingAlpha(pen_alpha_);
}

// The feedback ends while the old builder still exists. If no new builder can be made, builder_
// stays null and DrawFeedback reports 1 until the next press.
uint32_t CAnnoToolScribble::CreateScribbleOfKind(AnnoScribbleKind kind) {
  EndTranslucentFeedback();
  builder_.reset();
  // The leading :: is needed because the member of the same name hides the free function.
  builder_ = ::CreateScribble(static_cast<uint32_t>(kind), format_);
  return builder_ == nullptr ? 1 : 0;
}

uint32_t CAnnoToolScribble::CreateScribble() {
  return CreateScribbleOfKind(AnnoScribbleKind::kPlain);
}

uint32_t CAnnoToolScribble::GetObjType() const {
  if (ToolType() == kHighlighterToolType) return static_cast<uint32_t>(AnnoObjKind::kHighlighter);
  if (ToolType() == kFadePenToolType) return static_cast<uint32_t>(AnnoObjKind::kFadePen);
  return static_cast<uint32_t>(AnnoObjKind::kPen);
}

// The OnBeforeCommit hook runs only when there is something to commit.
uint32_t CAnnoToolScribble::CommitStroke() {
  if (points_.empty()) return 0;
  OnBeforeCommit();
  return CommitStrokeAs(kAnnoToolCmdAddObj);
}

// Tests for points itself because the fading pen calls it directly, without CommitStroke's check
// or hook. The points are copied into the record; emptying points_ is left to the caller.
uint32_t CAnnoToolScribble::CommitStrokeAs(uint32_t command) {
  if (points_.empty()) return 0;
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  const CAnnoRefPtr<CAnnoObj> object = owner->CreateObj(GetObjType());
  // A dynamic_cast of null yields null, so the one test below covers both a missing object and one
  // of another class.
  auto* stroke = dynamic_cast<CAnnoObjScribble*>(object.Get());
  if (stroke == nullptr) return 1;  // no object, or one that holds no stroke: the stroke is dropped

  const auto line = CAnnoRefPtr<CAnnoLineFormat>::AddRef(new CAnnoLineFormat(format_.line));
  stroke->SetLineFormat(line.Get());
  tagAnnoPointRecord record;
  record.points = points_;
  stroke->SetPoints(record);
  bool handled = false;
  return owner->OnCmd(command, object.Get(), handled);
}

uint32_t CAnnoToolSmoothPen::CreateScribble() {
  return CreateScribbleOfKind(AnnoScribbleKind::kSmooth);
}

uint32_t CAnnoToolSmoothPen::GetObjType() const {
  return static_cast<uint32_t>(AnnoObjKind::kSmoothPen);
}

uint32_t CAnnoToolFadePen::CreateScribble() {
  return CreateScribbleOfKind(AnnoScribbleKind::kSmooth);
}

uint32_t CAnnoToolFadePen::GetObjType() const {
  return static_cast<uint32_t>(AnnoObjKind::kFadePen);
}

// Differs from the plain pen in the command: the owner is told to add the object as a transient
// one.
uint32_t CAnnoToolFadePen::CommitStroke() { return CommitStrokeAs(kAnnoToolCmdAddTransientObj); }

// ---- Thickness pen
// ------------------------------------------------------------------------------

namespace {

constexpr float kHalfWidthTolerance = 1e-6f;
constexpr float kAlphaScale = 255.0f;

// Truncates instead of rounding: 0.38 × 255 = 96.9 becomes 96. Values of 1 and above give 255.
uint16_t AlphaAsByte(float alpha) {
  if (!(alpha > 0.0f)) return 0;  // NaN and negatives
  if (alpha >= 1.0f) return static_cast<uint16_t>(kAlphaScale);
  return static_cast<uint16_t>(alpha * kAlphaScale);
}

}  // namespace

// Does not call the base Reset, so the owner gets no release or cancel command and the drawing
// state is left as it is.
uint32_t CAnnoToolThicknessPen::Reset() {
  thickness_points_.clear();
  // A mouse stroke is committed from these: left behind, they would join the next stroke.
  ClearPoints();
  return 0;
}

uint32_t CAnnoToolThicknessPen::CancelDrawing(bool& handled) {
  thickness_points_.clear();
  return CAnnoToolScribble::CancelDrawing(handled);
}

uint32_t CAnnoToolThicknessPen::CreateScribble() {
  return CreateScribbleOfKind(AnnoScribbleKind::kThickness);
}

uint32_t CAnnoToolThicknessPen::GetObjType() const {
  return static_cast<uint32_t>(AnnoObjKind::kThicknessScribble);
}

// Touch strokes leave points_ alone and collect in thickness_points_, which the builder receives
// by reference in DrawOutline. The position comes straight from the event, without the 16-bit
// limit of packed messages.
uint32_t CAnnoToolThicknessPen::OnPointerDown(const AnnoPointerEvent& event, bool& handled) {
  handled = true;
  uint32_t result = 0;
  if (DrawingState() != kAnnoToolDrawing) result |= SetDrawingState(kAnnoToolDrawing);
  last_point_ = {event.x, event.y};
  result |= CreateScribble();
  return result | DrawOutline(OutlinePhase::kBegin, event);
}

uint32_t CAnnoToolThicknessPen::OnPointerMove(const AnnoPointerEvent& event, bool& handled) {
  handled = true;
  // Empty when the outline was never begun or has been cancelled; there is nothing to extend.
  if (thickness_points_.empty()) return 1;
  if (event.x == last_point_.x && event.y == last_point_.y) return 0;
  last_point_ = {event.x, event.y};
  return DrawOutline(OutlinePhase::kExtend, event);
}

// Unlike a mouse release, this one passes its own position to the outline. The finishing step must
// precede CommitStroke because the builder is handed the point list once more there. A drawing
// failure does not stop the commit.
uint32_t CAnnoToolThicknessPen::OnPointerUp(const AnnoPointerEvent& event, bool& handled) {
  handled = true;
  uint32_t result = DrawOutline(OutlinePhase::kFinish, event);
  result |= CommitStroke();
  if ((flags_ & kAnnoToolClearsFeedbackAtEnd) != 0) result |= ClearFeedbackLayer(Owner());
  thickness_points_.clear();
  if (DrawingState() != kAnnoToolIdle) result |= SetDrawingState(kAnnoToolIdle);
  return result;
}

// Runs one outline step on the feedback layer. It draws directly on the layer's context, without
// the translucent feedback that mouse strokes use.
uint32_t CAnnoToolThicknessPen::DrawOutline(OutlinePhase phase, const AnnoPointerEvent& event) {
  CAnnoScribble* builder = MutableBuilder();
  CAnnoCmdObserver* owner = Owner();
  if (builder == nullptr || owner == nullptr) return 1;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  if (layer == nullptr) return 1;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return 1;
  // Declared outside the block because the handles must be gone before session.End() is called,
  // while the step's result is still needed afterwards.
  uint32_t result = 0;
  {
    // The closing tip is stroked, so the last phase needs a stroke style as
    // well.
    const CAnnoScribbleHandles handles(*builder, *dc, phase == OutlinePhase::kFinish);
    if (!handles.Ready()) return 1;
    const tagAnnoPoint point{event.x, event.y};
    switch (phase) {
      case OutlinePhase::kBegin:
        result = builder->BeginOutline(point, dc, thickness_points_);
        break;
      case OutlinePhase::kExtend:
        result = builder->ExtendOutline(point, dc, thickness_points_);
        break;
      case OutlinePhase::kFinish:
        result = builder->FinishOutline(point, dc, thickness_points_);
        break;
    }
  }
  return result | session.End();
}

// Also called by the base OnLButtonUp, which is how a mouse stroke gets here. Touch points take
// precedence when both lists hold some.
uint32_t CAnnoToolThicknessPen::CommitStroke() {
  if (!thickness_points_.empty()) return CommitThicknessPoints(thickness_points_);
  // Mouse messages grow only the pen's points; the user's stroke is kept all the same.
  if (!Points().empty()) return CommitThicknessPoints(MousePointsWithFormatWidth());
  return 0;
}

std::vector<AnnoThicknessPoint> CAnnoToolThicknessPen::MousePointsWithFormatWidth() const {
  // Converted to float before halving, so a width of 5 gives 2.5 and not 2. The format is in
  // device units, as the points are.
  const float half_width = static_cast<float>(format_.line.color_line.width) * 0.5f;
  std::vector<AnnoThicknessPoint> stroke_points;
  stroke_points.reserve(Points().size());
  for (const tagAnnoPoint& point : Points()) {
    stroke_points.push_back({point.x, point.y, half_width});
  }
  return stroke_points;
}

// Splits the points into parallel position and width lists, one entry each per point, and hands
// them over with a flag that says whether the widths vary. Touch and mouse strokes share this
// path.
uint32_t CAnnoToolThicknessPen::CommitThicknessPoints(
    const std::vector<AnnoThicknessPoint>& stroke_points) {
  if (stroke_points.empty()) return 0;
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  const CAnnoRefPtr<CAnnoObj> object = owner->CreateObj(GetObjType());
  auto* stroke = dynamic_cast<CAnnoObjThicknessScribble*>(object.Get());
  if (stroke == nullptr) return 1;

  std::vector<tagAnnoPoint> points;
  std::vector<float> widths;
  points.reserve(stroke_points.size());
  widths.reserve(stroke_points.size());
  const float first_half_width = stroke_points.front().half_width;
  uint8_t flags = 0;
  for (const AnnoThicknessPoint& point : stroke_points) {
    points.push_back({point.x, point.y});
    widths.push_back(point.half_width);
    // Written as a negated comparison so that a NaN width counts as different. Half widths 4, 4,
    // 4.5 set the flag; 4, 4, 4 do not.
    if (!(std::fabs(point.half_width - first_half_width) < kHalfWidthTolerance)) {
      flags |= CAnnoObjThicknessScribble::kFlagWidthList;
    }
  }
  stroke->SetColor(format_.line.color_line.color);
  stroke->SetAlpha(AlphaAsByte(format_.line.color_line.alpha));
  stroke->SetFlags(flags);
  stroke->SetPoints(std::move(points));
  stroke->SetWidths(std::move(widths));
  // A uniform stroke carries its half width here, such as 4 for 4, 4, 4; with the flag set the
  // value is 0 and the list counts. Mouse strokes give every point the same width and so take the
  // uniform case.
  stroke->SetConstantHalfWidth(flags == 0 ? first_half_width : 0.0f);
  // Comes after all the setters so that it works from the complete stroke, and before the owner
  // receives the object.
  stroke->Rebuild();
  bool handled = false;
  return owner->OnCmd(kAnnoToolCmdAddObj, object.Get(), handled);
}

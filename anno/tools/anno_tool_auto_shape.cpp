// The auto-shape tools: dragging, constraining, previewing and committing shapes, and the
// per-class defaults.
#include "anno/tools/anno_tool_auto_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/tools/anno_auto_shape_commit.h"
#include "anno/tools/anno_auto_shape_draw.h"
#include "anno/tools/anno_cursor_post.h"
#include "anno/tools/anno_shape_type.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"

namespace {

// OnNotify code: an object became selected for editing (parameter 1) or stopped being so (0).
constexpr uint32_t kNotifyEditing = 3;

// Tools built with this type or the next start with the constraint on, so a drag gives equal width
// and height without Shift being held.
constexpr uint32_t kCircleToolType = 38;
constexpr uint32_t kSquareToolType = 39;

constexpr int32_t kDashSolid = 0;
constexpr int32_t kJoinRound = 1;
constexpr int32_t kCapRound = 1;
constexpr int32_t kJoinBevel = 2;
constexpr int32_t kCapFlat = 0;
constexpr uint32_t kOutlineWidth = 3;
constexpr uint32_t kOutlineColor = 0xE8A200;
constexpr uint32_t kTaperedWidth = 6;
constexpr uint32_t kTaperedColor = 0x008000;
constexpr uint32_t kFillColor = 0x00FFFF;
constexpr float kOpaque = 1.0f;
constexpr float kTranslucent = 0.25f;
// Added once to every preview padding, whatever the shape or line width.
constexpr int32_t kPreviewMargin = 2;

// The app modes in which a finished shape stays selected, and the one that clears the feedback.
bool KeepsSelected(uint32_t mode) { return mode == 1 || mode == 3; }
constexpr uint32_t kClearingMode = 0;

// Shapes in this set are constrained to equal width and height. A code in neither this set nor the
// line set, such as the -1 of an unknown tool type, is left unconstrained.
bool IsBoxCode(int32_t code) {
  return code == kAnnoShapeRect || code == kAnnoShapeRoundedRect || code == kAnnoShapeEllipse ||
         code == kAnnoShapeDiamond || code == kAnnoShapeStickyNote || code == kAnnoShapeTriangle;
}

// Shapes in this set are constrained by direction, in steps of 15 degrees, instead of by equal
// sides.
bool IsLineCode(int32_t code) {
  return code == kAnnoShapeLine || code == kAnnoShapeArrow || code == kAnnoShapeTaperedArrow ||
         code == kAnnoShapeDoubleArrow;
}

// The shapes whose heads or corners reach ten line widths beyond their rectangle.
bool HasTenfoldReach(int32_t code) {
  return code == kAnnoShapeArrow || code == kAnnoShapeTaperedArrow ||
         code == kAnnoShapeDoubleArrow || code == kAnnoShapeDiamond || code == kAnnoShapeTriangle;
}

// tan 7.5°, 22.5°, 37.5°, 52.5°, 67.5° and 82.5°: the bounds between the snapped directions.
constexpr float kBand0 = 0.1316525f;
constexpr float kBand15 = 0.41421357f;
constexpr float kBand30 = 0.767327f;
constexpr float kBand45 = 1.3032254f;
constexpr float kBand60 = 2.4142137f;
constexpr float kBand75 = 7.595754f;
// tan 15°, tan 30°, tan 60° and tan 75°.
constexpr float kTan15 = 0.26794919f;
constexpr float kTan30 = 0.57735026f;
constexpr float kTan60 = 1.7320508f;
constexpr float kTan75 = 3.7320509f;

// Snaps the vector (dx, dy) to the nearest multiple of 15 degrees by its slope dy / dx (single
// precision), changing one component and keeping the other: flat lines lose their height, steep
// ones their width, the bands between get the height (15 and 30 degrees, 45 degrees up to a slope
// of 1) or the width (45 degrees beyond, 60 and 75 degrees) of the snapped direction. A band runs
// from just above its lower bound to its upper bound in magnitude, so each bound belongs to the
// flatter band. False, changing nothing, when the slope is not a number (a zero vector).
bool SnapLineDirection(float& dx, float& dy) {
  // A vertical drag divides by zero and gives an infinite slope, which passes every bound below
  // and ends in the last branch. Only 0 / 0 gives NaN, so that is the one case to reject.
  const float slope = dy / dx;
  if (std::isnan(slope)) return false;
  // The sign belongs to the slope, not to either component. Multiplying or dividing the kept
  // component by it leaves the drag in its own quadrant: (-100, -30) has slope 0.3 and sign 1, so
  // dy becomes about -26.8 and still points the same way.
  const float sign = slope < 0.0f ? -1.0f : 1.0f;
  const float magnitude = std::fabs(slope);
  if (magnitude <= kBand0) {
    dy = 0.0f;
  } else if (magnitude <= kBand15) {
    dy = dx * (sign * kTan15);
  } else if (magnitude <= kBand30) {
    dy = dx * (sign * kTan30);
  } else if (magnitude <= kBand45) {
    // The 45-degree band keeps the longer component, so the snapped line never gets shorter than
    // the drag: (100, 80) becomes (100, 100), and (80, 100), with slope 1.25, also becomes (100,
    // 100).
    if (magnitude <= 1.0f) {
      dy = dx * sign;
    } else {
      dx = dy * sign;
    }
  } else if (magnitude <= kBand60) {
    // From here on the height is kept, and the width is the height divided by the tangent: (50,
    // 100) has slope 2, falls in the 60-degree band and becomes about (57.7, 100).
    dx = dy / (sign * kTan60);
  } else if (magnitude <= kBand75) {
    dx = dy / (sign * kTan75);
  } else {
    dx = 0.0f;
  }
  return true;
}

// std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3; a plain cast would
// truncate toward zero.
int32_t RoundToInt(float value) { return static_cast<int32_t>(std::round(value)); }

// Width, colour and alpha are not touched here; callers set them separately.
void SetSolidLine(tagAnnoLineFormat& line, int32_t join, int32_t cap) {
  line.kind = 1;
  line.color_line.dash_style = kDashSolid;
  line.color_line.join = join;
  line.color_line.cap = cap;
}

}  // namespace

// The result is applied on each side of the preview's rectangle. A line width of 3 gives 3 + 2 = 5
// for a rectangle, but 3 × 10 + 2 = 32 for an arrow or a diamond. Too small a value would leave
// traces of arrow heads or corners behind during a drag.
int32_t AnnoAutoShapePreviewPadding(int32_t shape_code, uint32_t line_width) {
  const auto width = static_cast<float>(line_width);
  const float reach = HasTenfoldReach(shape_code) ? width * 10.0f : width;
  return RoundToInt(reach + kPreviewMargin);
}

CAnnoToolAutoShape::CAnnoToolAutoShape(uint32_t tool_type, const CAnnoAppSettings* settings)
    : CAnnoTool(tool_type, settings),
      editor_(*this),
      constrain_(tool_type == kCircleToolType || tool_type == kSquareToolType) {
  ResetShapeEditingCursorMemo();
}

CAnnoToolAutoShape::~CAnnoToolAutoShape() = default;

float CAnnoToolAutoShape::GetWidthFactor() { return 1.0f; }

// Replaces the base class behaviour of posting the tool's cursor: nothing is posted and handled
// keeps the caller's value.
uint32_t CAnnoToolAutoShape::OnSetCursor(bool& /*handled*/, uint64_t /*lparam*/) { return 0; }

// ---- Defaults ------------------------------------------------------------------------------------

tagAnnoToolFormat CAnnoToolAutoShape::HostFormat(tagAnnoRect& size) const {
  // Gives callers a cleared rectangle and an empty format to start from. They write their defaults
  // after UnscaleRect has run, so those values reach SetFormat exactly as written.
  size = {};
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  UnscaleRect(size, format);
  return format;
}

// Only the line part is filled in; fill and font stay as HostFormat returned them. This is what
// makes an outlined shape differ from a filled one of the same shape code.
uint32_t CAnnoToolAutoShape::SetDefaultLine(int32_t join, int32_t cap, uint32_t width,
                                            uint32_t color, float alpha) {
  tagAnnoRect size;
  tagAnnoToolFormat format = HostFormat(size);
  SetSolidLine(format.line, join, cap);
  format.line.color_line.width = width;
  format.line.color_line.color = color;
  format.line.color_line.alpha = alpha;
  return SetFormat(size, format);
}

// The counterpart of SetDefaultLine for filled shapes: the line part stays as HostFormat returned
// it.
uint32_t CAnnoToolAutoShape::SetDefaultFill(uint32_t color, float alpha) {
  tagAnnoRect size;
  tagAnnoToolFormat format = HostFormat(size);
  format.fill.kind = 1;
  format.fill.color_fill.color = color;
  format.fill.color_fill.alpha = alpha;
  return SetFormat(size, format);
}

// Without settings, or with sharer at 0, no flag is added and the call still succeeds. Flags are
// only added, never removed. Modes 1 and 3 keep the finished shape selected and mode 0 clears the
// feedback, so one call never sets both; any other mode sets neither.
uint32_t CAnnoToolAutoShape::SetFlagsFromSettings(bool types_into_objects) {
  if (settings_ == nullptr || settings_->sharer == 0) return 0;
  if (types_into_objects) flags_ |= kAnnoToolTypesIntoObjects;
  if (KeepsSelected(settings_->mode)) flags_ |= kAnnoToolKeepsShapeSelected;
  if (settings_->mode == kClearingMode) flags_ |= kAnnoToolClearsFeedbackAtEnd;
  return 0;
}

// ---- Edit states -----------------------------------------------------------------------------------

uint32_t CAnnoToolAutoShape::OnEditStateChanged(uint32_t edit_state) {
  // The owner is checked before anything changes, so without one the drawing state stays as it
  // was, although SetDrawingState alone would still change it.
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  uint32_t state = kAnnoToolIdle;
  switch (edit_state) {
    case kAnnoEditNotEditable:
    case kAnnoEditReleased:
      state = kAnnoToolIdle;
      break;
    case kAnnoEditHolding:
      state = kAnnoToolObjectSelected;
      break;
    case kAnnoEditTypingBegan:
      state = kAnnoToolEditingText;
      break;
    case kAnnoEditTypingEnded:
      state = kAnnoToolIdle;
      break;
    default:
      return 0;
  }
  // Two edit states can map to the same drawing state, and a repeated one must not be reported
  // twice. The return also skips the editing notification below: a release that arrives while the
  // tool is already idle sends nothing.
  if (DrawingState() == state) return 0;
  uint32_t result = SetDrawingState(state);
  // The owner hears of the new drawing state first and of the selection second. Typing that begins
  // or ends changes the drawing state only.
  if (edit_state == kAnnoEditHolding) result |= owner->OnNotify(kNotifyEditing, 1, 0);
  if (edit_state == kAnnoEditReleased) result |= owner->OnNotify(kNotifyEditing, 0, 0);
  return result;
}

// The bitwise or does not short-circuit, so both the object editor and the text editor are ended
// even when one of them fails.
uint32_t CAnnoToolAutoShape::EndEditing(CAnnoTool*) { return editor_.Finish() | text_edit_.EndEditing(); }

uint32_t CAnnoToolAutoShape::OnFormatChanged(const tagAnnoRect& /*size*/,
                                             const tagAnnoToolFormat& /*format*/) {
  return ApplyFormatToTextInput();
}

uint32_t CAnnoToolAutoShape::ApplyFormatToTextInput() { return text_edit_.ApplyToolFormat(); }

// ---- Input -------------------------------------------------------------------------------------

uint32_t CAnnoToolAutoShape::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  // Decoded for every message, but meaningful only for mouse messages; the key and character
  // branches do not use it.
  const tagAnnoPoint point{AnnoMessagePointX(message.lParam), AnnoMessagePointY(message.lParam)};
  switch (message.message) {
    case kAnnoMsgKeyDown:
      return OnKeyDown(message.wParam, handled);
    case kAnnoMsgKeyUp:
      // Pressing or releasing Shift only changes the flag. A preview already on screen keeps its
      // shape until the next mouse move recomputes the corner.
      if (message.wParam == kAnnoVirtualKeyShift) {
        constrain_ = false;
        handled = true;
      }
      return 0;
    case kAnnoMsgMouseMove:
      return OnMouseMove(point, handled);
    case kAnnoMsgLButtonDown:
      return OnButtonDown(point, handled);
    case kAnnoMsgLButtonUp:
      return OnButtonUp(handled);
    case kAnnoMsgChar:
      return OnChar(handled);
    case kAnnoMsgLButtonDoubleClick:
      return OnDoubleClick(point, handled);
    case kAnnoMsgRButtonUp:
      return OnRightButtonUp(handled);
    case kAnnoMsgCancelDrawing:
      return CancelDrawing(handled);
    default:
      // handled is left alone, so the caller's value stands for messages the tool does not know.
      return 0;  // the right button going down
  }
}

uint32_t CAnnoToolAutoShape::OnChar(bool& handled) {
  if ((flags_ & kAnnoToolTypesIntoObjects) == 0 || DrawingState() != kAnnoToolObjectSelected) {
    return 0;
  }
  // The character starts the typing into the selected shape; the editor takes the next ones.
  handled = true;
  // last_point_ is where the latest press or drag left the pointer, which is how the text editor
  // is told where to begin. The feedback is cleared in a separate statement so that it surely
  // follows the start of the edit.
  const uint32_t result = text_edit_.BeginEditAt(last_point_);
  return result | ClearFeedbackLayer(Owner());
}

// Toggles typing: a double click during typing ends it, and in any other state it starts typing at
// the clicked point. Tools without the typing flag leave the message unhandled.
uint32_t CAnnoToolAutoShape::OnDoubleClick(tagAnnoPoint point, bool& handled) {
  if ((flags_ & kAnnoToolTypesIntoObjects) == 0) return 0;
  handled = true;
  last_point_ = point;
  if (DrawingState() == kAnnoToolEditingText) return text_edit_.EndEditing();
  const uint32_t result = text_edit_.BeginEditAt(point);
  return result | ClearFeedbackLayer(Owner());
}

uint32_t CAnnoToolAutoShape::OnRightButtonUp(bool& handled) {
  if (DrawingState() == kAnnoToolEditingText) {
    // The right click only ends the typing.
    handled = true;
    return text_edit_.EndEditing();
  }
  // handled is set after the call, so the tool claims the right click whatever OnRightClick left
  // there.
  const uint32_t result = OnRightClick(handled);
  handled = true;
  return result;
}

uint32_t CAnnoToolAutoShape::OnKeyDown(uint64_t key, bool& handled) {
  if (key == kAnnoVirtualKeyShift) {
    constrain_ = true;
    handled = true;
    return 0;
  }
  // Outside the selected state both keys stay unhandled. During typing in particular, Backspace
  // and Delete must not remove the shape.
  if ((key != kAnnoVirtualKeyBackspace && key != kAnnoVirtualKeyDelete) ||
      DrawingState() != kAnnoToolObjectSelected) {
    return 0;
  }
  handled = true;
  // The tool goes idle and the feedback is cleared before the object is removed. If the editor
  // holds no object, the key press ends after these two steps.
  uint32_t result = SetDrawingState(kAnnoToolIdle);
  result |= ClearFeedbackLayer(Owner());
  if (CAnnoObj* object = editor_.Object()) {
    CAnnoCmdObserver* owner = Owner();
    if (owner == nullptr) return 1;
    bool ignored = false;
    result |= owner->OnCmd(kAnnoToolCmdRemoveObj, object, ignored);
  }
  return result;
}

uint32_t CAnnoToolAutoShape::OnMouseMove(tagAnnoPoint point, bool& handled) {
  handled = true;
  // Moves are claimed even without a press, but only a pressed move to a new position does work.
  // The comparison uses last_point_, which holds the snapped corner during a constrained drag, not
  // the raw pointer position.
  if (!IsPressed() || point == last_point_) return 0;
  last_point_ = point;
  uint32_t result = 0;
  if (DrawingState() == kAnnoToolObjectSelected) {
    // The raw point is stored here because the editor receives the constraint flag and both points
    // itself; snapping first would constrain the drag twice.
    second_corner_ = point;
    result = editor_.Drag(last_point_, press_point_, constrain_);
  } else if (DrawingState() == kAnnoToolDrawing) {
    // The snapped point replaces the raw one, so preview, committed shape and last_point_ all
    // agree on the same corner.
    if (constrain_) last_point_ = Constrained(point);
    second_corner_ = last_point_;
    result = RedrawPreview();
  }
  // Must follow the redraw, which still needs the old corner to renew the area of the preview on
  // screen. Dragging from (10, 10) to (50, 40) and back to (30, 20) renews the area out to (50,
  // 40) on the second move; updating earlier would leave the larger preview's outer part behind.
  previous_corner_ = second_corner_;
  return result;
}

uint32_t CAnnoToolAutoShape::OnButtonDown(tagAnnoPoint point, bool& handled) {
  handled = true;
  // Every corner starts at the press point. Equal first and second corners are how OnButtonUp
  // later recognises a click without movement, and the first preview renews nothing but the
  // padding around this point.
  last_point_ = press_point_ = first_corner_ = second_corner_ = point;
  dirty_anchor_ = previous_corner_ = point;
  uint32_t result = 0;
  switch (DrawingState()) {
    case kAnnoToolEditingText:
      result |= text_edit_.EndEditing();
      return result | editor_.HitTest(point);
    case kAnnoToolObjectSelected:
      // The hit test can change the drawing state through OnEditStateChanged, so the state is read
      // again afterwards instead of being taken from the switch value.
      result |= editor_.HitTest(point);
      if (DrawingState() == kAnnoToolIdle) {
        // The press missed the shape: it starts the next one at once.
        result |= editor_.Finish();
        result |= SetDrawingState(kAnnoToolDrawing);
      }
      return result;
    case kAnnoToolIdle:
      result |= editor_.Finish();
      result |= SetDrawingState(kAnnoToolDrawing);
      return result | ClearFeedbackLayer(Owner());
    default:
      // A click without movement leaves the tool in the drawing state, so the next press arrives
      // here. Nothing more is needed, because the corners above have already been restarted.
      return 0;
  }
}

uint32_t CAnnoToolAutoShape::OnButtonUp(bool& handled) {
  handled = true;
  if (DrawingState() == kAnnoToolObjectSelected) {
    return editor_.Commit() | editor_.RedrawFeedback();
  }
  if (DrawingState() != kAnnoToolDrawing) return 0;
  uint32_t result = 0;
  // A click without movement draws nothing: the tool waits for the next press.
  if (first_corner_ != second_corner_) result |= CreateShape();
  // Runs after the shape has been handed to the owner, and also after a click that created
  // nothing, so no preview remains on the feedback layer.
  if ((flags_ & kAnnoToolClearsFeedbackAtEnd) != 0) result |= ClearFeedbackLayer(Owner());
  return result;
}

// Works from the press point, not from the previous position, so errors do not build up during a
// drag.
tagAnnoPoint CAnnoToolAutoShape::Constrained(tagAnnoPoint point) const {
  const int32_t code = GetShapeCode();
  const int32_t dx = point.x - press_point_.x;
  const int32_t dy = point.y - press_point_.y;
  if (IsBoxCode(code)) {
    // The longer side sets both. Pressing at (100, 100) and dragging to (130, 90) gives m = 30 and
    // the corner (130, 70). An offset of exactly zero counts as negative: dragging to (100, 150)
    // gives (50, 150).
    const int32_t m = std::max(std::abs(dx), std::abs(dy));
    return {point.x > press_point_.x ? press_point_.x + m : press_point_.x - m,
            point.y > press_point_.y ? press_point_.y + m : press_point_.y - m};
  }
  if (!IsLineCode(code)) return point;
  float width = static_cast<float>(dx);
  float height = static_cast<float>(dy);
  if (!SnapLineDirection(width, height)) return point;
  // Rounded only after the addition. Pressing at (100, 100) and dragging to (200, 130) gives slope
  // 0.3, snaps to 15 degrees with a height of about 26.8, and returns (200, 127).
  return {RoundToInt(static_cast<float>(press_point_.x) + width),
          RoundToInt(static_cast<float>(press_point_.y) + height)};
}

// ---- Preview and commit ------------------------------------------------------------------------

uint32_t CAnnoToolAutoShape::Draw(CAnnoLayerDrawSession& session) {
  // The corners are passed in drag order and not sorted, so left can exceed right. A line or arrow
  // needs this to keep its start and its end.
  const tagAnnoRect rect{first_corner_.x, first_corner_.y, second_corner_.x, second_corner_.y};
  return DrawAutoShape(session, GetShapeCode(), rect, format_.line, format_.fill);
}

uint32_t CAnnoToolAutoShape::RedrawPreview() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  if (layer == nullptr) return 1;
  const auto pad = static_cast<float>(
      AnnoAutoShapePreviewPadding(GetShapeCode(), format_.line.color_line.width));
  // Spans the press point and the corner of the last preview, sorted because a drag can run in any
  // direction. With corners (10, 10) and (50, 40) and a padding of 5, the area is (5, 5) to (55,
  // 45).
  const tagAnnoRectF renewed{
      static_cast<float>(std::min(dirty_anchor_.x, previous_corner_.x)) - pad,
      static_cast<float>(std::min(dirty_anchor_.y, previous_corner_.y)) - pad,
      static_cast<float>(std::max(dirty_anchor_.x, previous_corner_.x)) + pad,
      static_cast<float>(std::max(dirty_anchor_.y, previous_corner_.y)) + pad};
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return 1;
  // The old preview's area is registered before the new one is painted in the same session. End is
  // called explicitly so that its result can be ORed in.
  uint32_t result = UnionDirtyRect(dc, renewed);
  result |= Draw(session);
  return result | session.End();
}

uint32_t CAnnoToolAutoShape::CreateShape() {
  // Runs before any check, so it is called even when the shape then cannot be created.
  OnBeforeCommit();
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  const int32_t code = GetShapeCode();
  // Must precede the cast below, where -1 would turn into a huge unsigned object kind.
  if (code < 0) return 1;
  const CAnnoRefPtr<CAnnoObj> object = owner->CreateObj(static_cast<uint32_t>(code));
  // Covers both a null answer from the owner and an object of another class. The shape pointer is
  // borrowed; the reference held in object keeps it alive until the function returns.
  auto* shape = dynamic_cast<CAnnoObjAutoShape*>(object.Get());
  if (shape == nullptr) return 1;
  // A failure here is only recorded in the result; the shape is still handed to the owner.
  uint32_t result = AnnoFillAutoShape(
      *shape, format_, {first_corner_.x, first_corner_.y, second_corner_.x, second_corner_.y});
  bool ignored = false;
  // A shape that stays selected goes out under a different command and is then given to the
  // editor, and the drawing state is not set here. Otherwise the shape is added and the tool
  // returns to idle.
  if ((flags_ & kAnnoToolKeepsShapeSelected) != 0) {
    result |= owner->OnCmd(kAnnoToolCmdCreateObj, shape, ignored);
    return result | editor_.SetObject(shape);
  }
  result |= owner->OnCmd(kAnnoToolCmdAddObj, shape, ignored);
  return result | SetDrawingState(kAnnoToolIdle);
}

// ---- The five classes ----------------------------------------------------------------------------

uint32_t CAnnoToolAutoLinear::InitFormat() {
  tagAnnoRect size;
  tagAnnoToolFormat format = HostFormat(size);
  format.font.kind = 0;
  SetSolidLine(format.line, kJoinRound, kCapRound);
  tagAnnoColorLine& line = format.line.color_line;
  uint32_t result = 0;
  // The type codes here must match those in GetShapeCode: a type missing there gets defaults but
  // can never create a shape. Type 13 has twice the line width of the others, so its preview
  // padding is 6 × 10 + 2 = 62 instead of 32.
  switch (ToolType()) {
    case 11:
    case 12:
    case 20:
      line.width = kOutlineWidth;
      line.color = kOutlineColor;
      line.alpha = kOpaque;
      break;
    case 13:
      line.width = kTaperedWidth;
      line.color = kTaperedColor;
      line.alpha = kOpaque;
      break;
    default:
      result = 1;  // not a line code: only the line's kind and style are set
      break;
  }
  // The format is set even for an unknown type, while the result still reports the failure.
  return result | SetFormat(size, format);
}

// Lines take no text, so characters and double clicks pass through these tools unhandled.
uint32_t CAnnoToolAutoLinear::InitFlags() { return SetFlagsFromSettings(false); }

int32_t CAnnoToolAutoLinear::GetShapeCode() const {
  switch (ToolType()) {
    case 11:
      return kAnnoShapeLine;
    case 12:
      return kAnnoShapeArrow;
    case 13:
      return kAnnoShapeTaperedArrow;
    case 20:
      return kAnnoShapeDoubleArrow;
    default:
      // Stops CreateShape before it asks the owner for an object, and makes Constrained return the
      // point unchanged.
      return -1;
  }
}

// Types that share a shape code differ only in these defaults: outlined, translucent fill or
// opaque fill. Unlike the linear tools, an unknown type leaves the format untouched.
uint32_t CAnnoToolAutoRectangle::InitFormat() {
  switch (ToolType()) {
    case 14:
    case 16:
    case 39:
      return SetDefaultLine(kJoinRound, kCapRound, kOutlineWidth, kOutlineColor, kOpaque);
    case 15:
    case 17:
      return SetDefaultFill(kFillColor, kTranslucent);
    case 21:
    case 22:
      return SetDefaultFill(kFillColor, kOpaque);
    default:
      return 1;
  }
}

uint32_t CAnnoToolAutoRectangle::InitFlags() { return SetFlagsFromSettings(true); }

// Type 39 draws the same rectangle as type 14; what makes it a square is the constraint switched
// on in the constructor.
int32_t CAnnoToolAutoRectangle::GetShapeCode() const {
  switch (ToolType()) {
    case 14:
    case 15:
    case 21:
    case 39:
      return kAnnoShapeRect;
    case 16:
    case 17:
    case 22:
      return kAnnoShapeRoundedRect;
    default:
      return -1;
  }
}

uint32_t CAnnoToolAutoEllipse::InitFormat() {
  switch (ToolType()) {
    case 18:
    case 38:
      return SetDefaultLine(kJoinRound, kCapRound, kOutlineWidth, kOutlineColor, kOpaque);
    case 19:
      return SetDefaultFill(kFillColor, kTranslucent);
    case 23:
      return SetDefaultFill(kFillColor, kOpaque);
    default:
      return 1;
  }
}

uint32_t CAnnoToolAutoEllipse::InitFlags() { return SetFlagsFromSettings(true); }

// Independent of the tool type, so type 38 differs from 18 only by its initial constraint.
int32_t CAnnoToolAutoEllipse::GetShapeCode() const { return kAnnoShapeEllipse; }

uint32_t CAnnoToolAutoDiamond::InitFormat() {
  // Bevel joins and flat caps replace the round ones of rectangles and ellipses. At this width of
  // 3, the preview padding for a diamond is 32.
  return SetDefaultLine(kJoinBevel, kCapFlat, kOutlineWidth, kOutlineColor, kOpaque);
}

uint32_t CAnnoToolAutoDiamond::InitFlags() { return SetFlagsFromSettings(true); }

int32_t CAnnoToolAutoDiamond::GetShapeCode() const { return kAnnoShapeDiamond; }

uint32_t CAnnoToolAutoTriangle::InitFormat() {
  // The same line defaults as the diamond, whatever the tool type, so there is no failing case for
  // an unknown type.
  return SetDefaultLine(kJoinBevel, kCapFlat, kOutlineWidth, kOutlineColor, kOpaque);
}

uint32_t CAnnoToolAutoTriangle::InitFlags() { return SetFlagsFromSettings(true); }

int32_t CAnnoToolAutoTriangle::GetShapeCode() const { return kAnnoShapeTriangle; }

// The shape tools' shared drag: pressing, constraining, previewing and creating the shape
// object; and the 25 fixed-shape tools, one row each in a table of shape type, format and preview.
#include "whiteboard/tools/dc_tool_auto_shape.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anno_log.h"
#include "anno/tools/anno_auto_shape_draw.h"
#include "anno/tools/anno_cursor_post.h"
#include "engine/anno_dpi_scale.h"
#include "render/anno_layer_draw_session.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"
#include "whiteboard/tools/dc_tool_format.h"
#include "whiteboard/tools/dc_tool_path_auto_shape.h"

namespace {

// Turns a press, a drag and a release into a finished shape object on the page. HandleMessage
// sorts the input: the press fixes the anchor and enters the drawing state, each effective move
// rebuilds drag_rect_ and repaints the feedback layer through the virtual Draw, and the release
// builds the object from that same rectangle and hands it to the owner. Outside the drawing state,
// moves preview nothing and releases create nothing, so a press has to come first. The concrete
// tools differ only in their row of kFixedShapes, which supplies shape type, outline format and
// preview. Results are OR-ed together, so one non-zero step makes the whole call non-zero.
constexpr uint32_t kCircleToolType = 38;
constexpr uint32_t kSquareToolType = 39;
constexpr uint64_t kShapeCursor = 106;

// Owner commands: add the finished object, then switch to the picker to edit it.
constexpr uint32_t kCmdAddObject = 1;
constexpr uint32_t kCmdEditInPicker = 21;
constexpr uint32_t kWBObjTypeShape = 1;

// A drag narrower or lower than this is taken as a click.
constexpr int32_t kMinDragSide = 5;

constexpr int32_t kLineDrawn = 1;
constexpr int32_t kDashSolid = 0;
constexpr int32_t kJoinRound = 1;
constexpr int32_t kCapRound = 1;
constexpr int32_t kJoinBevel = 2;
constexpr int32_t kCapFlat = 0;
// Width before display scaling; SetOutlineFormat multiplies it by the display scale when it fills
// the line format.
constexpr int32_t kOutlineWidth = 3;
// Read from the low byte up: red 0x00, green 0xA2, blue 0xE8, which gives a blue outline.
constexpr uint32_t kOutlineColor = 0xE8A200;  // 0x00BBGGRR
constexpr float kOpaque = 1.0f;

// White, but cleared with alpha 0 below, so the emptied feedback layer is transparent and the page
// stays visible under the preview.
constexpr uint32_t kFeedbackClearColor = 0xFFFFFF;
constexpr float kFeedbackClearAlpha = 0.0f;

// ---- The fixed-shape tools' table ----------------------------------------------------------------

using FillRoutine = uint32_t (*)(const CAnnoLayerDrawSession&, const tagAnnoRect&,
                                 const tagAnnoFillFormat&);
using StrokeRoutine = uint32_t (*)(const CAnnoLayerDrawSession&, const tagAnnoRect&,
                                   const tagAnnoLineFormat&);

// How Draw renders the preview. kTemplate is a preference only: while the tool holds no outline
// template, Draw uses the row's routines instead.
enum class Preview { kRoutines, kTemplate };

// One tool's row. Both routines are filled in even for template rows, because Draw falls back on
// them when no template is loaded.
struct FixedShape {
  // The lookup key of FixedShapeOf; it has to equal the code the class is defined with at the end
  // of the file, and be unique, since the first match wins.
  uint32_t tool_type;
  // Written to the created object by CreateShape through GetShapeType. It is numbered
  // independently of the tool type: tool 47 makes shape type 8.
  uint32_t shape_type;
  bool round_outline;  // round joins and caps, the fill colour rebuilt with the line
  Preview preview;
  FillRoutine fill;
  StrokeRoutine stroke;
};

// Expands to the fill routine, then the stroke routine, matching the last two fields of
// FixedShape. Their format parameters differ in type, so swapping them does not compile.
#define DC_ROUTINES(Shape) FillAutoShape##Shape, StrokeAutoShape##Shape
// The first row doubles as the fallback of FixedShapeOf, so it should stay a complete, drawable
// entry; the order of the others has no effect. Only the first two rows ask for the round outline.
constexpr FixedShape kFixedShapes[] = {
    {39, 1, true, Preview::kRoutines, DC_ROUTINES(Rect)},
    {38, 3, true, Preview::kRoutines, DC_ROUTINES(Ellipse)},
    {24, 4, false, Preview::kRoutines, DC_ROUTINES(Diamond)},
    {41, 11, false, Preview::kRoutines, DC_ROUTINES(Triangle)},
    {47, 8, false, Preview::kTemplate, DC_ROUTINES(Star)},
    {48, 1000, false, Preview::kTemplate, DC_ROUTINES(OffPage)},
    {49, 1001, false, Preview::kTemplate, DC_ROUTINES(Data)},
    // The barrel's routines draw it although it loads a template.
    {50, 1002, false, Preview::kRoutines, DC_ROUTINES(Barrel)},
    {51, 1003, false, Preview::kTemplate, DC_ROUTINES(Delay)},
    {52, 1004, false, Preview::kTemplate, DC_ROUTINES(Display)},
    {53, 1005, false, Preview::kTemplate, DC_ROUTINES(Document)},
    {54, 1006, false, Preview::kTemplate, DC_ROUTINES(ManualInput)},
    {55, 1007, false, Preview::kTemplate, DC_ROUTINES(Merge)},
    {56, 1008, false, Preview::kTemplate, DC_ROUTINES(MultiDoc)},
    {57, 1010, false, Preview::kTemplate, DC_ROUTINES(Terminator)},
    {58, 1011, false, Preview::kTemplate, DC_ROUTINES(PredefProcess)},
    {59, 1012, false, Preview::kTemplate, DC_ROUTINES(Preparation)},
    {60, 13, false, Preview::kTemplate, DC_ROUTINES(Cloud)},
    {61, 17, false, Preview::kTemplate, DC_ROUTINES(ArrowLeft)},
    {62, 12, false, Preview::kTemplate, DC_ROUTINES(ArrowRight)},
    {63, 14, false, Preview::kTemplate, DC_ROUTINES(ArrowLeftRight)},
    {64, 15, false, Preview::kTemplate, DC_ROUTINES(Octagon)},
    {65, 16, false, Preview::kTemplate, DC_ROUTINES(Hexagon)},
    {66, 18, false, Preview::kTemplate, DC_ROUTINES(Pentagon)},
    {67, 9, false, Preview::kTemplate, DC_ROUTINES(Heart)},
};
#undef DC_ROUTINES

// Every fixed-shape class is built with its own code, so its row is always found.
const FixedShape& FixedShapeOf(uint32_t tool_type) {
  const auto* row = std::find_if(std::begin(kFixedShapes), std::end(kFixedShapes),
                                 [&](const FixedShape& r) { return r.tool_type == tool_type; });
  // An unknown code yields the first row rather than a dereferenced end pointer, so callers can
  // use the reference without a check.
  return row != std::end(kFixedShapes) ? *row : kFixedShapes[0];
}

}  // namespace

// The constraint starts switched on for the circle and square tools and off for the others; Shift
// messages overwrite it later. The derived part does not exist yet at this point, so GetShapeType
// still answers 0 here, whatever tool is being built.
CDCToolAutoShape::CDCToolAutoShape(uint32_t tool_type, const CAnnoAppSettings* settings)
    : CAnnoTool(tool_type, settings),
      constrain_(tool_type == kCircleToolType || tool_type == kSquareToolType) {
  // Virtual calls reach this class here: shape type 0 finds the empty fallback.
  CDCToolPathAutoShape::LoadOutlineTemplate(*this);
}

CDCToolAutoShape::~CDCToolAutoShape() = default;

// ---- Set-up ----------------------------------------------------------------------------------------

uint32_t CDCToolAutoShape::UpdateCursor() {
  ResetShapeEditingCursorMemo();
  default_cursor_id_ = kShapeCursor;
  return 0;
}

// Claims the message only when a cursor id is set; with id 0 it reports unhandled and posts
// nothing. UpdateCursor is what sets the id.
uint32_t CDCToolAutoShape::OnSetCursor(bool& handled, uint64_t /*lparam*/) {
  handled = default_cursor_id_ != 0;
  if (handled) PostShapeEditingCursor(default_cursor_id_);
  return 0;
}

// The default outline, bevel joins and flat caps, with the packed fill colour left as it is. Tools
// whose row has round_outline set bypass this and call SetOutlineFormat themselves.
uint32_t CDCToolAutoShape::InitFormat() { return SetOutlineFormat(kJoinBevel, kCapFlat, false); }

// Overwrites the whole outline part of format_ and then refreshes the values derived from it. Join
// and cap come from the caller; colour, width, dash and opacity are the same for all callers.
uint32_t CDCToolAutoShape::SetOutlineFormat(int32_t join, int32_t cap, bool rebuild_fill_colour) {
  tagAnnoLineFormat& line = format_.line;
  line.kind = kLineDrawn;
  line.color_line.dash_style = kDashSolid;
  line.color_line.join = join;
  line.color_line.cap = cap;
  line.color_line.color = kOutlineColor;
  // Clamped at zero before the cast, since a negative width would wrap to a huge unsigned value.
  line.color_line.width =
      static_cast<uint32_t>(std::max(0, ScaleIntByFactor(kOutlineWidth, GetDpiScale().DisplayScale())));
  line.color_line.alpha = kOpaque;
  // Has to follow the assignments above: the style is derived from the finished line, and
  // CreateShape puts this style, not format_.line, on the object.
  stroke_style_ = DeriveStrokeStyle(line);
  if (rebuild_fill_colour) {
    packed_fill_color_ =
        AnnoPackColorForDrawing(format_.fill.color_fill.color, format_.fill.color_fill.alpha);
  }
  return 0;
}

uint32_t CDCToolAutoShape::InitFlags() {
  if (settings_ != nullptr && settings_->sharer != 0) {
    // Bits 1 to 3 are cleared before the two flags are added, and the other bits survive: 0x0F is
    // reduced to 0x01 first. Without settings or with a zero sharer the flags stay untouched.
    // OnButtonUp reads the clear-at-end flag.
    flags_ = static_cast<uint16_t>((flags_ & ~0x0Eu) | kAnnoToolKeepsShapeSelected |
                                   kAnnoToolClearsFeedbackAtEnd);
  }
  return 0;
}

float CDCToolAutoShape::GetWidthFactor() { return 1.0f; }

// Ignores both arguments: the width is unscaled in the format_ the tool already holds.
uint32_t CDCToolAutoShape::OnFormatChanged(const tagAnnoRect& /*size*/,
                                           const tagAnnoToolFormat& /*format*/) {
  return UnscaleWidth();
}

uint32_t CDCToolAutoShape::UnscaleWidth() {
  DCUnscaleFormatWidth(format_, GetDpiScale().DisplayScale());
  return 0;
}

// The base has no shape of its own; the fixed-shape tools override this with the type from their
// row, which CreateShape stores on the object.
uint32_t CDCToolAutoShape::GetShapeType() const { return 0; }

void CDCToolAutoShape::SetDefaultSize(float width, float height) {
  // The finite test is needed beside the comparisons because NaN is not <= 0 and would slip
  // through them. A refused size leaves the previous default in force, so ShapeRect can rely on
  // positive, finite sides.
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0.0f || height <= 0.0f) {
    ANNO_LOG_WARNING("[CDCToolAutoShape::SetDefaultSize] %g x %g refused",
                     static_cast<double>(width), static_cast<double>(height));
    return;
  }
  default_width_ = width;
  default_height_ = height;
}

// Moves point so that it spans a square with anchor, using the longer of the two distances and
// keeping the drag direction. With anchor (100, 100) and point (130, 80) the side is 30 and the
// point becomes (130, 70). An axis without movement counts as negative: (130, 100) also becomes
// (130, 70).
void CDCToolAutoShape::ConstrainToSquare(tagAnnoPoint& point, tagAnnoPoint anchor) const {
  const int32_t side = std::max(std::abs(point.x - anchor.x), std::abs(point.y - anchor.y));
  point.x = point.x > anchor.x ? anchor.x + side : anchor.x - side;
  point.y = point.y > anchor.y ? anchor.y + side : anchor.y - side;
}

// ---- Input -------------------------------------------------------------------------------------

uint32_t CDCToolAutoShape::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  // Unpacked for every message, though only the left-button and move branches use it; for key
  // messages the value is no position.
  const tagAnnoPoint point{AnnoMessagePointX(message.lParam), AnnoMessagePointY(message.lParam)};
  switch (message.message) {
    case kAnnoMsgKeyDown:
    case kAnnoMsgKeyUp:
      // Shift down turns the square constraint on and Shift up turns it off. Nothing is redrawn
      // here; the change shows with the next pointer move. Other keys leave handled as the caller
      // set it.
      if (message.wParam == kAnnoVirtualKeyShift) {
        constrain_ = message.message == kAnnoMsgKeyDown;
        handled = true;
      }
      return 0;
    case kAnnoMsgLButtonDown:
      return OnButtonDown(point, handled);
    case kAnnoMsgMouseMove:
      return OnMouseMove(point, handled);
    case kAnnoMsgLButtonUp:
      return OnButtonUp(point, handled);
    // Swallowed so that a double click does not start a second drag.
    case kAnnoMsgLButtonDoubleClick:
      handled = true;
      return 0;
    case kAnnoMsgRButtonUp:
      return OnRightButtonUp(handled);
    case kAnnoMsgCancelDrawing:
      return CancelDrawing(handled);
    default:  // the right button going down among them
      handled = false;
      return 0;
  }
}

uint32_t CDCToolAutoShape::OnButtonDown(tagAnnoPoint point, bool& handled) {
  handled = true;
  last_point_ = point;
  anchor_ = point;
  // Empty at the press point, so a release without any move falls below the minimum side and
  // ShapeRect makes a default-sized shape there.
  drag_rect_ = {point.x, point.y, point.x, point.y};
  // Only an idle tool starts a drag. In any other state the points above are still reset, but the
  // state and the feedback layer are left alone.
  if (DrawingState() != kAnnoToolIdle) return 0;
  uint32_t result = Owner() == nullptr ? 1 : 0;
  result |= SetDrawingState(kAnnoToolDrawing);
  result |= ClearFeedbackLayer(Owner());
  SendPointerPosition(point.x, point.y);
  return result;
}

uint32_t CDCToolAutoShape::OnMouseMove(tagAnnoPoint point, bool& handled) {
  handled = true;
  // Repeated reports of the same position are dropped, which spares a full repaint of the feedback
  // layer.
  if (!IsPressed() || (point.x == last_point_.x && point.y == last_point_.y)) return 0;
  last_point_ = point;
  if (DrawingState() != kAnnoToolDrawing) return 0;
  // Has to run before the rectangle is built, as it changes last_point_ in place.
  if (constrain_) ConstrainToSquare(last_point_, anchor_);
  // Sorting the corners keeps left <= right and top <= bottom when dragging up or to the left;
  // ShapeRect subtracts the sides and depends on that order.
  drag_rect_ = {std::min(anchor_.x, last_point_.x), std::min(anchor_.y, last_point_.y),
                std::max(anchor_.x, last_point_.x), std::max(anchor_.y, last_point_.y)};
  const uint32_t result = RedrawPreview();
  // The view follows the pointer itself, not the constrained corner.
  SendPointerPosition(point.x, point.y);
  return result;
}

// Creates the shape from the rectangle of the last processed move. The release point itself is
// only passed on to the view and does not change the shape.
uint32_t CDCToolAutoShape::OnButtonUp(tagAnnoPoint point, bool& handled) {
  handled = true;
  if (DrawingState() != kAnnoToolDrawing) return 0;
  uint32_t result = 0;
  // Without this flag the tool leaves the last preview on the feedback layer here.
  if ((flags_ & kAnnoToolClearsFeedbackAtEnd) != 0) result |= ClearFeedbackLayer(Owner());
  result |= CreateShape();
  SendPointerPosition(point.x, point.y);
  return result;
}

uint32_t CDCToolAutoShape::OnRightButtonUp(bool& handled) {
  // While text is being edited the click is left alone, and handled keeps the caller's value.
  if (DrawingState() == kAnnoToolEditingText) return 0;
  return OnRightClick(handled);
}

// ---- Preview and creation ----------------------------------------------------------------------

uint32_t CDCToolAutoShape::RedrawPreview() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  if (layer == nullptr) return 1;
  CAnnoLayerDrawSession session(layer);
  // Set before Draw runs, so whatever draws through this session can find the registered outlines.
  session.SetShapeTemplates(&ShapePathTemplates());
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return 1;
  const uint32_t clear_color = kFeedbackClearColor;
  // The whole layer is wiped before each preview; otherwise the outlines of earlier drag positions
  // would pile up.
  uint32_t result = dc->ClearAndInvalidate(&clear_color, kFeedbackClearAlpha);
  result |= Draw(session);
  session.End();
  return result;
}

uint32_t CDCToolAutoShape::Draw(CAnnoLayerDrawSession& /*session*/) { return 0; }

// Draws the tool's own template into the drag rectangle. The fill comes first so that it does not
// cover the inner half of the outline.
uint32_t CDCToolAutoShape::DrawTemplate(CAnnoLayerDrawSession& session) const {
  CAnnoDeviceContext* dc = session.DeviceContext();
  uint32_t result = 0;
  if (FillsPreview()) result |= AnnoDrawFillShapePath(dc, outline_template_, &drag_rect_, format_.fill);
  if (StrokesPreview()) {
    result |= AnnoDrawStrokeShapePath(dc, outline_template_, &drag_rect_, format_.line);
  }
  return result;
}

tagAnnoRect CDCToolAutoShape::ShapeRect() const {
  const tagAnnoRect& r = drag_rect_;
  // Both sides must reach the minimum: a drag of 200 x 3 counts as a click just as 0 x 0 does, and
  // takes the default size. Exactly 5 x 5 is kept as drawn.
  if (r.right - r.left >= kMinDragSide && r.bottom - r.top >= kMinDragSide) return r;
  const auto x = static_cast<float>(last_point_.x);
  const auto y = static_cast<float>(last_point_.y);
  const float half_width = default_width_ / 2.0f;
  const float half_height = default_height_ / 2.0f;
  // Centred on the last point: a 100 x 100 default at (300, 200) gives left 250, top 150, right
  // 350, bottom 250. The casts drop fractions.
  return {static_cast<int32_t>(x - half_width), static_cast<int32_t>(y - half_height),
          static_cast<int32_t>(x + half_width), static_cast<int32_t>(y + half_height)};
}

// Builds the object completely before the owner adds it: style, fill, type, size and position
// first, then the add command, then the switch to the picker. It returns 1 early when there is no
// owner, no object, or an object that is not a shape; in those cases nothing is added.
uint32_t CDCToolAutoShape::CreateShape() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  std::shared_ptr<CDCObj> object = owner->CreateDCObj(kWBObjTypeShape);
  if (object == nullptr) {
    ANNO_LOG_WARNING("[CDCToolAutoShape::CreateShape] the owner made no object");
    return 1;
  }
  object->SetStrokeFormat(DCLineStyleRecord(StrokeStyle()));
  object->SetFillColor(PackedFillColor());
  if (std::dynamic_pointer_cast<CDCObjShape>(object) == nullptr) {
    ANNO_LOG_WARNING("[CDCToolAutoShape::CreateShape] the owner's object is no shape");
    return 1;
  }
  SetObjShapeType(object, GetShapeType());
  const tagAnnoRect rect = ShapeRect();
  DCLastAutoShapeSize& last_size = LastAutoShapeSize();
  // Remembered process-wide, for default-sized clicks as well as real drags. The object's text
  // size is taken from the same values, so both agree.
  last_size = {static_cast<float>(rect.right - rect.left),
               static_cast<float>(rect.bottom - rect.top)};
  const std::shared_ptr<wbsdk::data::IWBObj> data = object->GetWBObj();
  SetObjTextSize(data, {static_cast<int32_t>(last_size.width),
                        static_cast<int32_t>(last_size.height)});
  // The shape's own coordinates are centred on its origin.
  object->SetWorldTransform({1, 0, 0, 1, static_cast<float>(rect.left + rect.right) * 0.5f,
                             static_cast<float>(rect.top + rect.bottom) * 0.5f});
  SetObjTextLocalState(data, 0);
  bool ignored = false;
  uint32_t result = owner->OnCmd(kCmdAddObject, &object, ignored);
  // The add command may already have changed the state, hence the test. The tool is idle before
  // the picker takes over, so a later release cannot create the shape again.
  if (DrawingState() != kAnnoToolIdle) SetDrawingState(kAnnoToolIdle);
  result |= owner->OnCmd(kCmdEditInPicker, &object, ignored);
  return result;
}

// ---- The 25 fixed-shape tools ------------------------------------------------------------------

#define DC_DEFINE_FIXED_SHAPE_TOOL(Name, code)                                                 \
  Name::Name(const CAnnoAppSettings* settings) : CDCToolAutoShape(code, settings) {}           \
  Name::~Name() = default;                                                                     \
  uint32_t Name::InitFormat() {                                                                \
    if (FixedShapeOf(code).round_outline) return SetOutlineFormat(kJoinRound, kCapRound, true); \
    return CDCToolAutoShape::InitFormat();                                                     \
  }                                                                                            \
  uint32_t Name::Draw(CAnnoLayerDrawSession& session) {                                        \
    const FixedShape& shape = FixedShapeOf(code);                                              \
    if (shape.preview == Preview::kTemplate && HasOutlineTemplate()) {                         \
      return DrawTemplate(session);                                                            \
    }                                                                                          \
    uint32_t result = 0;                                                                       \
    if (FillsPreview()) result |= shape.fill(session, DragRect(), Format().fill);              \
    if (StrokesPreview()) result |= shape.stroke(session, DragRect(), Format().line);          \
    return result;                                                                             \
  }                                                                                            \
  uint32_t Name::GetShapeType() const { return FixedShapeOf(code).shape_type; }

// Each line generates a class's constructor, destructor, InitFormat, Draw and GetShapeType. The
// code here must have its row in kFixedShapes, or the tool would act as the first row, the
// rectangle. Code 47, for example, gets shape type 8, the bevelled outline and a template preview,
// with the star routines as fallback.
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoRectangle, 39)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoEllipse, 38)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoDiamond, 24)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoTriangle, 41)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoStar, 47)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoOffPage, 48)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoData, 49)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoBarrel, 50)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoDelay, 51)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoDisplay, 52)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoDocument, 53)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoManualInput, 54)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoMerge, 55)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoMultiDoc, 56)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoTerminator, 57)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoPredefProcess, 58)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoPreparation, 59)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoCloud, 60)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoArrowLeft, 61)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoArrowRight, 62)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoArrowLeftRight, 63)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoOctagon, 64)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoHexagon, 65)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoPentagon, 66)
DC_DEFINE_FIXED_SHAPE_TOOL(CDCToolAutoHeart, 67)
#undef DC_DEFINE_FIXED_SHAPE_TOOL

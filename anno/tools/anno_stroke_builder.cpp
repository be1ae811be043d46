// The plain, smooth and thickness stroke builders, their factory and the scoped drawing handles.
#include "anno/tools/anno_stroke_builder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_log.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_path_sink.h"

namespace {

// Results are joined with bitwise or across this file, so success has to stay 0 and failure
// non-zero.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// Filled pieces are marked dirty with this margin, for their anti-aliased edge.
constexpr float kFillMargin = 2.0f;
// The thin stroke along the start arc of a translucent band, hiding the seam between two bands.
constexpr float kSeamWidth = 0.15f;
// The tip reaches this many last steps beyond the stroke's end.
constexpr float kTipReach = 1.5f;
// Where the ends of an arc lie a full diameter apart, both sizes give the same half circle and
// only the sweep picks the side on which it bulges.
constexpr uint8_t kSmallArc = 0;
constexpr uint8_t kLargeArc = 1;
constexpr uint8_t kSweepBack = 0;
constexpr uint8_t kSweepForward = 1;
// The arcs here have equal radii, so a rotation would not change their form.
constexpr float kNoRotation = 0;

// Logs the reason and hands back kFailed, so a caller can refuse and return in one statement.
uint32_t Refuse(const char* caller, const char* reason) {
  ANNO_LOG_WARNING("[%s] %s; nothing drawn", caller, reason);
  return kFailed;
}

// A float holds whole numbers exactly only up to 16777216; beyond that, neighbouring points can
// collapse into one (16777217 becomes 16777216). Code that needs a direction therefore tests the
// converted points.
tagAnnoPointF ToFloat(const tagAnnoPoint& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

tagAnnoPointF Add(const tagAnnoPointF& a, const tagAnnoPointF& b) { return {a.x + b.x, a.y + b.y}; }
tagAnnoPointF Sub(const tagAnnoPointF& a, const tagAnnoPointF& b) { return {a.x - b.x, a.y - b.y}; }
tagAnnoPointF Scale(const tagAnnoPointF& a, float s) { return {a.x * s, a.y * s}; }
tagAnnoPointF Mid(const tagAnnoPointF& a, const tagAnnoPointF& b) {
  return Scale(Add(a, b), 0.5f);
}
// A quarter turn that keeps the length: (1, 0) becomes (0, 1). Reversing the input swaps the side
// it points to, which matters wherever two outlines have to meet.
tagAnnoPointF Perpendicular(const tagAnnoPointF& a) { return {-a.y, a.x}; }
bool IsZero(const tagAnnoPointF& a) { return CountsAsZero(a.x) && CountsAsZero(a.y); }

// The direction of v, or nothing when v has no usable length.
std::optional<tagAnnoPointF> Unit(const tagAnnoPointF& v) {
  const float length = std::hypot(v.x, v.y);
  if (!std::isfinite(length) || CountsAsZero(length)) return std::nullopt;
  return tagAnnoPointF{v.x / length, v.y / length};
}

// Draws the recorded path only when it was recorded whole.
uint32_t Recorded(uint32_t record_result, const char* caller) {
  return record_result == kOk ? kOk : Refuse(caller, "a piece that could not be recorded");
}

// The bounds come from the draw call and are widened by the pen width for the dirty area. They are
// marked even when drawing reports a failure; the failure is still returned.
uint32_t StrokeAndInvalidate(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                             const AnnoDCColor* color, AnnoDCStrokeStyle* style, float width) {
  tagAnnoRectF bounds{};
  const uint32_t result = dc->DrawGeometry(geometry, color, style, &bounds, width);
  dc->InvalidateDrawnRect(bounds, width);
  return result;
}

uint32_t FillAndInvalidate(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                           const AnnoDCColor* color) {
  tagAnnoRectF bounds{};
  const uint32_t result = dc->FillGeometry(geometry, color, &bounds);
  dc->InvalidateDrawnRect(bounds, kFillMargin);
  return result;
}

// Takes over the values of the line but sets the length and reserved fields itself, so the copy
// does not repeat sizes that the source declared for its own record.
tagAnnoLineFormat CopyLineFormat(const tagAnnoLineFormat& source) {
  tagAnnoLineFormat line = source;
  line.header_length = CAnnoScribble::kLineFormatSize;
  line.reserved = 0;
  line.total_length = 0;
  line.color_line.header_length = 0;
  line.color_line.reserved = 0;
  line.color_line.data_length = 0;
  return line;
}

}  // namespace

// ---- CAnnoScribble -------------------------------------------------------------------------

CAnnoScribble::CAnnoScribble(const tagAnnoToolFormat& format) : line_(CopyLineFormat(format.line)) {}

// Chooses between the two ways DrawTo draws a piece. An alpha that is not finite has been refused
// by CheckCanDraw before this is asked.
bool CAnnoScribble::IsOpaque() const { return CountsAsZero(line_.color_line.alpha - 1.0); }

// The common gate before dc or color_ is used. The colour handle is there only while a
// CAnnoScribbleHandles lends it, so drawing outside that scope ends here. The stroke style is not
// tested, as it may be absent on purpose.
uint32_t CAnnoScribble::CheckCanDraw(const CAnnoDeviceContext* dc, const char* caller) const {
  if (dc == nullptr) return Refuse(caller, "no device context");
  if (!std::isfinite(line_.color_line.alpha)) return Refuse(caller, "an alpha that is not finite");
  if (color_ == nullptr) return Refuse(caller, "no colour handle");
  return kOk;
}

uint32_t CAnnoScribble::DrawStart(const tagAnnoPoint& point, CAnnoDeviceContext* dc) {
  constexpr char kCaller[] = "CAnnoScribble::DrawStart";
  // Tested before CheckCanDraw, so a pen without width returns kFailed without a log entry.
  const float h = HalfWidth();
  if (CountsAsZero(h)) return kFailed;  // an invisible pen: nothing to draw, not an error
  if (CheckCanDraw(dc, kCaller) != kOk) return kFailed;
  const tagAnnoPointF centre = ToFloat(point);
  const uint32_t result = dc->FillEllipse({centre.x, centre.y, h, h}, color_);
  dc->InvalidateDrawnRect({centre.x - h, centre.y - h, centre.x + h, centre.y + h}, kFillMargin);
  return result;
}

// Draws one piece from last_point_ to point and leaves last_point_ alone; it has to be moved on
// between calls, or the next piece starts at the old place again.
uint32_t CAnnoScribble::DrawTo(const tagAnnoPoint& point, CAnnoDeviceContext* dc) {
  constexpr char kCaller[] = "CAnnoScribble::DrawTo";
  if (CountsAsZero(HalfWidth())) return kFailed;
  if (CheckCanDraw(dc, kCaller) != kOk) return kFailed;
  // A translucent colour darkens wherever two pieces overlap, as the ends of plainly stroked lines
  // would, so such a piece is filled as a band shaped to fit its neighbour.
  if (!IsOpaque()) return DrawBand(point, dc);
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  const uint32_t recorded = sink.BeginFigure(ToFloat(last_point_)) | sink.AddLine(ToFloat(point));
  if (Recorded(recorded, kCaller) != kOk) return kFailed;
  return StrokeAndInvalidate(dc, geometry, color_, style_, Width());
}

// Builds the four corners of the band, strokes the seam along its start arc, then has FillSegment
// fill the band itself.
uint32_t CAnnoScribble::DrawBand(const tagAnnoPoint& point, CAnnoDeviceContext* dc) {
  constexpr char kCaller[] = "CAnnoScribble::DrawBand";
  const float h = HalfWidth();
  const tagAnnoPointF from = ToFloat(last_point_);
  const tagAnnoPointF to = ToFloat(point);
  const std::optional<tagAnnoPointF> normal = Unit(Perpendicular(Sub(to, from)));
  // Points that coincide (or collapse together as floats) give the band no direction.
  if (!normal) return Refuse(kCaller, "a piece of no length");
  const tagAnnoPointF offset = Scale(*normal, h);
  // Order: start minus, start plus, end minus, end plus. With h = 2, from (0, 0) to (10, 0), the
  // offset is (0, 2) and the corners are (0, -2), (0, 2), (10, -2), (10, 2). FillSegment relies on
  // this order.
  const tagAnnoPointF corners[4] = {Sub(from, offset), Add(from, offset), Sub(to, offset),
                                    Add(to, offset)};

  CAnnoPathGeometry seam;
  CAnnoPathGeometrySink sink(&seam);
  const uint32_t recorded =
      sink.BeginFigure(corners[0]) | sink.AddArc(corners[1], kLargeArc, kSweepForward, h, h,
                                                  kNoRotation);
  if (Recorded(recorded, kCaller) != kOk) return kFailed;
  const uint32_t seam_result = StrokeAndInvalidate(dc, seam, color_, style_, kSeamWidth);
  // The band is filled even if the seam failed, and either failure shows in the result.
  return seam_result | FillSegment(corners, dc);
}

// The outline goes along the start arc, down one side, back along the end arc and closes along the
// other side. The end arc is traced in the opposite direction with the opposite sweep, so both
// arcs bulge the same way along the stroke: one end is round, the other hollow, and on a straight
// run the end of one band fits the start of the next without overlap.
uint32_t CAnnoScribble::FillSegment(const tagAnnoPointF (&corners)[4], CAnnoDeviceContext* dc) {
  constexpr char kCaller[] = "CAnnoScribble::FillSegment";
  const float h = HalfWidth();
  if (CountsAsZero(h)) return kFailed;
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  const uint32_t recorded =
      sink.BeginFigure(corners[0]) |
      sink.AddArc(corners[1], kLargeArc, kSweepForward, h, h, kNoRotation) |
      sink.AddLine(corners[3]) |
      sink.AddArc(corners[2], kSmallArc, kSweepBack, h, h, kNoRotation) | sink.Close();
  if (Recorded(recorded, kCaller) != kOk) return kFailed;
  return FillAndInvalidate(dc, geometry, color_);
}

// The plain builder keeps no outline: the three outline calls succeed and leave points as they
// are. CAnnoThicknessScribble gives them their work.
uint32_t CAnnoScribble::BeginOutline(const tagAnnoPoint& /*point*/, CAnnoDeviceContext* /*dc*/,
                                     std::vector<AnnoThicknessPoint>& /*points*/) {
  return kOk;
}

uint32_t CAnnoScribble::ExtendOutline(const tagAnnoPoint& /*point*/, CAnnoDeviceContext* /*dc*/,
                                      std::vector<AnnoThicknessPoint>& /*points*/) {
  return kOk;
}

uint32_t CAnnoScribble::FinishOutline(const tagAnnoPoint& /*point*/, CAnnoDeviceContext* /*dc*/,
                                      std::vector<AnnoThicknessPoint>& /*points*/) {
  return kOk;
}

// ---- CAnnoSmoothScribble -------------------------------------------------------------------

uint32_t CAnnoSmoothScribble::DrawStart(const tagAnnoPoint& point, CAnnoDeviceContext* dc) {
  // The first curve starts at LastPoint, not at the argument, so LastPoint must already hold the
  // start of the stroke. It is set before the base call and so holds even when the dot is not
  // drawn.
  curve_start_ = ToFloat(LastPoint());
  return CAnnoScribble::DrawStart(point, dc);
}

// Each piece is a quadratic curve between midpoints of steps, with the recorded point between them
// as control point. For (0, 0), (10, 0), (10, 10) the second piece runs from (5, 0) by way of (10,
// 0) to (10, 5). Neighbouring pieces share both the midpoint and the direction there, so no corner
// shows. The drawn stroke ends half a step behind the newest point.
uint32_t CAnnoSmoothScribble::DrawTo(const tagAnnoPoint& point, CAnnoDeviceContext* dc) {
  constexpr char kCaller[] = "CAnnoSmoothScribble::DrawTo";
  if (CountsAsZero(Width())) return kFailed;
  if (CheckCanDraw(dc, kCaller) != kOk) return kFailed;
  const tagAnnoPointF last = ToFloat(LastPoint());
  const tagAnnoPointF middle = Mid(last, ToFloat(point));
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  const uint32_t recorded = sink.BeginFigure(curve_start_) | sink.AddQuadraticBezier(last, middle);
  if (Recorded(recorded, kCaller) != kOk) return kFailed;
  const uint32_t result = StrokeAndInvalidate(dc, geometry, Color(), StrokeStyle(), Width());
  // Moves on even when drawing failed, so the next piece still joins at the right place; a path
  // that could not be recorded leaves it unchanged.
  curve_start_ = middle;
  return result;
}

// ---- CAnnoThicknessScribble ----------------------------------------------------------------

CAnnoThicknessScribble::CAnnoThicknessScribble(const tagAnnoToolFormat& format)
    : CAnnoScribble(format), current_half_width_(HalfWidth()) {
  // Whether the sections are empty also tells how far the stroke is: both empty means one distinct
  // point, only current_ filled means two, both filled means three or more. FinishOutline chooses
  // its ending by this.
  previous_.reserve(kSectionSize);
  current_.reserve(kSectionSize);
}

uint32_t CAnnoThicknessScribble::BeginOutline(const tagAnnoPoint& point,
                                              CAnnoDeviceContext* /*dc*/,
                                              std::vector<AnnoThicknessPoint>& points) {
  outline_position_ = ToFloat(point);
  // The half width stored with a point is the one its own section is later built with;
  // ExtendOutline keeps to the same rule.
  current_half_width_ = HalfWidth();
  points.push_back({point.x, point.y, current_half_width_});
  return kOk;
}

// Drawing lags behind the input: the section at a point needs the step that follows it, so each
// call builds the section of the point before and fills the piece leading up to it. Refused calls
// store no point; a piece whose fill fails still has its point stored.
uint32_t CAnnoThicknessScribble::ExtendOutline(const tagAnnoPoint& point, CAnnoDeviceContext* dc,
                                               std::vector<AnnoThicknessPoint>& points) {
  constexpr char kCaller[] = "CAnnoThicknessScribble::ExtendOutline";
  const tagAnnoPointF p = ToFloat(point);
  if (IsZero(Sub(p, outline_position_))) return kOk;  // a repeat adds nothing
  if (current_.empty()) {
    // All five entries hold the start point, so the first section has no width and the stroke
    // grows out of a single point.
    current_.assign(kSectionSize, outline_position_);
    outline_position_ = p;
    points.push_back({point.x, point.y, current_half_width_});
    return kOk;
  }
  if (current_.size() != kSectionSize) return Refuse(kCaller, "an outline section of bad size");
  if (CheckCanDraw(dc, kCaller) != kOk) return kFailed;
  if (AdvanceSections(p) != kOk) return Refuse(kCaller, "a step with no direction");
  const uint32_t result = FillPiece(dc);
  // Read after the piece is filled, so a changed width first affects the section of the point just
  // added, and points records that same value.
  current_half_width_ = HalfWidth();
  points.push_back({point.x, point.y, current_half_width_});
  return result;
}

// Makes the section at outline_position_ and then moves that position to the new point. A section
// holds the centre at 0, the two edges at 1 and 2, and at 3 and 4 the midpoints between these
// edges and those of the section before. The direction is tested first, so a failure changes
// nothing.
uint32_t CAnnoThicknessScribble::AdvanceSections(const tagAnnoPointF& point) {
  const std::optional<tagAnnoPointF> backward = Unit(Sub(outline_position_, point));
  if (!backward) return kFailed;
  if (previous_.empty()) {
    previous_ = current_;
  } else {
    // Swapping reuses both buffers. current_ then holds an outdated section, so all five entries
    // have to be written again below.
    std::swap(previous_, current_);
  }
  current_[0] = outline_position_;
  outline_position_ = point;

  const std::optional<tagAnnoPointF> incoming = Unit(Sub(previous_[0], current_[0]));
  // Accepted points always differ, so the incoming direction exists; without it the normal
  // falls back to the perpendicular of the newest step.
  const tagAnnoPointF ua = incoming.value_or(tagAnnoPointF{0, 0});
  // Both unit vectors point backward, so their sum halves the corner. For (0, 0), (10, 0), (10,
  // 10) they are (-1, 0) and (0, -1), and the normal is about (0.71, -0.71). With a half width of
  // 2 the edges lie at about (11.41, -1.41) and (8.59, 1.41).
  const tagAnnoPointF s = Add(ua, *backward);
  tagAnnoPointF normal = *backward;  // a turn back on itself
  // When the stroke turns straight back the two vectors cancel out and leave no bisector; the
  // section then lies along the step instead of across it.
  if (!IsZero(s)) {
    const std::optional<tagAnnoPointF> bisector = Unit(s);
    if (bisector) normal = Perpendicular(*bisector);
  }
  const tagAnnoPointF offset = Scale(normal, current_half_width_);
  current_[1] = Add(current_[0], offset);
  current_[2] = Sub(current_[0], offset);
  current_[3] = Mid(previous_[1], current_[1]);
  current_[4] = Mid(previous_[2], current_[2]);
  return kOk;
}

// Fills from the midpoints of the previous section to those of the current one, with the previous
// edges as control points. As the curves start and end halfway between edges, successive pieces
// meet without a kink on either side.
uint32_t CAnnoThicknessScribble::FillPiece(CAnnoDeviceContext* dc) {
  constexpr char kCaller[] = "CAnnoThicknessScribble::FillPiece";
  const float h = current_half_width_;
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  const uint32_t recorded =
      sink.BeginFigure(previous_[3]) | sink.AddQuadraticBezier(previous_[1], current_[3]) |
      sink.AddArc(current_[4], kSmallArc, kSweepForward, h, h, kNoRotation) |
      sink.AddQuadraticBezier(previous_[2], previous_[4]) | sink.Close();
  if (Recorded(recorded, kCaller) != kOk) return kFailed;
  return FillAndInvalidate(dc, geometry, Color());
}

// Draws what the lag of ExtendOutline left open, from the stored sections alone; the point passed
// in is not used, so the last point has to be given to ExtendOutline first.
uint32_t CAnnoThicknessScribble::FinishOutline(const tagAnnoPoint& /*point*/,
                                               CAnnoDeviceContext* dc,
                                               std::vector<AnnoThicknessPoint>& /*points*/) {
  constexpr char kCaller[] = "CAnnoThicknessScribble::FinishOutline";
  if (CheckCanDraw(dc, kCaller) != kOk) return kFailed;
  if (current_.empty()) {
    // A click: a line of no length, as wide as the half width, leaves a dot through its caps.
    return AnnoDrawLineAndInvalidate(dc, outline_position_, outline_position_, Color(),
                                     StrokeStyle(), current_half_width_);
  }
  if (current_.size() != kSectionSize) return Refuse(kCaller, "an outline section of bad size");
  // Only two distinct points: no section has a width yet, so a straight line at full width stands
  // for the whole stroke.
  if (previous_.empty()) {
    return AnnoDrawLineAndInvalidate(dc, current_[0], outline_position_, Color(), StrokeStyle(),
                                     2 * current_half_width_);
  }
  if (previous_.size() != kSectionSize) return Refuse(kCaller, "an outline section of bad size");
  return FillEnd(dc);
}

// Fills the remaining stretch in two parts: a body from the last midpoints to halfway along the
// last step, and a tapering tip beyond it.
uint32_t CAnnoThicknessScribble::FillEnd(CAnnoDeviceContext* dc) {
  constexpr char kCaller[] = "CAnnoThicknessScribble::FillEnd";
  const tagAnnoPointF d = Sub(outline_position_, current_[0]);
  const std::optional<tagAnnoPointF> u = Unit(d);
  if (!u) return Refuse(kCaller, "a last step with no direction");
  // Taken from the forward direction, while the sections use the backward one. The normal
  // therefore points the other way, and left, with its minus sign, lies on the side of
  // current_[1].
  const tagAnnoPointF o = Scale(Perpendicular(*u), current_half_width_);
  const tagAnnoPointF left = Sub(outline_position_, o);
  const tagAnnoPointF right = Add(outline_position_, o);
  const tagAnnoPointF a = Mid(current_[1], left);
  const tagAnnoPointF b = Mid(current_[2], right);
  // A control point, so the curve bends toward it without reaching it. With a last step from (10,
  // 0) to (20, 0), h = 2 and a straight run, a is (15, -2), b is (15, 2) and tip is (35, 2); the
  // middle of the curve lies at (25, 1).
  const tagAnnoPointF tip = Add(right, Scale(d, kTipReach));

  CAnnoPathGeometry body;
  CAnnoPathGeometrySink body_sink(&body);
  const uint32_t body_recorded =
      body_sink.BeginFigure(current_[3]) | body_sink.AddQuadraticBezier(current_[1], a) |
      body_sink.AddLine(b) | body_sink.AddQuadraticBezier(current_[2], current_[4]) |
      body_sink.Close();
  uint32_t result = Recorded(body_recorded, kCaller);
  if (result == kOk) result = FillAndInvalidate(dc, body, Color());

  CAnnoPathGeometry point;
  CAnnoPathGeometrySink tip_sink(&point);
  const uint32_t tip_recorded = tip_sink.BeginFigure(a) | tip_sink.AddQuadraticBezier(tip, b) |
                                tip_sink.AddLine(current_[0]) | tip_sink.Close();
  const uint32_t tip_result = Recorded(tip_recorded, kCaller);
  // The tip is tried even if the body failed, and either failure is reported.
  return result | (tip_result == kOk ? FillAndInvalidate(dc, point, Color()) : tip_result);
}

// ---- CAnnoTranslucentFeedback -------------------------------------------------------------

CAnnoTranslucentFeedback::CAnnoTranslucentFeedback(CAnnoDeviceContext& layer_context, float alpha)
    : scratch_(std::make_unique<CAnnoDeviceContextQuartz>()),
      layer_target_(layer_context.Target()),
      alpha_(alpha) {
  // Every early return leaves ready_ false, and ComposeOnto then refuses. The format matters
  // because blending reads four bytes per pixel with alpha last; the alpha range keeps the
  // fixed-point sums below from wrapping.
  CAnnoBitmap* target = layer_context.Target();
  if (target == nullptr || target->GetPixelFormat() != kAnnoPixelFormatBgra ||
      !std::isfinite(alpha) || alpha < 0 || alpha > 1) {
    return;
  }
  const uint64_t size = target->GetSize();
  width_ = AnnoPackedWidth(size);
  height_ = AnnoPackedHeight(size);
  CAnnoBitmap* scratch = nullptr;
  if (scratch_->CreateBitmap(size, kAnnoPixelFormatBgra, &scratch) != kOk ||
      scratch_->SetTarget(scratch) != kOk) {
    return;
  }
  CAnnoTransform transform;
  // With the same size and transform, a pixel of the scratch bitmap lies exactly over the same
  // pixel of the layer.
  layer_context.GetTransform(transform);
  if (scratch_->SetTransform(transform) != kOk) return;
  // Rounds up so that a partly covered edge gets a tile: if the side were 64, a width of 130 would
  // give 193 / 64 = 3. The tiles start empty and take up pixel memory only once they are touched.
  tiles_across_ = (width_ + kTileSide - 1) / kTileSide;
  const int32_t tiles_down = (height_ + kTileSide - 1) / kTileSide;
  base_tiles_.resize(static_cast<size_t>(tiles_across_) * static_cast<size_t>(tiles_down));
  ready_ = true;
}

CAnnoTranslucentFeedback::~CAnnoTranslucentFeedback() = default;

bool CAnnoTranslucentFeedback::Fits(const CAnnoDeviceContext& layer_context) const {
  const CAnnoBitmap* target = layer_context.Target();
  // The size too: a new bitmap may have been made where the old one was.
  return ready_ && target != nullptr && target == layer_target_ &&
         target->GetSize() == AnnoPackSize(width_, height_);
}

void CAnnoTranslucentFeedback::KeepBaseOfTile(int32_t tile_x, int32_t tile_y,
                                              const uint8_t* layer, size_t layer_stride) {
  std::vector<uint8_t>& tile =
      base_tiles_[static_cast<size_t>(tile_y) * tiles_across_ + static_cast<size_t>(tile_x)];
  // The base is kept once, before the first blend into the tile. A second copy would pick up
  // pixels that already contain the stroke, and its colour would build up.
  if (!tile.empty()) return;
  const int32_t x0 = tile_x * kTileSide;
  const int32_t row0 = tile_y * kTileSide;
  const int32_t columns = std::min(kTileSide, width_ - x0);
  const int32_t rows = std::min(kTileSide, height_ - row0);
  // Edge tiles get the full size too, so one row stride serves all tiles; the part beyond the
  // bitmap stays zero and is not read.
  tile.resize(static_cast<size_t>(kTileSide) * kTileSide * 4);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* from = layer + static_cast<size_t>(row0 + r) * layer_stride + x0 * 4;
    std::copy(from, from + columns * 4, tile.begin() + static_cast<ptrdiff_t>(r) * kTileSide * 4);
  }
}

// Blends what was drawn on the scratch bitmap since the last call. Each pixel is computed from the
// kept base, not from the layer's present content, so composing an area repeatedly gives the same
// even alpha. Whatever else was drawn on the layer there after its tile was kept is overwritten.
uint32_t CAnnoTranslucentFeedback::ComposeOnto(CAnnoDeviceContext& layer_context) {
  constexpr char kCaller[] = "CAnnoTranslucentFeedback::ComposeOnto";
  if (!ready_) return Refuse(kCaller, "no scratch bitmap");
  if (!Fits(layer_context)) return Refuse(kCaller, "the layer changed its bitmap");
  const tagAnnoRect dirty = scratch_->DirtyRect();
  scratch_->ResetDirtyRect();
  // Device rows run upward from the bottom; memory rows downward from the top.
  const int32_t left = std::max(0, dirty.left);
  const int32_t right = std::min(width_, dirty.right);
  // With a height of 100, a dirty range from 10 to 30 becomes rows 70 up to, but not including,
  // 90. The final UniteDirtyRect call turns this back into 10 to 30.
  const int32_t first_row = std::max(0, height_ - dirty.bottom);
  const int32_t end_row = std::min(height_, height_ - dirty.top);
  if (left >= right || first_row >= end_row) return kOk;
  // The shared pointers hold both contexts for as long as the raw pixel pointers below are in use.
  const std::shared_ptr<port::gfx::BitmapContext> layer_pixels =
      layer_target_->RetainBitmapContext();
  const std::shared_ptr<port::gfx::BitmapContext> scratch_pixels =
      scratch_->Target()->RetainBitmapContext();
  if (!layer_pixels || !scratch_pixels) return Refuse(kCaller, "a bitmap without pixels");
  uint8_t* layer = layer_pixels->data();
  const uint8_t* scratch = scratch_pixels->data();
  const size_t layer_stride = layer_pixels->bytes_per_row();
  const size_t scratch_stride = scratch_pixels->bytes_per_row();
  // A separate pass before blending, so each tile in the area is kept before any of its pixels
  // change. The ends are exclusive, hence the minus one.
  for (int32_t ty = first_row / kTileSide; ty <= (end_row - 1) / kTileSide; ++ty) {
    for (int32_t tx = left / kTileSide; tx <= (right - 1) / kTileSide; ++tx) {
      KeepBaseOfTile(tx, ty, layer, layer_stride);
    }
  }
  // Premultiplied source over the kept base: out = s·a + base·(1 − s_alpha·a).
  const auto scale = static_cast<uint32_t>(std::lround(alpha_ * 65536.0f));
  for (int32_t row = first_row; row < end_row; ++row) {
    const std::vector<uint8_t>* tiles =
        &base_tiles_[static_cast<size_t>(row / kTileSide) * tiles_across_];
    const size_t tile_row = static_cast<size_t>(row % kTileSide) * kTileSide * 4;
    uint8_t* out = layer + static_cast<size_t>(row) * layer_stride;
    const uint8_t* in = scratch + static_cast<size_t>(row) * scratch_stride;
    for (int32_t x = left; x < right; ++x) {
      const uint8_t* base = tiles[x / kTileSide].data() + tile_row + (x % kTileSide) * 4;
      const uint8_t* source = in + x * 4;
      const uint32_t source_alpha = (source[3] * scale + 32768) >> 16;
      for (int channel = 0; channel < 4; ++channel) {
        const uint32_t laid = (source[channel] * scale + 32768) >> 16;
        const uint32_t kept = (base[channel] * (255 - source_alpha) + 127) / 255;
        // For premultiplied pixels the sum stays within 255, since laid is at most source_alpha
        // and kept at most the rest; the cap catches a channel larger than its own alpha.
        out[x * 4 + channel] = static_cast<uint8_t>(std::min<uint32_t>(255, laid + kept));
      }
    }
  }
  layer_context.UniteDirtyRect({left, height_ - end_row, right, height_ - first_row});
  return kOk;
}

// ---- Factory and handles -------------------------------------------------------------------

std::unique_ptr<CAnnoScribble> CreateScribble(uint32_t kind, const tagAnnoToolFormat& format) {
  switch (static_cast<AnnoScribbleKind>(kind)) {
    case AnnoScribbleKind::kPlain:
      return std::make_unique<CAnnoScribble>(format);
    case AnnoScribbleKind::kSmooth:
      return std::make_unique<CAnnoSmoothScribble>(format);
    case AnnoScribbleKind::kThickness:
      return std::make_unique<CAnnoThicknessScribble>(format);
  }
  // A kind outside the three known ones ends here, so callers have to expect a null pointer.
  return nullptr;
}

CAnnoScribbleHandles::CAnnoScribbleHandles(CAnnoScribble& builder, CAnnoDeviceContext& dc,
                                           bool with_stroke_style)
    : builder_(builder),
      color_(dc, builder.LineFormat().color_line.color, builder.LineFormat().color_line.alpha) {
  // The builder receives its handles only when all that were asked for exist; otherwise ready_
  // stays false and the builder gets none from here.
  if (color_.Get() == nullptr) return;
  if (with_stroke_style) {
    const tagAnnoColorLine& line = builder.LineFormat().color_line;
    // Only cap and join come from the line format; the dash is always solid here.
    const tagAnnoDashDesc solid{kAnnoDashSolid, nullptr, 0};
    style_ = std::make_unique<CAnnoScopedStrokeStyle>(dc, static_cast<uint32_t>(line.cap),
                                                      static_cast<uint32_t>(line.join), solid);
    if (style_->Get() == nullptr) return;
  }
  builder_.SetHandles(color_.Get(), style_ ? style_->Get() : nullptr);
  ready_ = true;
}

// The body runs before the members are destroyed, so the builder lets go of the handles before
// color_ and style_ end. The builder therefore has to outlive this object.
CAnnoScribbleHandles::~CAnnoScribbleHandles() { builder_.SetHandles(nullptr, nullptr); }

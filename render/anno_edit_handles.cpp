// Edit handles, the whiteboard selection frame and the rotated rectangle outline.
#include "render/anno_edit_handles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "render/anno_draw_routines.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"
#include "render/anno_rotate.h"

namespace {

// Draws what marks a selected object: a plain frame with handles, a two-layer frame turned with
// its object, or a bare turned outline. The plain frame uses the context's transform as it finds
// it. The two turned ones go through the same steps: check the input and derive an upright frame
// from three corners, make the drawing handles, save the transform and rotate, draw, restore.
// Everything that can be refused without touching the transform is settled before the transform
// changes. Step results are ORed, so one failed draw call does not stop the ones after it.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// Margin handed on when a filled area is marked dirty; stroked shapes hand on their line width
// instead.
constexpr float kFillMargin = 2;
constexpr float kOpaque = 1;
// The classic frame asks for a dotted pattern the context does not know, so it draws solid.
constexpr uint32_t kEditFrameDashStyle = 5;
constexpr std::array<float, 2> kEditFrameDashLengths{2, 4};
constexpr size_t kFrameCornerCount = 3;

// Logs the reason and answers 1, so a guard can log and leave in one return statement.
uint32_t Refuse(const char* caller, const char* reason) {
  ANNO_LOG_WARNING("[%s] %s; nothing drawn", caller, reason);
  return kFailed;
}

// Bit n of the mask hides handle n: mask 5 (binary 101) hides handles 0 and 2, the two top
// corners. The handle must stay below 32 for the shift to be defined; callers pass 0 to 7.
bool IsHidden(uint32_t mask, uint32_t handle) { return (mask >> handle) & 1u; }
// Holds because HandleCentres alternates corners and edge middles, starting with a corner. A
// handle inserted into that order would break it.
bool IsCorner(uint32_t handle) { return handle % 2 == 0; }

// The handle positions of a rectangle, in handle order.
std::array<tagAnnoPointF, kAnnoEditHandleCount> HandleCentres(const tagAnnoRectF& r) {
  const float mid_x = (r.left + r.right) / 2;
  const float mid_y = (r.top + r.bottom) / 2;
  // Clockwise on screen from the top-left corner. The rectangle is not ordered first: with left
  // greater than right, handle 0 still sits at r.left, which is then the right-hand side.
  return {{{r.left, r.top},
           {mid_x, r.top},
           {r.right, r.top},
           {r.right, mid_y},
           {r.right, r.bottom},
           {mid_x, r.bottom},
           {r.left, r.bottom},
           {r.left, mid_y}}};
}

tagAnnoRectF Around(const tagAnnoPointF& centre, float half_x, float half_y) {
  return {centre.x - half_x, centre.y - half_y, centre.x + half_x, centre.y + half_y};
}

// ---- Edit handles ---------------------------------------------------------------------------

struct HandlePens {
  const AnnoDCColor* fill;
  const AnnoDCColor* line;
  AnnoDCStrokeStyle* style;
  float width;
};

// Fills first and strokes second, so the outline lies over the edge of the fill. Each step marks
// its own area dirty whatever its result, since fill and stroke reach different distances past the
// shape.
uint32_t DrawHandle(CAnnoDeviceContext& dc, const tagAnnoPointF& centre, bool corner,
                    const HandlePens& pens) {
  uint32_t result = kOk;
  if (corner) {
    const tagAnnoEllipse circle{centre.x, centre.y, kAnnoCornerHandleRadius,
                                kAnnoCornerHandleRadius};
    const tagAnnoRectF box = Around(centre, kAnnoCornerHandleRadius, kAnnoCornerHandleRadius);
    result |= dc.FillEllipse(circle, pens.fill);
    dc.InvalidateDrawnRect(box, kFillMargin);
    result |= dc.DrawEllipse(circle, pens.line, pens.style, pens.width);
    dc.InvalidateDrawnRect(box, pens.width);
    return result;
  }
  const float half = kAnnoMiddleHandleSide / 2;
  const tagAnnoRectF square = Around(centre, half, half);
  result |= dc.FillRectangle(square, pens.fill);
  dc.InvalidateDrawnRect(square, kFillMargin);
  result |= dc.DrawRectangle(square, pens.line, pens.style, pens.width);
  dc.InvalidateDrawnRect(square, pens.width);
  return result;
}

uint32_t DrawEditFrame(CAnnoDeviceContext& dc, const tagAnnoRectF& frame, const AnnoDCColor* color,
                       uint32_t cap, uint32_t join, float width) {
  const tagAnnoDashDesc dash{kEditFrameDashStyle, kEditFrameDashLengths.data(),
                             static_cast<uint32_t>(kEditFrameDashLengths.size())};
  CAnnoScopedStrokeStyle style(dc, cap, join, dash);
  if (style.Get() == nullptr) return Refuse("AnnoDrawEditHandles", "no stroke style for the frame");
  // The colour is the caller's and stays alive for the handle outlines; the stroke style belongs
  // to this function and is released when it returns.
  const uint32_t result = dc.DrawRectangle(frame, color, style.Get(), width);
  dc.InvalidateDrawnRect(frame, width);
  return result;
}

}  // namespace

uint32_t AnnoDrawEditHandles(CAnnoDeviceContext* dc, const tagAnnoRect& rect, bool show_handles,
                             uint32_t hidden_mask, const tagAnnoLineFormat& format) {
  constexpr char kCaller[] = "AnnoDrawEditHandles";
  if (dc == nullptr) return Refuse(kCaller, "no device context");
  // Answers 1 without logging, because an invisible format is an ordinary case of nothing to draw.
  if (AnnoLineFormatIsInvisible(format)) return kFailed;
  const tagAnnoColorLine& line = format.color_line;
  const float width = static_cast<float>(line.width);
  CAnnoScopedColor color(*dc, line.color, line.alpha);
  if (color.Get() == nullptr) return Refuse(kCaller, "no colour");
  // The rectangle is taken as given, neither ordered nor rotated. The conversion is exact up to
  // 16,777,216 in either direction; beyond that a float can no longer hold every integer.
  const tagAnnoRectF frame{static_cast<float>(rect.left), static_cast<float>(rect.top),
                           static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
  // Drawn before the handles so that they cover the frame line where they sit on it. Cap and join
  // are fixed here; only colour, alpha and width come from the format.
  uint32_t result = DrawEditFrame(*dc, frame, color.Get(), kAnnoCapButt, kAnnoJoinMiter, width);
  if (!show_handles || hidden_mask == kAnnoAllHandlesHidden) return result;

  CAnnoScopedColor fill(*dc, kAnnoHandleFillRgb, kOpaque);
  const tagAnnoDashDesc solid{kAnnoDashSolid, nullptr, 0};
  CAnnoScopedStrokeStyle style(*dc, kAnnoCapButt, kAnnoJoinMiter, solid);
  if (fill.Get() == nullptr || style.Get() == nullptr) {
    // The frame has been drawn by this point, so its result is kept and the failure ORed into it.
    return result | Refuse(kCaller, "no handle colour or stroke style");
  }
  // Handle outlines reuse the frame's colour and width but take the solid style made just above.
  const HandlePens pens{fill.Get(), color.Get(), style.Get(), width};
  const auto centres = HandleCentres(frame);
  for (uint32_t handle = 0; handle < kAnnoEditHandleCount; ++handle) {
    if (IsHidden(hidden_mask, handle)) continue;
    result |= DrawHandle(*dc, centres[handle], IsCorner(handle), pens);
  }
  return result;
}

// ---- Selection frame ------------------------------------------------------------------------

namespace {

// One layer of the selection frame (the blue outline or the white inner line), unscaled.
struct FrameLayerSizes {
  float corner_half;     // half the side of a corner handle's rounded square
  float corner_radius;   // its corner radius
  float capsule_long;    // half the length of a middle handle's capsule, along the edge
  float capsule_short;   // half its width, across the edge
  float capsule_radius;  // its corner radius
  float bar_half;        // half the thickness of the edge bars
};

// Each inner size is one less than its outline counterpart, so a rim one unit wide of the outline
// stays visible around the inner layer: corner squares are 10 and 8 across, bars 4 and 2 thick. In
// both layers the capsule radius equals its short half, which makes the ends full half circles.
// Keep these relations when changing a number.
constexpr FrameLayerSizes kOutlineSizes{5, 3, 5, 3, 3, 2};
constexpr FrameLayerSizes kInnerSizes{4, 2, 4, 2, 2, 1};
// Bars keep this far from the centre of a shown handle.
constexpr float kBarGap = 6;

// Scales every size by the display scale, the radii included, so the shapes keep their
// proportions.
FrameLayerSizes Scaled(const FrameLayerSizes& s) {
  return {DpiScaleFloat(s.corner_half),  DpiScaleFloat(s.corner_radius),
          DpiScaleFloat(s.capsule_long), DpiScaleFloat(s.capsule_short),
          DpiScaleFloat(s.capsule_radius), DpiScaleFloat(s.bar_half)};
}

// An edge of the frame from one corner handle through a middle handle to the next corner.
struct FrameEdge {
  uint32_t start;  // corner handle
  uint32_t middle;
  uint32_t end;  // corner handle
};

// Runs clockwise, each edge ending at the corner where the next one starts. The bottom and left
// edges therefore run towards smaller coordinates, which is why AddBar has to order its rectangle.
constexpr std::array<FrameEdge, 4> kFrameEdges{{
    {kAnnoHandleTopLeft, kAnnoHandleTopMiddle, kAnnoHandleTopRight},
    {kAnnoHandleTopRight, kAnnoHandleRightMiddle, kAnnoHandleBottomRight},
    {kAnnoHandleBottomRight, kAnnoHandleBottomMiddle, kAnnoHandleBottomLeft},
    {kAnnoHandleBottomLeft, kAnnoHandleLeftMiddle, kAnnoHandleTopLeft},
}};

tagAnnoRectF Ordered(const tagAnnoRectF& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

bool IsHorizontal(uint32_t middle_handle) {
  return middle_handle == kAnnoHandleTopMiddle || middle_handle == kAnnoHandleBottomMiddle;
}

// Records the same frame at different layer sizes. Centres, mask and gap are fixed at
// construction, so both layers agree on which handles show and where the bars end. Expects an
// ordered, upright frame; the rotation comes from the context's transform.
class FrameRecorder {
 public:
  FrameRecorder(const tagAnnoRectF& frame, uint32_t hidden_mask, float gap)
      : centres_(HandleCentres(frame)), mask_(hidden_mask), gap_(gap) {}

  uint32_t Record(CAnnoPathGeometrySink& sink, const FrameLayerSizes& sizes) const {
    uint32_t result = kOk;
    // Hidden handles add no figure here, and AddEdgeBars closes the gap they would have left.
    for (uint32_t handle = 0; handle < kAnnoEditHandleCount; ++handle) {
      if (!IsHidden(mask_, handle)) result |= AddHandle(sink, handle, sizes);
    }
    for (const FrameEdge& edge : kFrameEdges) result |= AddEdgeBars(sink, edge, sizes.bar_half);
    return result;
  }

 private:
  uint32_t AddHandle(CAnnoPathGeometrySink& sink, uint32_t handle,
                     const FrameLayerSizes& s) const {
    const tagAnnoPointF& centre = centres_[handle];
    if (IsCorner(handle)) {
      return AnnoPathAddRoundedRect(s.corner_radius, s.corner_radius, &sink,
                                    Around(centre, s.corner_half, s.corner_half));
    }
    const bool horizontal = IsHorizontal(handle);
    // The capsule's long side follows its edge: on the top edge the outline capsule reaches 5 to
    // each side and 3 up and down, on the left edge the other way round, before scaling.
    const float half_x = horizontal ? s.capsule_long : s.capsule_short;
    const float half_y = horizontal ? s.capsule_short : s.capsule_long;
    return AnnoPathAddRoundedRect(s.capsule_radius, s.capsule_radius, &sink,
                                  Around(centre, half_x, half_y));
  }

  // The bars of one edge, between the distances `from` and `to` along it from its start corner.
  uint32_t AddBar(CAnnoPathGeometrySink& sink, const FrameEdge& edge, float from, float to,
                  float half) const {
    if (!(to > from)) return kOk;  // a frame too small for its handles leaves no room for a bar
    const tagAnnoPointF& start = centres_[edge.start];
    const tagAnnoPointF& end = centres_[edge.end];
    const float dx = end.x - start.x, dy = end.y - start.y;
    const float length = std::hypot(dx, dy);
    // Keeps the division below away from a zero length.
    if (CountsAsZero(length)) return kOk;
    const float ux = dx / length, uy = dy / length;
    // Walks from the start corner along the edge's unit vector. On a bottom edge from (100, 50) to
    // (0, 50), the distances 6 and 44 give x = 94 and x = 56.
    const tagAnnoPointF p0{start.x + ux * from, start.y + uy * from};
    const tagAnnoPointF p1{start.x + ux * to, start.y + uy * to};
    const bool horizontal = IsHorizontal(edge.middle);
    // The two end points span a rectangle with no thickness, so it is widened across the edge
    // only. The example above with half = 2 becomes (56, 48, 94, 52); widening along the edge
    // would eat into the gap before the handle.
    const float half_x = horizontal ? 0 : half;
    const float half_y = horizontal ? half : 0;
    // Ordered, so that every figure winds the same way and the non-zero fill unites them.
    const tagAnnoRectF bar = Ordered({p0.x, p0.y, p1.x, p1.y});
    return AnnoPathAddRect(&sink, {bar.left - half_x, bar.top - half_y, bar.right + half_x,
                                   bar.bottom + half_y});
  }

  uint32_t AddEdgeBars(CAnnoPathGeometrySink& sink, const FrameEdge& edge, float half) const {
    const tagAnnoPointF& start = centres_[edge.start];
    const tagAnnoPointF& end = centres_[edge.end];
    const float length = std::hypot(end.x - start.x, end.y - start.y);
    // A hidden corner needs no gap, so the bar runs right up to the corner and meets the bar of
    // the neighbouring edge.
    const float first = IsHidden(mask_, edge.start) ? 0 : gap_;
    const float last = length - (IsHidden(mask_, edge.end) ? 0 : gap_);
    // Without a middle handle one bar spans the edge: length 100 and gap 6 give 6 to 94.
    if (IsHidden(mask_, edge.middle)) return AddBar(sink, edge, first, last, half);
    const float middle = length / 2;
    // Two bars around the middle handle: length 100 and gap 6 give 6 to 44 and 56 to 94. With all
    // three handles shown, an edge of 24 or less gets no bar, as both ranges are empty. The
    // operands of | may be evaluated in either order, which only changes the order of the figures.
    return AddBar(sink, edge, first, middle - gap_, half) |
           AddBar(sink, edge, middle + gap_, last, half);
  }

  std::array<tagAnnoPointF, kAnnoEditHandleCount> centres_;
  uint32_t mask_;
  float gap_;
};

// The rectangle spanned by the first corner, the second corner's x and the third corner's y,
// ordered and truncated toward zero; nothing when a bound does not fit an integer.
std::optional<tagAnnoRectF> FrameFromCorners(std::span<const tagAnnoPointF> corners) {
  const auto truncated = [](float v) { return FloatToInt32(v, FloatRounding::kTowardZero); };
  // min and max would pass over a NaN silently: check every value read first.
  for (size_t i = 0; i < kFrameCornerCount; ++i) {
    // Also covers the second corner's y and the third corner's x, which the frame does not use.
    // The caller must have made sure there are three corners.
    if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) return std::nullopt;
  }
  const float x0 = corners[0].x, x1 = corners[1].x, y0 = corners[0].y, y2 = corners[2].y;
  // Corners (110.6, 20.2), (10.4, 20.2) and (10.4, 70.9) give left 10, right 110, top 20, bottom
  // 70. Since the bounds are ordered, a shape dragged out backwards yields the same frame.
  const std::optional<int32_t> left = truncated(std::min(x0, x1));
  const std::optional<int32_t> right = truncated(std::max(x0, x1));
  const std::optional<int32_t> top = truncated(std::min(y0, y2));
  const std::optional<int32_t> bottom = truncated(std::max(y0, y2));
  if (!left || !right || !top || !bottom) return std::nullopt;
  return tagAnnoRectF{static_cast<float>(*left), static_cast<float>(*top),
                      static_cast<float>(*right), static_cast<float>(*bottom)};
}

// Checks shared by the two rotated routines; the frame when drawing can go ahead.
std::optional<tagAnnoRectF> CheckRotatedFrame(CAnnoDeviceContext* dc, const tagAnnoPointF& centre,
                                              float angle, std::span<const tagAnnoPointF> corners,
                                              const char* caller) {
  // Each refusal is logged here under the caller's name, so the callers return 1 without logging
  // again. The count is checked before FrameFromCorners, which indexes three corners
  // unconditionally.
  if (dc == nullptr) {
    Refuse(caller, "no device context");
    return std::nullopt;
  }
  if (corners.size() < kFrameCornerCount) {
    Refuse(caller, "fewer than three corners");
    return std::nullopt;
  }
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(angle)) {
    Refuse(caller, "a centre or angle that is not finite");
    return std::nullopt;
  }
  std::optional<tagAnnoRectF> frame = FrameFromCorners(corners);
  if (!frame) Refuse(caller, "corners that do not fit integers");
  return frame;
}

// Saves the transform and turns it to the display frame rotated about centre. False, with the
// transform as it was, when a step fails.
bool EnterRotatedFrame(CAnnoDeviceContext& dc, CAnnoSavedTransform& saved,
                       const tagAnnoPointF& centre, float angle) {
  // Without a saved transform there is nothing to go back to, so the current one is left alone.
  if (!saved.Saved()) return false;
  // The display transform has to be in place before the turn, and the rotation is skipped when
  // setting it failed.
  if (AnnoSetDisplayTransform(&dc) == kOk && AnnoRotateAboutPoint(&dc, centre, angle) == kOk) {
    return true;
  }
  // Undoes a half-finished change at once. On success the restore is left to the caller, whose
  // saved object has to live until the drawing is done.
  saved.Restore();
  return false;
}

uint32_t FillWithBrush(CAnnoDeviceContext& dc, const CAnnoPathGeometry& geometry,
                       const AnnoDCBrush* brush, const tagAnnoRectF& expected_bounds) {
  // A local copy, because its address goes to the fill call; whatever the call leaves in it is
  // marked dirty, and the expected bounds serve if it is left unchanged.
  tagAnnoRectF bounds = expected_bounds;
  const uint32_t result = dc.FillGeometryWithBrush(geometry, brush, &bounds);
  dc.InvalidateDrawnRect(bounds, kFillMargin);
  return result;
}

}  // namespace

uint32_t AnnoDrawSelectionFrame(CAnnoDeviceContext* dc, const tagAnnoPointF& centre, float angle,
                                std::span<const tagAnnoPointF> corners, uint32_t hidden_mask) {
  constexpr char kCaller[] = "AnnoDrawSelectionFrame";
  const std::optional<tagAnnoRectF> frame = CheckRotatedFrame(dc, centre, angle, corners, kCaller);
  if (!frame) return kFailed;
  CAnnoScopedBrush outline_brush(*dc, kAnnoSelectionOutlineArgb);
  CAnnoScopedBrush inner_brush(*dc, kAnnoSelectionInnerArgb);
  if (outline_brush.Get() == nullptr || inner_brush.Get() == nullptr) {
    return Refuse(kCaller, "no brushes");
  }

  const FrameLayerSizes outline_sizes = Scaled(kOutlineSizes);
  // Only handle sizes, bars and gap follow the display scale; the frame keeps the corners' own
  // coordinates. One gap serves both layers, so inner and outline bars end at the same place.
  const FrameRecorder recorder(*frame, hidden_mask, DpiScaleFloat(kBarGap));
  CAnnoPathGeometry outline;
  CAnnoPathGeometry inner;
  // Figures can overlap, for instance two bars meeting at a hidden corner or the handles of a very
  // small frame. The winding mode fills such overlaps, where an even-odd fill would leave holes.
  outline.SetFillMode(kAnnoFillModeWinding);
  inner.SetFillMode(kAnnoFillModeWinding);
  // Declared after the geometries they point to, so the sinks are destroyed first.
  CAnnoPathGeometrySink outline_sink(&outline);
  CAnnoPathGeometrySink inner_sink(&inner);
  // A plain | rather than ||, so both layers are recorded before the combined result is tested.
  // Nothing has been drawn and the transform is untouched if this fails.
  if ((recorder.Record(outline_sink, outline_sizes) |
       recorder.Record(inner_sink, Scaled(kInnerSizes))) != kOk) {
    return Refuse(kCaller, "the frame could not be recorded");
  }

  CAnnoSavedTransform saved(*dc);
  if (!EnterRotatedFrame(*dc, saved, centre, angle)) {
    return Refuse(kCaller, "the rotated frame could not be set up");
  }
  // The corner squares reach furthest out from the frame, 5 units before scaling against 3 for the
  // capsules and 2 for the bars. The outline's reach therefore bounds the inner layer as well.
  const float reach = outline_sizes.corner_half;
  const tagAnnoRectF drawn{frame->left - reach, frame->top - reach, frame->right + reach,
                           frame->bottom + reach};
  uint32_t result = FillWithBrush(*dc, outline, outline_brush.Get(), drawn);
  // Has to follow the outline: the inner layer lies wholly within it and would be covered if
  // filled first.
  result |= FillWithBrush(*dc, inner, inner_brush.Get(), drawn);
  // Restored explicitly rather than left to the destructor, so that a failed restore shows in the
  // answer.
  return result | saved.Restore();
}

uint32_t AnnoDrawRectOutline(CAnnoDeviceContext* dc, const tagAnnoPointF& centre, float angle,
                             std::span<const tagAnnoPointF> corners,
                             const tagAnnoLineFormat& format) {
  constexpr char kCaller[] = "AnnoDrawRectOutline";
  // A null context skips this test and falls through to the shared check, which logs it; an
  // invisible format answers 1 silently.
  if (dc != nullptr && AnnoLineFormatIsInvisible(format)) return kFailed;
  const std::optional<tagAnnoRectF> frame = CheckRotatedFrame(dc, centre, angle, corners, kCaller);
  if (!frame) return kFailed;
  const tagAnnoColorLine& line = format.color_line;
  const float width = static_cast<float>(line.width);
  CAnnoScopedColor color(*dc, line.color, line.alpha);
  // Unlike the edit frame, this outline follows the format's dash style, cap and join.
  const tagAnnoDashDesc dash{static_cast<uint32_t>(line.dash_style), nullptr, 0};
  CAnnoScopedStrokeStyle style(*dc, static_cast<uint32_t>(line.cap),
                               static_cast<uint32_t>(line.join), dash);
  if (color.Get() == nullptr || style.Get() == nullptr) {
    return Refuse(kCaller, "no colour or stroke style");
  }
  CAnnoSavedTransform saved(*dc);
  if (!EnterRotatedFrame(*dc, saved, centre, angle)) {
    return Refuse(kCaller, "the rotated frame could not be set up");
  }
  // The frame is drawn upright and the transform set up above turns it about the centre, so the
  // corners are expected in unrotated coordinates.
  uint32_t result = dc->DrawRectangle(*frame, color.Get(), style.Get(), width);
  dc->InvalidateDrawnRect(*frame, width);
  return result | saved.Restore();
}

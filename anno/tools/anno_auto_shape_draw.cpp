// Drawing auto shapes by shape code: the two dispatch tables, the rectangle, ellipse and outline
// routines, the line, the arrow polygons and the stamp glyphs.
#include "anno/tools/anno_auto_shape_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_float_convert.h"
#include "anno/doc/anno_line_format.h"
#include "anno/tools/anno_auto_shape_outline.h"
#include "anno/tools/anno_shape_type.h"
#include "engine/anno_log.h"
#include "render/anno_draw_routines.h"
#include "render/anno_rotate.h"

namespace {

// Draws shapes by looking up a shape code in one of two tables, whose entries pair the code with a
// fill routine, a stroke routine and a rule for which of them runs. DrawAutoShape uses the classic
// table as it is; BuildAutoShapeOutline first rotates the context, uses the whiteboard table and
// then puts the transform back. A figure either goes straight to the device context or is recorded
// into a path geometry that is then filled or stroked. Results are 0 or 1 and are combined with
// OR, so a later success cannot hide an earlier failure.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// Filled shapes are marked dirty with this margin, for their anti-aliased edge.
constexpr float kFillMargin = 2;

// Keeps the corners in their given order. Lines and arrows depend on that, since (left, top) is
// their start and (right, bottom) their end.
tagAnnoRectF ToFloat(const tagAnnoRect& rect) {
  return {static_cast<float>(rect.left), static_cast<float>(rect.top),
          static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
}

float Width(const tagAnnoLineFormat& line) { return static_cast<float>(line.color_line.width); }

// The codes of a format are signed on the wire; the context reads them unsigned and treats
// unknown values as its defaults.
uint32_t Code(int32_t value) { return static_cast<uint32_t>(value); }

// ---- Rectangles and ellipses -----------------------------------------------------------------

tagAnnoEllipse EllipseOf(const tagAnnoRect& rect) {
  const tagAnnoRectF r = ToFloat(rect);
  // Absolute extents and the smaller corner give the same ellipse whichever way the corners run:
  // left 10, top 0, right 4, bottom 8 gives radii 3 and 4 around (7, 4).
  const float rx = std::fabs(r.right - r.left) / 2;
  const float ry = std::fabs(r.bottom - r.top) / 2;
  return {std::min(r.left, r.right) + rx, std::min(r.top, r.bottom) + ry, rx, ry};
}

// The inverse of EllipseOf, with sorted corners: centre (7, 4) and radii 3 and 4 give (4, 0) to
// (10, 8). It supplies the box to mark dirty.
tagAnnoRectF BoxOf(const tagAnnoEllipse& e) {
  return {e.center_x - e.radius_x, e.center_y - e.radius_y, e.center_x + e.radius_x,
          e.center_y + e.radius_y};
}

// Strokes a rectangle or an ellipse with cap 0, join 0 and the dash style given.
template <typename Shape, typename Draw>
uint32_t StrokeFigure(const CAnnoLayerDrawSession& session, const Shape& shape,
                      const tagAnnoRectF& box, const tagAnnoLineFormat& line, uint32_t dash_style,
                      Draw draw) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  // An invisible format is answered with 1, not with a quiet 0. Run therefore leaves the stroke
  // out by line kind before calling a kFillAndStroke entry's routine.
  if (dc == nullptr || AnnoLineFormatIsInvisible(line)) return kFailed;
  CAnnoScopedColor color(*dc, line.color_line.color, line.color_line.alpha);
  // The format's own cap and join are not read here, unlike in DrawSegments; the caller decides
  // whether its dash style counts.
  CAnnoScopedStrokeStyle style(*dc, kAnnoCapButt, kAnnoJoinMiter, {dash_style, nullptr, 0});
  if (color.Get() == nullptr || style.Get() == nullptr) return kFailed;
  const float width = Width(line);
  const uint32_t result = draw(*dc, shape, color.Get(), style.Get(), width);
  // The margin is the line width because a stroke spreads beyond the figure's own edge. The box is
  // marked even after a failed draw, which may have left something on the layer.
  dc->InvalidateDrawnRect(box, width);
  return result;
}

uint32_t StrokeRect(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                    const tagAnnoLineFormat& line, uint32_t dash_style) {
  const tagAnnoRectF r = ToFloat(rect);
  // The rectangle serves as its own dirty box, where an ellipse has to derive one with BoxOf.
  return StrokeFigure(session, r, r, line, dash_style,
                      [](CAnnoDeviceContext& dc, const tagAnnoRectF& shape, const AnnoDCColor* c,
                         AnnoDCStrokeStyle* s, float w) {
                        return dc.DrawRectangle(shape, c, s, w);
                      });
}

uint32_t StrokeEllipse(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                       const tagAnnoLineFormat& line, uint32_t dash_style) {
  const tagAnnoEllipse ellipse = EllipseOf(rect);
  return StrokeFigure(session, ellipse, BoxOf(ellipse), line, dash_style,
                      [](CAnnoDeviceContext& dc, const tagAnnoEllipse& shape, const AnnoDCColor* c,
                         AnnoDCStrokeStyle* s, float w) {
                        return dc.DrawEllipse(shape, c, s, w);
                      });
}

// ---- Outlines --------------------------------------------------------------------------------

enum class OutlineStroke { kFormatDash, kSolid };

// Records the outline of a shape code; false when there is none or it could not be recorded.
bool RecordOutline(int32_t shape_code, const tagAnnoRect& rect, CAnnoPathGeometry& geometry) {
  const AnnoOutlineGenerator generator = FindOutlineGenerator(shape_code);
  if (generator == nullptr) return false;
  CAnnoPathGeometrySink sink(&geometry);
  return generator(ToFloat(rect), &sink) == kOk;
}

uint32_t StrokeOutline(const CAnnoLayerDrawSession& session, int32_t shape_code,
                       const tagAnnoRect& rect, const tagAnnoLineFormat& line,
                       OutlineStroke stroke) {
  // Tested before anything is recorded, so an invisible line costs no geometry work.
  if (session.DeviceContext() == nullptr || AnnoLineFormatIsInvisible(line)) return kFailed;
  CAnnoPathGeometry geometry;
  if (!RecordOutline(shape_code, rect, geometry)) return kFailed;
  // The diamond is solid on either side.
  if (stroke == OutlineStroke::kSolid || shape_code == kAnnoShapeDiamond) {
    return AnnoDrawStrokeGeometry(session.DeviceContext(), geometry, line);
  }
  // Only kFormatDash with a code other than the diamond gets this far. The classic table's outline
  // entries pass kSolid and have already returned.
  return AnnoDrawStrokeGeometryDashed(session.DeviceContext(), geometry, line);
}

// ---- Paths of the arrows and glyphs ----------------------------------------------------------

struct Vec {
  // A displacement, kept as a type of its own so that the operators below read as moving a point
  // along a scaled direction.
  float x;
  float y;
};
tagAnnoPointF operator+(const tagAnnoPointF& p, const Vec& v) { return {p.x + v.x, p.y + v.y}; }
tagAnnoPointF operator-(const tagAnnoPointF& p, const Vec& v) { return {p.x - v.x, p.y - v.y}; }
Vec operator*(float s, const Vec& v) { return {s * v.x, s * v.y}; }

// Records a closed polygon.
uint32_t AddPolygon(CAnnoPathGeometrySink& sink, std::initializer_list<tagAnnoPointF> points) {
  // The list must hold at least one point, because the first is read without a check; the callers
  // here pass seven or ten.
  uint32_t result = sink.BeginFigure(*points.begin());
  // Errors are collected instead of ending the loop, so the figure is still closed after a line
  // that failed.
  for (auto it = points.begin() + 1; it != points.end(); ++it) result |= sink.AddLine(*it);
  result |= sink.Close();
  return result;
}

bool IsZeroLength(const tagAnnoRect& rect) {
  const tagAnnoRectF r = ToFloat(rect);
  // Both differences have to count as zero: a purely horizontal or vertical line has one zero
  // difference and is still drawn.
  return CountsAsZero(r.left - r.right) && CountsAsZero(r.top - r.bottom);
}

// The arrow's axis after the tip is moved out to the minimum length.
struct ArrowAxis {
  tagAnnoPointF tail;
  tagAnnoPointF tip;
  Vec u;  // unit vector from the tail to the tip
  Vec n;  // unit normal (−u.y, u.x)
  // Distance from tail to tip after any lengthening, so not below the minimum that was passed to
  // AxisOf.
  float length;

  // Distances are measured from the point back towards the tail, hence the subtraction; FromTail
  // measures the other way.
  tagAnnoPointF FromTip(float s) const { return tip - s * u; }
  tagAnnoPointF FromTail(float s) const { return tail + s * u; }
};

// Makes a directed axis from the two corners. They must differ, because the length is used as a
// divisor without a check; RecordAutoShapeArrow turns equal corners away before any arrow is
// built.
ArrowAxis AxisOf(const tagAnnoRect& rect, float minimum_length) {
  const tagAnnoRectF r = ToFloat(rect);
  const tagAnnoPointF tail{r.left, r.top};
  tagAnnoPointF tip{r.right, r.bottom};
  // In double: the coordinates' differences can pass a float's exact range, never its range.
  const double dx = double{tip.x} - tail.x;
  const double dy = double{tip.y} - tail.y;
  double length = std::hypot(dx, dy);
  const Vec u{static_cast<float>(dx / length), static_cast<float>(dy / length)};
  // Only the tip moves; tail and direction stay. From (0, 0) to (3, 4) the length is 5 and u is
  // (0.6, 0.8), so a minimum of 10 puts the tip at (6, 8).
  if (length < minimum_length) {
    tip = {static_cast<float>(tail.x + u.x * double{minimum_length}),
           static_cast<float>(tail.y + u.y * double{minimum_length})};
    length = minimum_length;
  }
  // The normal has unit length because u has, so half widths can be multiplied onto it directly.
  return {tail, tip, u, {-u.y, u.x}, static_cast<float>(length)};
}

// The arrow's and double arrow's sizes, in multiples of the width with floors for thin lines.
struct HeadSizes {
  float shaft_half;  // a
  float junction;    // s: where the shaft meets the head, from the point
  float barb;        // b: where the barbs end, from the point
  float barb_half;   // h
};
// At width 1 the floors hold: junction 10.5, barbs 14, half barb width 5.75. At width 4 the
// multiples win with 24, 36 and 12.6. For a positive width the barbs lie further from the point
// than the junction, which sweeps them back; a changed factor or floor has to keep that order.
HeadSizes PlainHead(float w) {
  return {0.5f * w, std::max(6 * w, 10.5f), std::max(9 * w, 14.0f),
          0.5f * std::max(6.3f * w, 11.5f)};
}

// Records the single-headed arrow as one polygon of seven points: two at the tail, then junction,
// barb, point, barb and junction.
uint32_t AddArrow(const tagAnnoRect& rect, float w, CAnnoPathGeometrySink& sink) {
  const HeadSizes head = PlainHead(w);
  // The axis is at least six widths long. At width 2 an arrow from (0, 0) to (5, 0) gets its tip
  // at (12, 0).
  const ArrowAxis axis = AxisOf(rect, 6 * w);
  const tagAnnoPointF s = axis.FromTip(head.junction);
  const tagAnnoPointF h = axis.FromTip(head.barb);
  const Vec n = axis.n;
  // Goes out on the +n side and comes back on the -n side, an order that keeps the outline from
  // crossing itself. With width 2 from (0, 0) to (100, 0), n is (0, 1) and the points are (0, -1),
  // (0, 1), (88, 1), (82, 6.3), (100, 0), (82, -6.3) and (88, -1).
  return AddPolygon(sink, {axis.tail - head.shaft_half * n, axis.tail + head.shaft_half * n,
                           s + head.shaft_half * n, h + head.barb_half * n, axis.tip,
                           h - head.barb_half * n, s - head.shaft_half * n});
}

// Records an arrow whose shaft widens from the tail to the head. Unlike the plain head, this one
// has no fixed floors; it shrinks with a short axis instead.
uint32_t AddTaperedArrow(const tagAnnoRect& rect, float w, CAnnoPathGeometrySink& sink) {
  const ArrowAxis axis = AxisOf(rect, 10 * w);
  const float full_head_length = 40 * w;
  // Below 40 widths the head is scaled down linearly, meeting 1 exactly at that length so that the
  // size does not jump. At width 2 and length 40 the factor is 0.3 + 0.7 * 40 / 80 = 0.65. The
  // minimum axis of 10 widths gives the smallest factor, 0.475, which leaves a head of about 5.1
  // widths, well inside the axis.
  const float f = full_head_length > axis.length ? 0.3f + 0.7f * axis.length / full_head_length
                                                 : 1.0f;
  // The tail's half width is not scaled by f. The shaft grows from one width here to 4.67 widths
  // at the junction with a full head, and still to about 2.2 widths with the smallest.
  const float a = 0.5f * w;
  const float j = 0.5f * 4.66667f * w * f;
  const float h = 0.5f * 10.66667f * w * f;
  // The junction lies nearer the point than the barbs, 9.33 against 10.67 widths before scaling.
  // Both use the same factor, so the head keeps its proportions as it shrinks.
  const tagAnnoPointF s = axis.FromTip(9.33333f * w * f);
  const tagAnnoPointF barb = axis.FromTip(10.66667f * w * f);
  const Vec n = axis.n;
  constexpr uint8_t kSmallArc = 0;
  constexpr uint8_t kSweep = 0;
  constexpr float kHalfTurn = 180;
  // The figure starts on the -n side of the tail and the arc ends on the +n side. These points are
  // 2a apart, so a radius of a makes exactly a half circle.
  uint32_t result = sink.BeginFigure(axis.tail - a * n);
  // The round tail: a half circle behind the tail.
  result |= sink.AddArc(axis.tail + a * n, kSmallArc, kSweep, a, a, kHalfTurn);
  for (const tagAnnoPointF& point :
       {s + j * n, barb + h * n, axis.tip, barb - h * n, s - j * n}) {
    result |= sink.AddLine(point);
  }
  // Closes along the -n side, from the last junction point back to the start of the tail's arc.
  result |= sink.Close();
  return result;
}

// Its two heads need the barbs of one to lie before those of the other: the arrow is at least
// twice the barb distance long, plus one width of shaft between them, or its outline would cross
// itself.
uint32_t AddDoubleArrow(const tagAnnoRect& rect, float w, CAnnoPathGeometrySink& sink) {
  const HeadSizes head = PlainHead(w);
  // At width 1 the barbs end 14 from either point, so the axis is at least 29 long. At a length of
  // 20, h0 would lie 14 from the tail and h1 only 6, already past each other.
  const ArrowAxis axis = AxisOf(rect, std::max(8 * w, 2 * head.barb + w));
  const float a = head.shaft_half;
  const float hh = head.barb_half;
  // The tail is a point as well, so the second head uses the same distances measured from that
  // end.
  const tagAnnoPointF s0 = axis.FromTail(head.junction), h0 = axis.FromTail(head.barb);
  const tagAnnoPointF s1 = axis.FromTip(head.junction), h1 = axis.FromTip(head.barb);
  const Vec n = axis.n;
  // Ten points, from the tail's point along the +n side to the tip and back along the -n side.
  return AddPolygon(sink, {axis.tail, h0 + hh * n, s0 + a * n, s1 + a * n, h1 + hh * n, axis.tip,
                           h1 - hh * n, s1 - a * n, s0 - a * n, h0 - hh * n});
}

// Fills an arrow polygon in the line colour.
uint32_t DrawArrowPolygon(const CAnnoLayerDrawSession& session, int32_t shape_code,
                          const tagAnnoRect& rect, const tagAnnoLineFormat& line) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr || AnnoLineFormatIsInvisible(line)) return kFailed;
  // Equal corners are a success that draws nothing. This has to come before the recording, which
  // answers 1 for them.
  if (IsZeroLength(rect)) return kOk;
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  // A width that is not finite or counts as zero also ends here, before a colour is made.
  if (RecordAutoShapeArrow(shape_code, rect, Width(line), &sink) != kOk) return kFailed;
  CAnnoScopedColor color(*dc, line.color_line.color, line.color_line.alpha);
  if (color.Get() == nullptr) return kFailed;
  // The fill reports the area it covered, since barbs and a lengthened tip can reach outside rect.
  // It starts zeroed so that the invalidation does not read an unset box if the fill fails early.
  tagAnnoRectF bounds{};
  const uint32_t result = dc->FillGeometry(geometry, color.Get(), &bounds);
  dc->InvalidateDrawnRect(bounds, kFillMargin);
  return result;
}

// A stamp glyph's frame: its first corner and signed extents.
struct GlyphFrame {
  // w and h keep their sign, and the recorders place points relative to x0 and y0, so corners
  // given in reverse mirror the glyph instead of breaking it.
  float x0, y0, x1, y1, w, h;
};
GlyphFrame FrameOf(const tagAnnoRect& rect) {
  const tagAnnoRectF r = ToFloat(rect);
  // Corners (100, 50) and (40, 80) give w = -60 and h = 30; a point a third of the way across then
  // lies at x = 80, left of the first corner.
  return {r.left, r.top, r.right, r.bottom, r.right - r.left, r.bottom - r.top};
}

using GlyphRecorder = uint32_t (*)(const GlyphFrame& f, CAnnoPathGeometrySink& sink);

// A horizontal arrow stretched over the frame, with its point at x1 halfway down. In a frame of 90
// by 30 at the origin q is 10.5 and xr is 60: the shaft runs from y 10.5 to 19.5, and the head
// takes the last third at full height.
uint32_t AddBlockArrow(const GlyphFrame& f, CAnnoPathGeometrySink& sink) {
  const float q = f.h / 3 + 0.5f;
  const float xr = f.x0 + 2 * f.w / 3;
  return AddPolygon(sink, {{f.x0, f.y0 + q}, {xr, f.y0 + q}, {xr, f.y0}, {f.x1, f.y0 + f.h / 2},
                           {xr, f.y1}, {xr, f.y1 - q}, {f.x0, f.y1 - q}});
}

// Left open on purpose of the stroke: closing it would add a third side. In a frame of 30 by 40 at
// the origin the points are (0, 20), (10, 30) and (30, 0).
uint32_t AddCheck(const GlyphFrame& f, CAnnoPathGeometrySink& sink) {
  uint32_t result = sink.BeginFigure({f.x0, f.y0 + f.h / 2});
  result |= sink.AddLine({f.x0 + f.w / 3, f.y1 - f.h / 4});
  result |= sink.AddLine({f.x1, f.y0});
  return result;
}

uint32_t AddStar(const GlyphFrame& f, CAnnoPathGeometrySink& sink) {
  // Maps fractions of the frame to points, so the star stretches with a frame that is not square.
  // The list alternates outer tips and inner corners, starting at the left tip, and mirrors about
  // x = 0.5; an edit on one half needs its partner, as 0.34 has 0.66.
  const auto at = [&f](float x, float y) { return tagAnnoPointF{f.x0 + x * f.w, f.y0 + y * f.h}; };
  return AddPolygon(sink, {at(0, 0.382f), at(0.34f, 0.323f), at(0.5f, 0), at(0.66f, 0.323f),
                           at(1, 0.382f), at(0.758f, 0.642f), at(0.81f, 1), at(0.5f, 0.84f),
                           at(0.19f, 1), at(0.242f, 0.642f)});
}

// Four curves starting at the notch: left lobe, left side down to the point, right side up, right
// lobe. In a frame of 28 by 30 at the origin they join at (14, 6), (1, 12), (14, 30) and (27, 12).
uint32_t AddHeart(const GlyphFrame& f, CAnnoPathGeometrySink& sink) {
  const float x0 = f.x0, y0 = f.y0, w = f.w, h = f.h;
  uint32_t result = sink.BeginFigure({x0 + w / 2, y0 + h / 5});
  result |= sink.AddBezier({x0 + 5 * w / 14, y0}, {x0, y0 + h / 15}, {x0 + w / 28, y0 + 2 * h / 5});
  result |= sink.AddBezier({x0 + w / 14, y0 + 2 * h / 3}, {x0 + 3 * w / 7, y0 + 5 * h / 6},
                           {x0 + w / 2, y0 + h});
  // The right half repeats the left with x mirrored and the control points in reverse order, 3w/7
  // becoming 4w/7 and w/14 becoming 13w/14. Changing one half alone makes the heart lopsided.
  result |= sink.AddBezier({x0 + 4 * w / 7, y0 + 5 * h / 6}, {x0 + 13 * w / 14, y0 + 2 * h / 3},
                           {x0 + 27 * w / 28, y0 + 2 * h / 5});
  result |= sink.AddBezier({x0 + w, y0 + h / 15}, {x0 + 9 * w / 14, y0}, {x0 + w / 2, y0 + h / 5});
  // The last curve already ends at the notch, so closing marks the figure as closed without adding
  // a visible edge.
  result |= sink.Close();
  return result;
}

// An open curve that stops at three quarters of the height, leaving room for the dot that
// DrawStampQuestion adds. In a frame of 40 by 80 at the origin it runs from (0, 20) over the top
// to (40, 20), then down to (20, 60). The first curve's control points lie on the top edge, but
// the curve itself rises only to y = 5.
uint32_t AddQuestionHook(const GlyphFrame& f, CAnnoPathGeometrySink& sink) {
  uint32_t result = sink.BeginFigure({f.x0, f.y0 + f.h / 4});
  result |= sink.AddBezier({f.x0, f.y0}, {f.x1, f.y0}, {f.x1, f.y0 + f.h / 4});
  result |= sink.AddBezier({f.x1, f.y0 + f.h / 2}, {f.x0 + f.w / 2, f.y0 + f.h / 2},
                           {f.x0 + f.w / 2, f.y0 + 3 * f.h / 4});
  return result;
}

bool RecordGlyph(GlyphRecorder recorder, const tagAnnoRect& rect, CAnnoPathGeometry& geometry) {
  CAnnoPathGeometrySink sink(&geometry);
  return recorder(FrameOf(rect), sink) == kOk;
}

// Used for the glyphs recorded as closed figures; the open ones, the check and the question hook,
// go through StrokeGlyph.
uint32_t FillGlyph(const CAnnoLayerDrawSession& session, GlyphRecorder recorder,
                   const tagAnnoRect& rect, const tagAnnoFillFormat& fill) {
  if (session.DeviceContext() == nullptr || AnnoFillFormatIsInvisible(fill)) return kFailed;
  CAnnoPathGeometry geometry;
  if (!RecordGlyph(recorder, rect, geometry)) return kFailed;
  return AnnoDrawFillGeometry(session.DeviceContext(), geometry, fill);
}

uint32_t StrokeGlyph(const CAnnoLayerDrawSession& session, GlyphRecorder recorder,
                     const tagAnnoRect& rect, const tagAnnoLineFormat& line) {
  if (session.DeviceContext() == nullptr || AnnoLineFormatIsInvisible(line)) return kFailed;
  CAnnoPathGeometry geometry;
  if (!RecordGlyph(recorder, rect, geometry)) return kFailed;
  return AnnoDrawStrokeGeometry(session.DeviceContext(), geometry, line);
}

// Solid segments with the format's cap and join.
uint32_t DrawSegments(const CAnnoLayerDrawSession& session, const tagAnnoLineFormat& line,
                      std::initializer_list<std::array<tagAnnoPointF, 2>> segments) {
  // The context is used without a null check, so callers test it first, as StrokeAutoShapeLine and
  // DrawStampCross do.
  CAnnoDeviceContext* dc = session.DeviceContext();
  CAnnoScopedColor color(*dc, line.color_line.color, line.color_line.alpha);
  CAnnoScopedStrokeStyle style(*dc, Code(line.color_line.cap), Code(line.color_line.join),
                               {kAnnoDashSolid, nullptr, 0});
  if (color.Get() == nullptr || style.Get() == nullptr) return kFailed;
  // Later segments are still drawn after one fails, and the combined result reports the failure.
  uint32_t result = kOk;
  for (const auto& [start, end] : segments) {
    result |= AnnoDrawLineAndInvalidate(dc, start, end, color.Get(), style.Get(), Width(line));
  }
  return result;
}

// ---- Dispatch tables -------------------------------------------------------------------------

using FillRoutine = uint32_t (*)(const CAnnoLayerDrawSession&, const tagAnnoRect&,
                                 const tagAnnoFillFormat&);
using StrokeRoutine = uint32_t (*)(const CAnnoLayerDrawSession&, const tagAnnoRect&,
                                   const tagAnnoLineFormat&);

// Also settles which routine pointers an entry must set, because Run calls them without a null
// check.
enum class Use {
  kFillAndStroke,  // the fill when the fill kind is not 0, the stroke when the line kind is not 0
  kLineOnly,       // the stroke when the line kind is not 0
  kAlwaysFill,     // the fill routine with the fill format, whatever the kinds
  kAlwaysLine,     // the stroke routine with the line format, whatever the kinds
};

struct ShapeRoutines {
  // Meant to occur once per table: Find stops at the first match, so a second entry with the same
  // code would not be reached.
  int32_t code;
  Use use;
  // May be null only with kLineOnly or kAlwaysLine.
  FillRoutine fill;
  // May be null only with kAlwaysFill.
  StrokeRoutine stroke;
};

// Routines of the outline shapes by code, on each side.
template <int32_t kCode>
uint32_t FillCode(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                  const tagAnnoFillFormat& fill) {
  // With the code as a template argument, each shape gets a plain function of the FillRoutine
  // signature that a constexpr table can point to.
  return FillAutoShapeOutline(session, kCode, rect, fill);
}
template <int32_t kCode>
uint32_t StrokeCodeDashed(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                          const tagAnnoLineFormat& line) {
  return StrokeAutoShapeOutline(session, kCode, rect, line);
}
template <int32_t kCode>
uint32_t StrokeCodeSolid(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                         const tagAnnoLineFormat& line) {
  return StrokeAutoShapeOutlineSolid(session, kCode, rect, line);
}

// Derives the whole entry from one code, so the code that is looked up and the outline that is
// drawn cannot differ.
template <int32_t kCode>
constexpr ShapeRoutines WhiteboardOutline() {
  return {kCode, Use::kFillAndStroke, FillCode<kCode>, StrokeCodeDashed<kCode>};
}

// What both sides draw alike: lines, arrows, stamps.
constexpr ShapeRoutines kLine{kAnnoShapeLine, Use::kLineOnly, nullptr, StrokeAutoShapeLine};
// Sits in the stroke slot although a polygon is filled: colour, width and visibility come from the
// line format, so the line kind decides whether it is drawn.
constexpr ShapeRoutines kArrow{kAnnoShapeArrow, Use::kLineOnly, nullptr, DrawAutoShapeArrow};
constexpr ShapeRoutines kTaperedArrow{kAnnoShapeTaperedArrow, Use::kLineOnly, nullptr,
                                      DrawAutoShapeTaperedArrow};
constexpr ShapeRoutines kDoubleArrow{kAnnoShapeDoubleArrow, Use::kLineOnly, nullptr,
                                     DrawAutoShapeDoubleArrow};
// Runs even when the fill kind is none, but the routine's own test still answers 1 for a fill that
// counts as invisible.
constexpr ShapeRoutines kStampArrow{kAnnoShapeStampArrow, Use::kAlwaysFill, DrawStampArrow,
                                    nullptr};
constexpr ShapeRoutines kStampCheck{kAnnoShapeStampCheck, Use::kAlwaysLine, nullptr,
                                    DrawStampCheck};
constexpr ShapeRoutines kStampCross{kAnnoShapeStampCross, Use::kAlwaysLine, nullptr,
                                    DrawStampCross};
constexpr ShapeRoutines kStampStar{kAnnoShapeStampStar, Use::kAlwaysFill, DrawStampStar, nullptr};
constexpr ShapeRoutines kStampHeart{kAnnoShapeStampHeart, Use::kAlwaysFill, DrawStampHeart,
                                    nullptr};
constexpr ShapeRoutines kStampQuestion{kAnnoShapeStampQuestion, Use::kAlwaysLine, nullptr,
                                       DrawStampQuestion};

// The classic side strokes every shape solid, and reads 38 as an ellipse and 39 as a rectangle.
constexpr auto kClassicRoutines = std::to_array<ShapeRoutines>({
    {kAnnoShapeTextFrame, Use::kFillAndStroke, FillAutoShapeRect, StrokeAutoShapeRectSolid},
    kLine,
    kArrow,
    kTaperedArrow,
    {kAnnoShapeRect, Use::kFillAndStroke, FillAutoShapeRect, StrokeAutoShapeRectSolid},
    {kAnnoShapeRoundedRect, Use::kFillAndStroke, FillCode<kAnnoShapeRoundedRect>,
     StrokeCodeSolid<kAnnoShapeRoundedRect>},
    {kAnnoShapeEllipse, Use::kFillAndStroke, FillAutoShapeEllipse, StrokeAutoShapeEllipseSolid},
    kDoubleArrow,
    {kAnnoShapeDiamond, Use::kFillAndStroke, FillCode<kAnnoShapeDiamond>,
     StrokeCodeSolid<kAnnoShapeDiamond>},
    kStampArrow,
    kStampCheck,
    kStampCross,
    kStampStar,
    kStampHeart,
    kStampQuestion,
    {kAnnoShapeStickyNote, Use::kFillAndStroke, FillAutoShapeRect, StrokeAutoShapeRectSolid},
    {kAnnoShapeTriangle, Use::kFillAndStroke, FillCode<kAnnoShapeTriangle>,
     StrokeCodeSolid<kAnnoShapeTriangle>},
    {kAnnoShapeMultiDoc, Use::kFillAndStroke, FillAutoShapeEllipse, StrokeAutoShapeEllipseSolid},
    {kAnnoShapeTerminator, Use::kFillAndStroke, FillAutoShapeRect, StrokeAutoShapeRectSolid},
});

// Rectangles and ellipses follow the format's dash style here, and the multi-document and
// terminator codes get outlines of their own. The diamond's entry asks for dashes too, but
// StrokeOutline makes it solid.
constexpr auto kWhiteboardRoutines = std::to_array<ShapeRoutines>({
    {kAnnoShapeTextFrame, Use::kFillAndStroke, FillAutoShapeRect, StrokeAutoShapeRect},
    kLine,
    kArrow,
    kTaperedArrow,
    {kAnnoShapeRect, Use::kFillAndStroke, FillAutoShapeRect, StrokeAutoShapeRect},
    WhiteboardOutline<kAnnoShapeRoundedRect>(),
    {kAnnoShapeEllipse, Use::kFillAndStroke, FillAutoShapeEllipse, StrokeAutoShapeEllipse},
    kDoubleArrow,
    WhiteboardOutline<kAnnoShapeDiamond>(),
    kStampArrow,
    kStampCheck,
    kStampCross,
    kStampStar,
    kStampHeart,
    kStampQuestion,
    {kAnnoShapeStickyNote, Use::kFillAndStroke, FillAutoShapeRect, StrokeAutoShapeRect},
    WhiteboardOutline<kAnnoShapeTriangle>(),
    WhiteboardOutline<kAnnoShapeStar>(),
    WhiteboardOutline<kAnnoShapeOffPage>(),
    WhiteboardOutline<kAnnoShapeData>(),
    WhiteboardOutline<kAnnoShapeBarrel>(),
    WhiteboardOutline<kAnnoShapeDelay>(),
    WhiteboardOutline<kAnnoShapeDisplay>(),
    WhiteboardOutline<kAnnoShapeDocument>(),
    WhiteboardOutline<kAnnoShapeManualInput>(),
    WhiteboardOutline<kAnnoShapeMerge>(),
    WhiteboardOutline<kAnnoShapeMultiDoc>(),
    WhiteboardOutline<kAnnoShapeTerminator>(),
    WhiteboardOutline<kAnnoShapePredefProcess>(),
    WhiteboardOutline<kAnnoShapePreparation>(),
    WhiteboardOutline<kAnnoShapeCloud>(),
    WhiteboardOutline<kAnnoShapeArrowLeft>(),
    WhiteboardOutline<kAnnoShapeArrowRight>(),
    WhiteboardOutline<kAnnoShapeArrowLeftRight>(),
    WhiteboardOutline<kAnnoShapeOctagon>(),
    WhiteboardOutline<kAnnoShapeHexagon>(),
    WhiteboardOutline<kAnnoShapePentagon>(),
    WhiteboardOutline<kAnnoShapeHeart>(),
});

// A template because the two tables differ in length. The pointer leads into a constant table and
// stays valid; null means the code is not in that table.
template <size_t N>
const ShapeRoutines* Find(const std::array<ShapeRoutines, N>& table, int32_t shape_code) {
  for (const ShapeRoutines& routines : table) {
    if (routines.code == shape_code) return &routines;
  }
  return nullptr;
}

uint32_t Run(const ShapeRoutines& routines, const CAnnoLayerDrawSession& session,
             const tagAnnoRect& rect, const tagAnnoLineFormat& line,
             const tagAnnoFillFormat& fill) {
  const bool has_fill = fill.kind != kAnnoFillKindNone;
  const bool has_line = line.kind != kAnnoLineKindNone;
  switch (routines.use) {
    case Use::kFillAndStroke: {
      // The fill goes first so that the stroke lies on top of it. A failed fill does not hold the
      // stroke back, and with both kinds none the result is 0 with nothing drawn.
      uint32_t result = has_fill ? routines.fill(session, rect, fill) : kOk;
      if (has_line) result |= routines.stroke(session, rect, line);
      return result;
    }
    case Use::kLineOnly:
      // A line kind of none counts as success here, whereas the stroke routine itself would have
      // to judge the format.
      return has_line ? routines.stroke(session, rect, line) : kOk;
    case Use::kAlwaysFill:
      return routines.fill(session, rect, fill);
    case Use::kAlwaysLine:
      return routines.stroke(session, rect, line);
  }
  // None of the enumerators gets here; this answers for a value outside the enum.
  return kFailed;
}

bool IsFinite(const tagAnnoPointF& point) {
  return std::isfinite(point.x) && std::isfinite(point.y);
}

}  // namespace

// ---- Dispatchers -----------------------------------------------------------------------------

uint32_t DrawAutoShape(const CAnnoLayerDrawSession& session, int32_t shape_code,
                       const tagAnnoRect& rect, const tagAnnoLineFormat& line,
                       const tagAnnoFillFormat& fill) {
  if (session.DeviceContext() == nullptr) return kFailed;
  const ShapeRoutines* routines = Find(kClassicRoutines, shape_code);
  // Codes found only in the whiteboard table, such as kAnnoShapeCloud, fail here.
  if (routines == nullptr) return kFailed;
  return Run(*routines, session, rect, line, fill);
}

uint32_t BuildAutoShapeOutline(const CAnnoLayerDrawSession& session, int32_t shape_code,
                               const tagAnnoRect& rect, const tagAnnoLineFormat& line,
                               const tagAnnoFillFormat& fill, const tagAnnoPointF& centre,
                               float angle) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return kFailed;
  // Checked before the transform is touched, since a NaN or infinity in the rotation would spoil
  // the coordinates of whatever is drawn through it.
  if (!IsFinite(centre) || !std::isfinite(angle)) {
    ANNO_LOG_WARNING("[BuildAutoShapeOutline] a centre or angle that is not finite; nothing drawn");
    return kFailed;
  }
  CAnnoSavedTransform saved(*dc);
  if (!saved.Saved()) return kFailed;  // a transform that cannot be put back is never changed
  // The rotation lives entirely in the context's transform, so the routines below keep working
  // with the unrotated rect.
  uint32_t result = AnnoRotateAboutPoint(dc, centre, angle);
  if (result == kOk) {
    const ShapeRoutines* routines = Find(kWhiteboardRoutines, shape_code);
    // An unknown code is recorded as a failure rather than returned at once, so that control still
    // reaches the restore.
    result |= routines != nullptr ? Run(*routines, session, rect, line, fill) : kFailed;
  }
  // Runs after a failed rotation or drawing as well. A restore that fails turns an otherwise good
  // result into 1, telling the caller that the context did not get its transform back.
  result |= saved.Restore();
  return result;
}

// ---- Rectangles and ellipses -----------------------------------------------------------------

uint32_t FillAutoShapeRect(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                           const tagAnnoFillFormat& fill) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr || AnnoFillFormatIsInvisible(fill)) return kFailed;
  CAnnoScopedColor color(*dc, fill.color_fill.color, fill.color_fill.alpha);
  // Returns before anything is drawn, so there is no area to mark dirty either.
  if (color.Get() == nullptr) return kFailed;
  const tagAnnoRectF r = ToFloat(rect);
  const uint32_t result = dc->FillRectangle(r, color.Get());
  dc->InvalidateDrawnRect(r, kFillMargin);
  return result;
}

uint32_t StrokeAutoShapeRect(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                             const tagAnnoLineFormat& line) {
  return StrokeRect(session, rect, line, Code(line.color_line.dash_style));
}

uint32_t StrokeAutoShapeRectSolid(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                                  const tagAnnoLineFormat& line) {
  return StrokeRect(session, rect, line, kAnnoDashSolid);
}

uint32_t FillAutoShapeEllipse(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                              const tagAnnoFillFormat& fill) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr || AnnoFillFormatIsInvisible(fill)) return kFailed;
  CAnnoScopedColor color(*dc, fill.color_fill.color, fill.color_fill.alpha);
  if (color.Get() == nullptr) return kFailed;
  // One ellipse feeds both the fill and the dirty box, so the two agree when the corners come in
  // reverse order.
  const tagAnnoEllipse ellipse = EllipseOf(rect);
  const uint32_t result = dc->FillEllipse(ellipse, color.Get());
  dc->InvalidateDrawnRect(BoxOf(ellipse), kFillMargin);
  return result;
}

uint32_t StrokeAutoShapeEllipse(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                                const tagAnnoLineFormat& line) {
  return StrokeEllipse(session, rect, line, Code(line.color_line.dash_style));
}

uint32_t StrokeAutoShapeEllipseSolid(const CAnnoLayerDrawSession& session,
                                     const tagAnnoRect& rect, const tagAnnoLineFormat& line) {
  return StrokeEllipse(session, rect, line, kAnnoDashSolid);
}

// ---- Outlines --------------------------------------------------------------------------------

uint32_t FillAutoShapeOutline(const CAnnoLayerDrawSession& session, int32_t shape_code,
                              const tagAnnoRect& rect, const tagAnnoFillFormat& fill) {
  if (session.DeviceContext() == nullptr || AnnoFillFormatIsInvisible(fill)) return kFailed;
  CAnnoPathGeometry geometry;
  // Also the exit for a code that has no outline generator.
  if (!RecordOutline(shape_code, rect, geometry)) return kFailed;
  return AnnoDrawFillGeometry(session.DeviceContext(), geometry, fill);
}

uint32_t StrokeAutoShapeOutline(const CAnnoLayerDrawSession& session, int32_t shape_code,
                                const tagAnnoRect& rect, const tagAnnoLineFormat& line) {
  return StrokeOutline(session, shape_code, rect, line, OutlineStroke::kFormatDash);
}

uint32_t StrokeAutoShapeOutlineSolid(const CAnnoLayerDrawSession& session, int32_t shape_code,
                                     const tagAnnoRect& rect, const tagAnnoLineFormat& line) {
  return StrokeOutline(session, shape_code, rect, line, OutlineStroke::kSolid);
}

// Defines a fill and stroke pair for one shape: Cloud gives FillAutoShapeCloud and
// StrokeAutoShapeCloud, both passing kAnnoShapeCloud, so a name used below needs a matching
// constant. The tables do not go through these functions; they use the templates above.
#define ANNO_DEFINE_OUTLINE_ROUTINES(Shape)                                                     \
  uint32_t FillAutoShape##Shape(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,  \
                                const tagAnnoFillFormat& fill) {                                \
    return FillAutoShapeOutline(session, kAnnoShape##Shape, rect, fill);                        \
  }                                                                                             \
  uint32_t StrokeAutoShape##Shape(const CAnnoLayerDrawSession& session,                         \
                                  const tagAnnoRect& rect, const tagAnnoLineFormat& line) {     \
    return StrokeAutoShapeOutline(session, kAnnoShape##Shape, rect, line);                      \
  }
ANNO_DEFINE_OUTLINE_ROUTINES(RoundedRect)
ANNO_DEFINE_OUTLINE_ROUTINES(Diamond)
ANNO_DEFINE_OUTLINE_ROUTINES(Triangle)
ANNO_DEFINE_OUTLINE_ROUTINES(Star)
ANNO_DEFINE_OUTLINE_ROUTINES(OffPage)
ANNO_DEFINE_OUTLINE_ROUTINES(Data)
ANNO_DEFINE_OUTLINE_ROUTINES(Barrel)
ANNO_DEFINE_OUTLINE_ROUTINES(Delay)
ANNO_DEFINE_OUTLINE_ROUTINES(Display)
ANNO_DEFINE_OUTLINE_ROUTINES(Document)
ANNO_DEFINE_OUTLINE_ROUTINES(ManualInput)
ANNO_DEFINE_OUTLINE_ROUTINES(Merge)
ANNO_DEFINE_OUTLINE_ROUTINES(MultiDoc)
ANNO_DEFINE_OUTLINE_ROUTINES(Terminator)
ANNO_DEFINE_OUTLINE_ROUTINES(PredefProcess)
ANNO_DEFINE_OUTLINE_ROUTINES(Preparation)
ANNO_DEFINE_OUTLINE_ROUTINES(Cloud)
ANNO_DEFINE_OUTLINE_ROUTINES(ArrowLeft)
ANNO_DEFINE_OUTLINE_ROUTINES(ArrowRight)
ANNO_DEFINE_OUTLINE_ROUTINES(ArrowLeftRight)
ANNO_DEFINE_OUTLINE_ROUTINES(Octagon)
ANNO_DEFINE_OUTLINE_ROUTINES(Hexagon)
ANNO_DEFINE_OUTLINE_ROUTINES(Pentagon)
ANNO_DEFINE_OUTLINE_ROUTINES(Heart)
#undef ANNO_DEFINE_OUTLINE_ROUTINES

// ---- The line and the arrows -----------------------------------------------------------------

uint32_t StrokeAutoShapeLine(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                             const tagAnnoLineFormat& line) {
  if (session.DeviceContext() == nullptr || AnnoLineFormatIsInvisible(line)) return kFailed;
  // Equal corners give 0 with nothing drawn, as for the arrows, while an invisible line has
  // already given 1.
  if (IsZeroLength(rect)) return kOk;
  const tagAnnoRectF r = ToFloat(rect);
  // The braces are, from the outside in, the segment list, the std::array, the array inside it and
  // the first point.
  return DrawSegments(session, line, {{{{r.left, r.top}, {r.right, r.bottom}}}});
}

uint32_t RecordAutoShapeArrow(int32_t shape_code, const tagAnnoRect& rect, float width,
                              CAnnoPathGeometrySink* sink) {
  // Equal corners are an error at this level, because AxisOf would divide by a zero length.
  // DrawArrowPolygon answers them with success before calling.
  if (sink == nullptr || !std::isfinite(width) || CountsAsZero(width) || IsZeroLength(rect)) {
    return kFailed;
  }
  switch (shape_code) {
    case kAnnoShapeArrow:
      return AddArrow(rect, width, *sink);
    case kAnnoShapeTaperedArrow:
      return AddTaperedArrow(rect, width, *sink);
    case kAnnoShapeDoubleArrow:
      return AddDoubleArrow(rect, width, *sink);
    default:
      return kFailed;
  }
}

uint32_t DrawAutoShapeArrow(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                            const tagAnnoLineFormat& line) {
  return DrawArrowPolygon(session, kAnnoShapeArrow, rect, line);
}

uint32_t DrawAutoShapeTaperedArrow(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                                   const tagAnnoLineFormat& line) {
  return DrawArrowPolygon(session, kAnnoShapeTaperedArrow, rect, line);
}

uint32_t DrawAutoShapeDoubleArrow(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                                  const tagAnnoLineFormat& line) {
  return DrawArrowPolygon(session, kAnnoShapeDoubleArrow, rect, line);
}

// ---- Stamp glyphs ----------------------------------------------------------------------------

uint32_t DrawStampArrow(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                        const tagAnnoFillFormat& fill) {
  // This arrow stays horizontal and the corners only stretch or mirror it, where
  // DrawAutoShapeArrow turns to follow its corners.
  return FillGlyph(session, AddBlockArrow, rect, fill);
}

uint32_t DrawStampCheck(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                        const tagAnnoLineFormat& line) {
  return StrokeGlyph(session, AddCheck, rect, line);
}

uint32_t DrawStampCross(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                        const tagAnnoLineFormat& line) {
  // Needed before DrawSegments, which uses the context unchecked and does not test the format's
  // visibility.
  if (session.DeviceContext() == nullptr || AnnoLineFormatIsInvisible(line)) return kFailed;
  const GlyphFrame f = FrameOf(rect);
  // The two diagonals are separate segments, so no join is formed where they cross. Reversed
  // corners give the same cross.
  return DrawSegments(session, line,
                      {{{{f.x0, f.y0}, {f.x1, f.y1}}}, {{{f.x0, f.y1}, {f.x1, f.y0}}}});
}

uint32_t DrawStampStar(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                       const tagAnnoFillFormat& fill) {
  return FillGlyph(session, AddStar, rect, fill);
}

uint32_t DrawStampHeart(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                        const tagAnnoFillFormat& fill) {
  return FillGlyph(session, AddHeart, rect, fill);
}

uint32_t DrawStampQuestion(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                           const tagAnnoLineFormat& line) {
  uint32_t result = StrokeGlyph(session, AddQuestionHook, rect, line);
  if (result != kOk) return result;  // invisible, or no context: no dot either
  // Not null here, because StrokeGlyph answers 1 without a context and that has already returned.
  CAnnoDeviceContext* dc = session.DeviceContext();
  CAnnoScopedColor color(*dc, line.color_line.color, line.color_line.alpha);
  if (color.Get() == nullptr) return kFailed;
  const GlyphFrame f = FrameOf(rect);
  // Half the line width, so the dot is as wide as the hook's stroke: a width of 6 gives a radius
  // of 3.
  const float radius = Width(line) / 2;
  // Centred on the frame's y1 edge, in line with the end of the hook at x0 + w / 2. Half of the
  // dot therefore lies outside rect, which is why its own box is marked dirty.
  const tagAnnoEllipse dot{f.x0 + f.w / 2, f.y1, radius, radius};
  result |= dc->FillEllipse(dot, color.Get());
  dc->InvalidateDrawnRect(BoxOf(dot), kFillMargin);
  return result;
}

// The shared stroke, fill, polyline and figure routines and the scoped handles they release.
#include "render/anno_draw_routines.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "anno/text/anno_text_box.h"
#include "render/anno_rotate.h"

namespace {

// Routines join step results with |, so success has to stay zero: one failing step is enough to
// leave the combined result nonzero.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// Filled shapes are marked dirty with this margin, for their anti-aliased edge.
constexpr float kFillMargin = 2;
// Distance of a cubic's control points from the tangent points of a quarter circle of radius 1.
constexpr float kQuarterCircleControl = 0.5522848f;
constexpr uint32_t kTransparentRgb = 0;

// Logs under the caller's name and yields kFailed, so a check fits in one return statement.
// Invisible formats, an empty polyline and an empty image path return kFailed without coming
// through here, which keeps them out of the log.
uint32_t Refuse(const char* caller, const char* reason) {
  ANNO_LOG_WARNING("[%s] %s; nothing drawn", caller, reason);
  return kFailed;
}

bool IsFinite(const tagAnnoPointF& point) {
  return std::isfinite(point.x) && std::isfinite(point.y);
}

bool IsFinite(const tagAnnoRectF& rect) {
  return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
         std::isfinite(rect.bottom);
}

// The codes of a format are signed on the wire; the context reads them unsigned and treats
// unknown values as its defaults.
uint32_t Code(int32_t value) { return static_cast<uint32_t>(value); }

// Shared body of the solid and the dashed stroke, which differ only in dash_style and in the name
// used for logging. The invisibility test comes before the broken-path test, so a broken path with
// an invisible line is not logged.
uint32_t StrokeGeometry(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                        const tagAnnoLineFormat& format, uint32_t dash_style, const char* caller) {
  if (dc == nullptr) return Refuse(caller, "no device context");
  if (AnnoLineFormatIsInvisible(format)) return kFailed;
  if (geometry.IsBroken()) return Refuse(caller, "a path that could not be recorded whole");
  const tagAnnoColorLine& line = format.color_line;
  const float width = static_cast<float>(line.width);
  // Both handles live to the end of the function, so they outlast DrawGeometry and are released on
  // every return, also when only one of the two could be created.
  CAnnoScopedColor color(*dc, line.color, line.alpha);
  const tagAnnoDashDesc dash{dash_style, nullptr, 0};
  CAnnoScopedStrokeStyle style(*dc, Code(line.cap), Code(line.join), dash);
  if (color.Get() == nullptr || style.Get() == nullptr) {
    return Refuse(caller, "no colour or stroke style");
  }
  // Starts as zeros, so InvalidateDrawnRect reads defined values whatever the draw does with it.
  // The mark is made whether or not the draw succeeded; only the draw's result goes back to the
  // caller.
  tagAnnoRectF bounds{};
  const uint32_t result = dc->DrawGeometry(geometry, color.Get(), style.Get(), &bounds, width);
  dc->InvalidateDrawnRect(bounds, width);
  return result;
}

}  // namespace

// ---- Scoped handles -----------------------------------------------------------------------

CAnnoScopedColor::CAnnoScopedColor(CAnnoDeviceContext& dc, uint32_t rgb, float alpha)
    : dc_(dc), color_(dc.CreateColor(&rgb, alpha)) {}

// The handle goes back to the context that created it, so that context has to outlive this object.
// The same holds for the stroke style and the brush.
CAnnoScopedColor::~CAnnoScopedColor() { dc_.ReleaseColor(&color_); }

CAnnoScopedStrokeStyle::CAnnoScopedStrokeStyle(CAnnoDeviceContext& dc, uint32_t cap,
                                               uint32_t join, const tagAnnoDashDesc& dash)
    : dc_(dc), style_(dc.CreateStrokeStyle(&cap, &join, &dash)) {}

CAnnoScopedStrokeStyle::~CAnnoScopedStrokeStyle() { dc_.ReleaseStrokeStyle(&style_); }

CAnnoScopedBrush::CAnnoScopedBrush(CAnnoDeviceContext& dc, uint32_t argb)
    : dc_(dc), brush_(dc.CreateSolidBrush(argb)) {}

CAnnoScopedBrush::~CAnnoScopedBrush() { dc_.ReleaseBrush(&brush_); }

// transform_ is filled while saved_ is being initialised, so the class has to declare transform_
// before saved_; in the other order its own construction would run afterwards and overwrite the
// stored matrix.
CAnnoSavedTransform::CAnnoSavedTransform(CAnnoDeviceContext& dc)
    : dc_(dc), saved_(dc.GetTransform(transform_) == kOk) {}

CAnnoSavedTransform::~CAnnoSavedTransform() { Restore(); }

// Sets the transform at most once. The first call returns the result of SetTransform; later ones,
// including the destructor's, change nothing and return kOk. If the transform could not be read at
// construction there is nothing to put back, and each call returns kFailed.
uint32_t CAnnoSavedTransform::Restore() {
  if (!saved_ || restored_) return saved_ ? kOk : kFailed;
  // Set before the attempt, so a SetTransform that fails is not tried again by the destructor.
  restored_ = true;
  return dc_.SetTransform(transform_);
}

// ---- Format checks ------------------------------------------------------------------------

bool AnnoLineFormatIsInvisible(const tagAnnoLineFormat& format) {
  // A NaN or infinite alpha makes the line invisible too, and it is tested first, so CountsAsZero
  // only sees a finite alpha. A width that counts as zero hides the line whatever its alpha.
  const tagAnnoColorLine& line = format.color_line;
  return !std::isfinite(line.alpha) || CountsAsZero(line.alpha) ||
         CountsAsZero(static_cast<float>(line.width));
}

// A fill has no width, so its alpha alone decides.
bool AnnoFillFormatIsInvisible(const tagAnnoFillFormat& format) {
  const float alpha = format.color_fill.alpha;
  return !std::isfinite(alpha) || CountsAsZero(alpha);
}

// ---- Routines -----------------------------------------------------------------------------

uint32_t UnionDirtyRect(CAnnoDeviceContext* dc, const tagAnnoRectF& rect) {
  constexpr char kCaller[] = "UnionDirtyRect";
  if (dc == nullptr) return Refuse(kCaller, "no device context");
  const uint32_t rgb = kTransparentRgb;
  uint32_t result = dc->ClearRect(rect, &rgb, 0);
  const auto truncated = [](float v) { return FloatToInt32(v, FloatRounding::kTowardZero); };
  // Here a coordinate without an i32 value ends the routine, while CAnnoDirtyRect::UniteDrawn
  // holds such coordinates to the nearest i32 and goes on.
  const std::optional<int32_t> left = truncated(rect.left);
  const std::optional<int32_t> top = truncated(rect.top);
  const std::optional<int32_t> right = truncated(rect.right);
  const std::optional<int32_t> bottom = truncated(rect.bottom);
  if (!left || !top || !right || !bottom) {
    ANNO_LOG_WARNING("[%s] a rectangle that does not fit integers is not united", kCaller);
    return kFailed;
  }
  // Truncates first, then orders, so a rectangle given with swapped sides still arrives as one:
  // left 10.9, top 20.2, right 4.5, bottom 30.7 becomes (4, 20) to (10, 30).
  dc->UniteDirtyRect({std::min(*left, *right), std::min(*top, *bottom), std::max(*left, *right),
                      std::max(*top, *bottom)});
  return result;
}

// color and style are passed on unchecked and are not released here; they remain the caller's to
// release. The points and the width are tested before anything reaches the context.
uint32_t AnnoDrawLineAndInvalidate(CAnnoDeviceContext* dc, const tagAnnoPointF& start,
                                   const tagAnnoPointF& end, const AnnoDCColor* color,
                                   AnnoDCStrokeStyle* style, float width) {
  constexpr char kCaller[] = "AnnoDrawLineAndInvalidate";
  if (dc == nullptr) return Refuse(kCaller, "no device context");
  if (!IsFinite(start) || !IsFinite(end) || !std::isfinite(width)) {
    return Refuse(kCaller, "a point or width that is not finite");
  }
  const uint32_t result = dc->DrawLine(start, end, color, style, width);
  // The end points go in unordered: a line from (50, 10) to (20, 40) gives left 50 and right 20.
  // InvalidateDrawnRect therefore has to accept corners in either order.
  dc->InvalidateDrawnRect({start.x, start.y, end.x, end.y}, width);
  return result;
}

uint32_t AnnoDrawStrokeGeometryDashed(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                                      const tagAnnoLineFormat& format) {
  return StrokeGeometry(dc, geometry, format, Code(format.color_line.dash_style),
                        "AnnoDrawStrokeGeometryDashed");
}

// Ignores the dash style held in the format and strokes solid. AnnoDrawPolyline comes through
// here, while AnnoDrawStrokeShapePath uses the dashed routine.
uint32_t AnnoDrawStrokeGeometry(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                                const tagAnnoLineFormat& format) {
  return StrokeGeometry(dc, geometry, format, kAnnoDashSolid, "AnnoDrawStrokeGeometry");
}

uint32_t AnnoDrawFillGeometry(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                              const tagAnnoFillFormat& format) {
  constexpr char kCaller[] = "AnnoDrawFillGeometry";
  if (dc == nullptr) return Refuse(kCaller, "no device context");
  if (AnnoFillFormatIsInvisible(format)) return kFailed;
  if (geometry.IsBroken()) return Refuse(kCaller, "a path that could not be recorded whole");
  CAnnoScopedColor color(*dc, format.color_fill.color, format.color_fill.alpha);
  if (color.Get() == nullptr) return Refuse(kCaller, "no colour");
  tagAnnoRectF bounds{};
  const uint32_t result = dc->FillGeometry(geometry, color.Get(), &bounds);
  // With no line width to widen the bounds by, the fixed fill margin takes its place.
  dc->InvalidateDrawnRect(bounds, kFillMargin);
  return result;
}

namespace {

// A polyline of one point has no segment to stroke, so it becomes a filled circle in the line's
// colour, with the line width as its diameter. Width 6 at (100, 40) gives radius 3 and marks (97,
// 37) to (103, 43) before the margin. The caller has already checked the context and the format.
uint32_t DrawDot(CAnnoDeviceContext& dc, const tagAnnoPoint& point,
                 const tagAnnoLineFormat& format) {
  const tagAnnoColorLine& line = format.color_line;
  CAnnoScopedColor color(dc, line.color, line.alpha);
  if (color.Get() == nullptr) return Refuse("AnnoDrawPolyline", "no colour");
  const float x = static_cast<float>(point.x);
  const float y = static_cast<float>(point.y);
  const float radius = static_cast<float>(line.width) / 2;
  const uint32_t result = dc.FillEllipse({x, y, radius, radius}, color.Get());
  dc.InvalidateDrawnRect({x - radius, y - radius, x + radius, y + radius}, kFillMargin);
  return result;
}

tagAnnoPointF ToFloat(const tagAnnoPoint& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

}  // namespace

uint32_t AnnoDrawPolyline(CAnnoDeviceContext* dc, std::span<const tagAnnoPoint> points,
                          const tagAnnoLineFormat& format) {
  constexpr char kCaller[] = "AnnoDrawPolyline";
  if (dc == nullptr) return Refuse(kCaller, "no device context");
  if (points.empty() || AnnoLineFormatIsInvisible(format)) return kFailed;
  if (points.size() == 1) return DrawDot(*dc, points.front(), format);
  // Each point costs one sink call, BeginFigure for the first and AddLine for the others, so the
  // point count can be held against the record limit before anything is built.
  if (points.size() > CAnnoPathGeometry::kMaxRecordCount) {
    return Refuse(kCaller, "more points than one path can hold");
  }
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  uint32_t recorded = sink.BeginFigure(ToFloat(points.front()));
  // Failures are gathered and tested once after the loop, so a polyline recorded only in part is
  // never stroked. Close is not called: no edge from the last point back to the first is recorded.
  for (const tagAnnoPoint& point : points.subspan(1)) recorded |= sink.AddLine(ToFloat(point));
  if (recorded != kOk) return Refuse(kCaller, "the polyline could not be recorded");
  return AnnoDrawStrokeGeometry(dc, geometry, format);
}

// Corners are taken as given, without ordering, and a null sink fails without a log. A failing
// step does not stop the later ones, so after a nonzero result the path may hold only part of the
// rectangle.
uint32_t AnnoPathAddRect(CAnnoPathGeometrySink* sink, const tagAnnoRectF& rect) {
  if (sink == nullptr) return kFailed;
  uint32_t result = sink->BeginFigure({rect.left, rect.top});
  result |= sink->AddLine({rect.right, rect.top});
  result |= sink->AddLine({rect.right, rect.bottom});
  result |= sink->AddLine({rect.left, rect.bottom});
  result |= sink->AddLine({rect.left, rect.top});
  result |= sink->Close();
  return result;
}

namespace {

// A straight edge as a cubic: control points at a third and two thirds of the way.
uint32_t AddStraightCubic(CAnnoPathGeometrySink& sink, const tagAnnoPointF& from,
                          const tagAnnoPointF& to) {
  // From (0, 0) to (30, 60) the control points are (10, 20) and (20, 40). All four points lie on
  // one line, so the curve stays straight.
  const tagAnnoPointF first{from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3};
  const tagAnnoPointF second{from.x + 2 * (to.x - from.x) / 3, from.y + 2 * (to.y - from.y) / 3};
  return sink.AddBezier(first, second, to);
}

// A quarter-ellipse corner from `from` to `to` around the corner point: each control point lies on
// the tangent at its end point, pulled from it toward the corner.
uint32_t AddCorner(CAnnoPathGeometrySink& sink, const tagAnnoPointF& from,
                   const tagAnnoPointF& corner, const tagAnnoPointF& to) {
  // For from (90, 0), corner (100, 0) and to (100, 10), the control points come out near (95.52,
  // 0) and (100, 4.48). The corner point itself is only a direction; the curve does not pass
  // through it.
  const tagAnnoPointF first{from.x + (corner.x - from.x) * kQuarterCircleControl,
                            from.y + (corner.y - from.y) * kQuarterCircleControl};
  const tagAnnoPointF second{to.x + (corner.x - to.x) * kQuarterCircleControl,
                             to.y + (corner.y - to.y) * kQuarterCircleControl};
  return sink.AddBezier(first, second, to);
}

}  // namespace

// Records eight cubics, a straight edge and a corner in turn, from the left end of the top edge
// over right, bottom and left. The radii are used as given, so edges keep their direction only
// while rx is at most half the width and ry at most half the height. With width 100 and rx 50,
// top_start and top_end coincide and the top edge has no length.
uint32_t AnnoPathAddRoundedRect(float radius_x, float radius_y, CAnnoPathGeometrySink* sink,
                                const tagAnnoRectF& rect) {
  if (sink == nullptr) return kFailed;
  if (!std::isfinite(radius_x) || !std::isfinite(radius_y) || !IsFinite(rect)) return kFailed;
  const float l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  const float rx = radius_x, ry = radius_y;
  const tagAnnoPointF top_start{l + rx, t}, top_end{r - rx, t};
  const tagAnnoPointF right_start{r, t + ry}, right_end{r, b - ry};
  const tagAnnoPointF bottom_start{r - rx, b}, bottom_end{l + rx, b};
  const tagAnnoPointF left_start{l, b - ry}, left_end{l, t + ry};
  // The sink is given only control and end points, so each segment starts where the one before it
  // ended. The calls have to keep this order, and the last corner returns to top_start before
  // Close.
  uint32_t result = sink->BeginFigure(top_start);
  result |= AddStraightCubic(*sink, top_start, top_end);
  result |= AddCorner(*sink, top_end, {r, t}, right_start);
  result |= AddStraightCubic(*sink, right_start, right_end);
  result |= AddCorner(*sink, right_end, {r, b}, bottom_start);
  result |= AddStraightCubic(*sink, bottom_start, bottom_end);
  result |= AddCorner(*sink, bottom_end, {l, b}, left_start);
  result |= AddStraightCubic(*sink, left_start, left_end);
  result |= AddCorner(*sink, left_end, {l, t}, top_start);
  result |= sink->Close();
  return result;
}

// ---- Shape templates ------------------------------------------------------------------------

namespace {

// How many points each template command takes.
uint64_t PointsOf(char command) {
  // Must agree with how far AnnoBuildTemplatePath advances for each command, since the check in
  // MappedPoints rests on these counts. 'A' takes its radii as one point and its end as another.
  // 'H' and 'V' take a full point, not a single coordinate. 'Z' and unknown commands take none.
  switch (command) {
    case 'A':
      return 2;
    case 'C':
      return 3;
    case 'H':
    case 'L':
    case 'M':
    case 'V':
      return 1;
    default:
      return 0;
  }
}

// Beyond 2^24 a float cannot hold every integer: 16777217 becomes 16777216.
tagAnnoRectF ToFloat(const tagAnnoRect& rect) {
  return {static_cast<float>(rect.left), static_cast<float>(rect.top),
          static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
}

// The template's points mapped into rect; empty (logged) when the template does not hold what
// its commands consume, or a point does not come out finite.
std::optional<std::vector<tagAnnoPointF>> MappedPoints(const tagAnnoOutlineTemplate& shape,
                                                       const tagAnnoRectF& rect) {
  constexpr char kCaller[] = "AnnoBuildTemplatePath";
  uint64_t needed = 0;
  uint64_t arcs = 0;
  for (const char command : shape.commands) {
    needed += PointsOf(command);
    if (command == 'A') ++arcs;
  }
  // The match has to be exact, with surplus points refused as well as missing ones. The commands
  // "MLLZ" need 1 + 1 + 1 + 0 = 3 values in both xs and ys; "MAZ" also needs 3, plus one arc
  // record.
  if (needed != shape.xs.size() || needed != shape.ys.size()) {
    ANNO_LOG_WARNING("[%s] the commands take %llu points, the template holds %zu x and %zu y",
                     kCaller, static_cast<unsigned long long>(needed), shape.xs.size(),
                     shape.ys.size());
    return std::nullopt;
  }
  // Arc records may outnumber the arcs; the extra ones are simply not read.
  if (arcs > shape.arcs.size()) {
    ANNO_LOG_WARNING("[%s] %llu arcs and %zu arc records", kCaller,
                     static_cast<unsigned long long>(arcs), shape.arcs.size());
    return std::nullopt;
  }
  if (!IsFinite(rect)) {
    ANNO_LOG_WARNING("[%s] a rectangle that is not finite", kCaller);
    return std::nullopt;
  }
  std::vector<tagAnnoPointF> points;
  points.reserve(shape.xs.size());
  for (size_t i = 0; i < shape.xs.size(); ++i) {
    // Template coordinates are fractions of the rectangle, 0 at left or top and 1 at right or
    // bottom: x 0.25 between 100 and 300 gives 150. Values outside 0 to 1 land outside the
    // rectangle.
    const tagAnnoPointF point{rect.left + shape.xs[i] * (rect.right - rect.left),
                              rect.top + shape.ys[i] * (rect.bottom - rect.top)};
    // Still needed with a finite rectangle: right - left can overflow a float, and the template's
    // own values have not been tested before.
    if (!IsFinite(point)) {
      ANNO_LOG_WARNING("[%s] point %zu is not finite", kCaller, i);
      return std::nullopt;
    }
    points.push_back(point);
  }
  return points;
}

}  // namespace

uint32_t AnnoBuildTemplatePath(const tagAnnoOutlineTemplate& shape, const tagAnnoRectF& rect,
                               CAnnoPathGeometrySink* sink) {
  if (sink == nullptr) return Refuse("AnnoBuildTemplatePath", "no sink");
  // All points are mapped and checked before the first sink call, so a refused template leaves the
  // sink untouched. The reason has been logged by then, hence the plain kFailed.
  const std::optional<std::vector<tagAnnoPointF>> points = MappedPoints(shape, rect);
  if (!points.has_value()) return kFailed;
  // The counts were checked: every command below finds its points and arc records.
  size_t next = 0;
  // Counted apart from next, because an arc record is used up only by 'A' while points are used by
  // several commands.
  size_t next_arc = 0;
  uint32_t result = kOk;
  for (const char command : shape.commands) {
    switch (command) {
      case 'M':
        result |= sink->BeginFigure((*points)[next++]);
        break;
      case 'H':
      case 'L':
      case 'V':
        result |= sink->AddLine((*points)[next++]);
        break;
      case 'C':
        result |= sink->AddBezier((*points)[next], (*points)[next + 1], (*points)[next + 2]);
        next += 3;
        break;
      case 'A': {
        const tagAnnoPointF& radii = (*points)[next];
        const tagAnnoPointF& end = (*points)[next + 1];
        const tagAnnoTemplateArc& arc = shape.arcs[next_arc++];
        next += 2;
        // The radii went through the same mapping as positions, so the rectangle's origin is taken
        // off again to leave lengths: 0.5 between 100 and 300 maps to 200, and 200 - 100 gives a
        // radius of 100, half the width.
        result |= sink->AddArc(end, arc.large_arc, arc.sweep, radii.x - rect.left,
                               radii.y - rect.top, arc.angle_degrees);
        break;
      }
      case 'Z':
        result |= sink->Close();
        break;
      // An unknown command is skipped. PointsOf counts no points for it either, so next stays in
      // step with the commands that follow.
      default:
        break;
    }
  }
  return result;
}

namespace {

// The template built into geometry (which reserves its 128 bytes up front); false when it could
// not be built whole.
bool BuildTemplateGeometry(const tagAnnoOutlineTemplate& shape, const tagAnnoRect& rect,
                           CAnnoPathGeometry& geometry) {
  // The sink lives only for the build; the caller goes on to draw from geometry, which it owns.
  CAnnoPathGeometrySink sink(&geometry);
  return AnnoBuildTemplatePath(shape, ToFloat(rect), &sink) == kOk;
}

}  // namespace

uint32_t AnnoDrawFillShapePath(CAnnoDeviceContext* dc, const tagAnnoOutlineTemplate& shape,
                               const tagAnnoRect* rect, const tagAnnoFillFormat& format) {
  constexpr char kCaller[] = "AnnoDrawFillShapePath";
  if (dc == nullptr || rect == nullptr) return Refuse(kCaller, "no device context or rectangle");
  // AnnoDrawFillGeometry tests this again, but testing here first spares building a path that
  // would not be drawn.
  if (AnnoFillFormatIsInvisible(format)) return kFailed;
  CAnnoPathGeometry geometry;
  if (!BuildTemplateGeometry(shape, *rect, geometry)) return kFailed;
  return AnnoDrawFillGeometry(dc, geometry, format);
}

uint32_t AnnoDrawStrokeShapePath(CAnnoDeviceContext* dc, const tagAnnoOutlineTemplate& shape,
                                 const tagAnnoRect* rect, const tagAnnoLineFormat& format) {
  constexpr char kCaller[] = "AnnoDrawStrokeShapePath";
  if (dc == nullptr || rect == nullptr) return Refuse(kCaller, "no device context or rectangle");
  if (AnnoLineFormatIsInvisible(format)) return kFailed;
  CAnnoPathGeometry geometry;
  if (!BuildTemplateGeometry(shape, *rect, geometry)) return kFailed;
  return AnnoDrawStrokeGeometryDashed(dc, geometry, format);
}

// ---- Images -----------------------------------------------------------------------------------

uint32_t AnnoDrawCachedImage(CAnnoDeviceContext* dc, const tagAnnoRect* rect,
                             const std::wstring& path, uint64_t owner, const tagAnnoPointF& centre,
                             float angle) {
  constexpr char kCaller[] = "AnnoDrawCachedImage";
  constexpr float kAngleEpsilon = 1e-6f;
  if (dc == nullptr || rect == nullptr) return Refuse(kCaller, "no device context or rectangle");
  if (path.empty()) return kFailed;
  CAnnoSavedTransform saved(*dc);
  // Written as a negated less-than so that a NaN angle counts as rotated and goes to
  // AnnoRotateAboutPoint, instead of passing for no turn. An angle of 0.0000005 is below the
  // epsilon and skips the rotation.
  const bool rotated = !(std::fabs(angle) < kAngleEpsilon);
  // A transform that could not be saved matters only when it is about to be changed; an unrotated
  // image is drawn regardless.
  if (rotated && (!saved.Saved() || AnnoRotateAboutPoint(dc, centre, angle) != kOk)) {
    return Refuse(kCaller, "the rotation could not be applied");
  }
  // If no image comes back, the early return still undoes the turn, through the destructor of
  // saved.
  AnnoDCImage* image = dc->FindOrAddCachedImage(path, owner);
  if (image == nullptr) return kFailed;  // the cache logged the load that failed
  const tagAnnoRectF dest = ToFloat(*rect);
  uint32_t result = dc->DrawImage(dest, image);
  // dest is in the same coordinates that DrawImage was given, so the mark is made before Restore,
  // while the transform used for the drawing is still set.
  dc->InvalidateDrawnRect(dest, kFillMargin);
  // Called by hand so that a failed restore shows in the result; the destructor has no way to
  // report it.
  if (rotated) result |= saved.Restore();
  return result;
}

// ---- Text ---------------------------------------------------------------------------------------

void AnnoReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search string is found at every position, so the loop below would never end.
  if (from.empty()) return;
  size_t at = text.find(from);
  while (at != std::string::npos) {
    text.replace(at, from.size(), to);
    // Continues behind the inserted text, so a replacement that contains the search string is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa" and stops.
    at = text.find(from, at + to.size());
  }
}

std::string AnnoDecodeTextEntities(const std::string& text) {
  struct Entity {
    const char* name;
    char character;
  };
  static constexpr Entity kEntities[] = {{"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'},
                                         {"&gt;", '>'},   {"&nbsp;", ' '}, {"&apos;", '\''}};
  // One pass: what an entity decodes to is never read again, so "&amp;lt;" stays "&lt;".
  std::string decoded;
  // Enough for the whole result, since every entity shrinks to one character and nothing else
  // grows.
  decoded.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // A line break written as "\r\n" is dropped, not turned into a space: "a\r\nb" becomes "ab". A
    // '\r' or '\n' standing alone is kept.
    if (text.compare(i, 2, "\r\n") == 0) {
      i += 2;
      continue;
    }
    bool replaced = false;
    if (text[i] == '&') {
      // Every name ends in ';', so none is the start of another and the order of the table does
      // not matter. An '&' that begins no listed name, or one cut off by the end of the text, is
      // copied as it is.
      for (const Entity& entity : kEntities) {
        const size_t length = std::char_traits<char>::length(entity.name);
        if (text.compare(i, length, entity.name) == 0) {
          decoded.push_back(entity.character);
          i += length;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) decoded.push_back(text[i++]);
  }
  return decoded;
}

uint32_t AnnoDrawTextObject(CAnnoDeviceContext* dc, CAnnoTextObjectSource* source) {
  constexpr char kCaller[] = "AnnoDrawTextObject";
  if (dc == nullptr || source == nullptr) return Refuse(kCaller, "no device context or source");
  CAnnoTextBox* box = source->GetTextBox();
  tagAnnoPointF centre{};
  float angle = 0;
  if (box == nullptr || !source->GetRotation(centre, angle)) {
    return Refuse(kCaller, "a text object without box or transform");
  }
  CAnnoSavedTransform saved(*dc);
  // The turn is applied for any angle, zero included, so unlike an image, text is never drawn
  // without a saved transform.
  if (!saved.Saved() || AnnoRotateAboutPoint(dc, centre, angle) != kOk) {
    return Refuse(kCaller, "the turn could not be applied");
  }
  // Has to come before the GetTextLayout calls below, which fetch the layout that is drawn.
  dc->UpdateTextLayout(box);
  uint32_t result = kOk;
  {
    // The inner scope releases the colour before the caret is drawn and the transform restored. A
    // missing colour does not end the routine: the caret is still drawn if shown, and the result
    // stays nonzero.
    CAnnoScopedColor color(*dc, source->GetTextColor(), source->GetTextAlpha());
    if (color.Get() == nullptr) {
      result |= Refuse(kCaller, "no colour");
    } else {
      // The selection goes first so that the text is painted over it.
      result |= dc->DrawTextSelection(box);
      result |= dc->DrawTextLayout(box, color.Get(), box->GetTextLayout());
      dc->InvalidateDrawnRect(box->GetBounds(), kFillMargin);
    }
  }
  // Taken afresh: drawing may have rebuilt the layout.
  if (source->IsCaretShown()) result |= dc->DrawTextCaret(box, box->GetTextLayout());
  return result | saved.Restore();
}

uint32_t AnnoDrawReleaseTextLayout(CAnnoDeviceContext* dc, CAnnoTextObjectSource* source) {
  if (dc == nullptr || source == nullptr || source->GetTextBox() == nullptr) {
    return Refuse("AnnoDrawReleaseTextLayout", "no device context, source or box");
  }
  CAnnoTextBox* box = source->GetTextBox();
  AnnoDCTextLayout* layout = box->GetTextLayout();
  // The context is handed a local copy of the pointer, so the box's own has to be cleared
  // separately; otherwise it would keep pointing at a released layout.
  dc->ReleaseTextLayout(&layout);
  box->SetTextLayout(nullptr);
  return kOk;
}

// ---- Points -------------------------------------------------------------------------------------

namespace {

// The factors (a/s, −d/s), or none when the point must stay as it is.
std::optional<std::pair<float, float>> ContextScale(CAnnoDeviceContext* dc) {
  if (dc == nullptr) return std::nullopt;
  const float scale = GetDpiScale().DisplayScale();
  // The scale is a divisor below, so zero and non-finite values yield no factors.
  if (!std::isfinite(scale) || CountsAsZero(scale)) return std::nullopt;
  CAnnoTransform transform;
  if (dc->GetTransform(transform) != kOk) return std::nullopt;
  const tagAnnoTransform& m = transform.Matrix();
  // Only the two diagonal terms count, so a translation has no effect. d is negated, so a matrix
  // that flips y gives a positive factor: a = 3, d = -3 and scale 1.5 give (2, 2), and the point
  // (10, 5) becomes (20, 10).
  return std::pair<float, float>{m.a / scale, -m.d / scale};
}

}  // namespace

tagAnnoPointF AnnoScalePointByContext(CAnnoDeviceContext* dc, const tagAnnoPointF& point) {
  const std::optional<std::pair<float, float>> factors = ContextScale(dc);
  if (!factors.has_value()) return point;
  return {point.x * factors->first, point.y * factors->second};
}

void AnnoScalePointsByContext(tagAnnoPointListF& out, CAnnoDeviceContext* dc,
                              const tagAnnoPointListF& in) {
  // Copied first, so out equals in when there are no factors, and the loop reads only out, which
  // lets both name the same list.
  out = in;
  // Read once, so the whole list is scaled by the same transform.
  const std::optional<std::pair<float, float>> factors = ContextScale(dc);
  if (!factors.has_value()) return;
  for (tagAnnoPointF& point : out.points) {
    point = {point.x * factors->first, point.y * factors->second};
  }
}

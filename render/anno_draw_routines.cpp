// The shared stroke, fill, polyline and figure routines and the scoped handles they release.
#include "render/anno_draw_routines.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_log.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// Filled shapes are marked dirty with this margin, for their anti-aliased edge.
constexpr float kFillMargin = 2;
// Distance of a cubic's control points from the tangent points of a quarter circle of radius 1.
constexpr float kQuarterCircleControl = 0.5522848f;
constexpr uint32_t kTransparentRgb = 0;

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

uint32_t StrokeGeometry(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                        const tagAnnoLineFormat& format, uint32_t dash_style, const char* caller) {
  if (dc == nullptr) return Refuse(caller, "no device context");
  if (AnnoLineFormatIsInvisible(format)) return kFailed;
  if (geometry.IsBroken()) return Refuse(caller, "a path that could not be recorded whole");
  const tagAnnoColorLine& line = format.color_line;
  const float width = static_cast<float>(line.width);
  CAnnoScopedColor color(*dc, line.color, line.alpha);
  const tagAnnoDashDesc dash{dash_style, nullptr, 0};
  CAnnoScopedStrokeStyle style(*dc, Code(line.cap), Code(line.join), dash);
  if (color.Get() == nullptr || style.Get() == nullptr) {
    return Refuse(caller, "no colour or stroke style");
  }
  tagAnnoRectF bounds{};
  const uint32_t result = dc->DrawGeometry(geometry, color.Get(), style.Get(), &bounds, width);
  dc->InvalidateDrawnRect(bounds, width);
  return result;
}

}  // namespace

// ---- Scoped handles -----------------------------------------------------------------------

CAnnoScopedColor::CAnnoScopedColor(CAnnoDeviceContext& dc, uint32_t rgb, float alpha)
    : dc_(dc), color_(dc.CreateColor(&rgb, alpha)) {}

CAnnoScopedColor::~CAnnoScopedColor() { dc_.ReleaseColor(&color_); }

CAnnoScopedStrokeStyle::CAnnoScopedStrokeStyle(CAnnoDeviceContext& dc, uint32_t cap,
                                               uint32_t join, const tagAnnoDashDesc& dash)
    : dc_(dc), style_(dc.CreateStrokeStyle(&cap, &join, &dash)) {}

CAnnoScopedStrokeStyle::~CAnnoScopedStrokeStyle() { dc_.ReleaseStrokeStyle(&style_); }

CAnnoScopedBrush::CAnnoScopedBrush(CAnnoDeviceContext& dc, uint32_t argb)
    : dc_(dc), brush_(dc.CreateSolidBrush(argb)) {}

CAnnoScopedBrush::~CAnnoScopedBrush() { dc_.ReleaseBrush(&brush_); }

CAnnoSavedTransform::CAnnoSavedTransform(CAnnoDeviceContext& dc)
    : dc_(dc), saved_(dc.GetTransform(transform_) == kOk) {}

CAnnoSavedTransform::~CAnnoSavedTransform() { Restore(); }

uint32_t CAnnoSavedTransform::Restore() {
  if (!saved_ || restored_) return saved_ ? kOk : kFailed;
  restored_ = true;
  return dc_.SetTransform(transform_);
}

// ---- Format checks ------------------------------------------------------------------------

bool AnnoLineFormatIsInvisible(const tagAnnoLineFormat& format) {
  const tagAnnoColorLine& line = format.color_line;
  return !std::isfinite(line.alpha) || CountsAsZero(line.alpha) ||
         CountsAsZero(static_cast<float>(line.width));
}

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
  const std::optional<int32_t> left = truncated(rect.left);
  const std::optional<int32_t> top = truncated(rect.top);
  const std::optional<int32_t> right = truncated(rect.right);
  const std::optional<int32_t> bottom = truncated(rect.bottom);
  if (!left || !top || !right || !bottom) {
    ANNO_LOG_WARNING("[%s] a rectangle that does not fit integers is not united", kCaller);
    return kFailed;
  }
  dc->UniteDirtyRect({std::min(*left, *right), std::min(*top, *bottom), std::max(*left, *right),
                      std::max(*top, *bottom)});
  return result;
}

uint32_t AnnoDrawLineAndInvalidate(CAnnoDeviceContext* dc, const tagAnnoPointF& start,
                                   const tagAnnoPointF& end, const AnnoDCColor* color,
                                   AnnoDCStrokeStyle* style, float width) {
  constexpr char kCaller[] = "AnnoDrawLineAndInvalidate";
  if (dc == nullptr) return Refuse(kCaller, "no device context");
  if (!IsFinite(start) || !IsFinite(end) || !std::isfinite(width)) {
    return Refuse(kCaller, "a point or width that is not finite");
  }
  const uint32_t result = dc->DrawLine(start, end, color, style, width);
  dc->InvalidateDrawnRect({start.x, start.y, end.x, end.y}, width);
  return result;
}

uint32_t AnnoDrawStrokeGeometryDashed(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                                      const tagAnnoLineFormat& format) {
  return StrokeGeometry(dc, geometry, format, Code(format.color_line.dash_style),
                        "AnnoDrawStrokeGeometryDashed");
}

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
  dc->InvalidateDrawnRect(bounds, kFillMargin);
  return result;
}

namespace {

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
  if (points.size() > CAnnoPathGeometry::kMaxRecordCount) {
    return Refuse(kCaller, "more points than one path can hold");
  }
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  uint32_t recorded = sink.BeginFigure(ToFloat(points.front()));
  for (const tagAnnoPoint& point : points.subspan(1)) recorded |= sink.AddLine(ToFloat(point));
  if (recorded != kOk) return Refuse(kCaller, "the polyline could not be recorded");
  return AnnoDrawStrokeGeometry(dc, geometry, format);
}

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
  const tagAnnoPointF first{from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3};
  const tagAnnoPointF second{from.x + 2 * (to.x - from.x) / 3, from.y + 2 * (to.y - from.y) / 3};
  return sink.AddBezier(first, second, to);
}

// A quarter-ellipse corner from `from` to `to` around the corner point: each control point lies on
// the tangent at its end point, pulled from it toward the corner.
uint32_t AddCorner(CAnnoPathGeometrySink& sink, const tagAnnoPointF& from,
                   const tagAnnoPointF& corner, const tagAnnoPointF& to) {
  const tagAnnoPointF first{from.x + (corner.x - from.x) * kQuarterCircleControl,
                            from.y + (corner.y - from.y) * kQuarterCircleControl};
  const tagAnnoPointF second{to.x + (corner.x - to.x) * kQuarterCircleControl,
                             to.y + (corner.y - to.y) * kQuarterCircleControl};
  return sink.AddBezier(first, second, to);
}

}  // namespace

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

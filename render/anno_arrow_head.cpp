// Arrow heads at the tips of lines.
#include "render/anno_arrow_head.h"

#include <algorithm>
#include <cmath>

#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "render/anno_device_context.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
constexpr float kDirtyMargin = 2;
constexpr float kMinReach = 6;
constexpr float kMinNeck = 10.5f;
constexpr float kMinHeadWidth = 14;
constexpr float kReachPerWidth = 4;
constexpr float kNeckPerWidth = 6;
constexpr float kDotRadiusPerWidth = 2;

tagAnnoPointF Along(const tagAnnoPointF& from, const tagAnnoPointF& direction, float distance) {
  return {from.x + direction.x * distance, from.y + direction.y * distance};
}

uint32_t FillPointedHead(CAnnoDeviceContext& dc, const AnnoDCColor* color,
                         const tagAnnoPointF& tip, const tagAnnoPointF& back, float width,
                         uint32_t style) {
  const tagAnnoArrowHeadSize size = AnnoArrowHeadSize(width, style);
  const tagAnnoPointF normal{-back.y, back.x};  // the normal of the forward direction
  const tagAnnoPointF c = Along(tip, back, size.reach);
  const tagAnnoPointF b = Along(tip, back, size.neck);
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  uint32_t result = sink.BeginFigure(tip);
  result |= sink.AddLine(Along(c, normal, size.half_width));
  result |= sink.AddLine(Along(b, normal, width / 2));
  result |= sink.AddLine(Along(b, normal, -width / 2));
  result |= sink.AddLine(Along(c, normal, -size.half_width));
  result |= sink.AddLine(tip);
  result |= sink.Close();
  if (result != kOk) return kFailed;
  tagAnnoRectF bounds{};
  result = dc.FillGeometry(geometry, color, &bounds);
  dc.InvalidateDrawnRect(bounds, kDirtyMargin);
  return result;
}

uint32_t FillDot(CAnnoDeviceContext& dc, const AnnoDCColor* color, const tagAnnoPointF& tip,
                 const tagAnnoPointF& back, float width) {
  const float radius = kDotRadiusPerWidth * width;
  const tagAnnoPointF centre = Along(tip, back, radius);
  const uint32_t result = dc.FillEllipse({centre.x, centre.y, radius, radius}, color);
  dc.InvalidateDrawnRect(
      {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius}, kDirtyMargin);
  return result;
}

}  // namespace

tagAnnoArrowHeadSize AnnoArrowHeadSize(float width, uint32_t style) {
  const float reach = std::max(kReachPerWidth * width, DpiScaleFloat(kMinReach));
  const float neck =
      style == kAnnoArrowHeadPointed ? std::max(kNeckPerWidth * width, kMinNeck) : reach;
  const float half_width = std::max(kReachPerWidth * width, DpiScaleFloat(kMinHeadWidth)) / 2;
  return {reach, neck, half_width};
}

uint32_t AnnoDrawArrowHead(CAnnoDeviceContext* dc, const tagAnnoPointF& tip,
                           const tagAnnoPointF& start, const tagAnnoLineFormat& format,
                           const uint32_t* style) {
  const tagAnnoColorLine& line = format.color_line;
  if (dc == nullptr || style == nullptr) return kFailed;
  if (!(line.alpha > 0) || line.width == 0) return kFailed;
  // The direction is the unit vector from start to tip; without one every corner of the head
  // would be NaN.
  const double dx = static_cast<double>(tip.x) - start.x;
  const double dy = static_cast<double>(tip.y) - start.y;
  const double length = std::hypot(dx, dy);
  if (!std::isfinite(length) || !std::isfinite(tip.x) || !std::isfinite(tip.y) ||
      !(length > 0)) {
    ANNO_LOG_WARNING("[AnnoDrawArrowHead] a line of no direction has no head");
    return kFailed;
  }
  const tagAnnoPointF back{static_cast<float>(-dx / length), static_cast<float>(-dy / length)};
  const float width = static_cast<float>(line.width);
  CAnnoScopedColor color(*dc, line.color, line.alpha);
  if (color.Get() == nullptr) return kFailed;
  switch (*style) {
    case kAnnoArrowHeadPointed:
    case kAnnoArrowHeadPointedFlat:
      return FillPointedHead(*dc, color.Get(), tip, back, width, *style);
    case kAnnoArrowHeadDot:
      return FillDot(*dc, color.Get(), tip, back, width);
    default:
      return kOk;
  }
}

uint32_t AnnoDrawArrowHead(const CAnnoLayerDrawSession& session, const tagAnnoPointF& tip,
                           const tagAnnoPointF& start, const tagAnnoLineFormat& format,
                           const uint32_t* style) {
  return AnnoDrawArrowHead(session.DeviceContext(), tip, start, format, style);
}

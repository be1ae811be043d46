// The per-step driver of the stroke builders.
#include "render/anno_draw_with_style.h"

#include <optional>

#include "anno/doc/anno_float_convert.h"
#include "anno/tools/anno_stroke_builder.h"
#include "engine/anno_log.h"

namespace {

constexpr uint32_t kFailed = 1;
constexpr char kCaller[] = "AnnoDrawWithStyle";

uint32_t Refuse(const char* reason) {
  ANNO_LOG_WARNING("[%s] %s; nothing drawn", kCaller, reason);
  return kFailed;
}

// Stroke points are whole layer pixels; a point that has none is refused rather than clamped,
// since a clamped point would draw a piece the pointer never made.
std::optional<tagAnnoPoint> ToLayerPoint(const tagAnnoPointF& point) {
  const std::optional<int32_t> x = FloatToInt32(point.x);
  const std::optional<int32_t> y = FloatToInt32(point.y);
  if (!x || !y) return std::nullopt;
  return tagAnnoPoint{*x, *y};
}

}  // namespace

uint32_t AnnoDrawWithStyle(CAnnoDeviceContext* dc, uint32_t mode, const tagAnnoPointF& point,
                           CAnnoScribble* builder) {
  if (mode != kAnnoDrawStyleStart && mode != kAnnoDrawStylePiece) return Refuse("unknown mode");
  if (dc == nullptr || builder == nullptr) return Refuse("no device context or builder");
  const std::optional<tagAnnoPoint> layer_point = ToLayerPoint(point);
  if (!layer_point) return Refuse("a point that is not finite or out of range");

  const bool is_start = mode == kAnnoDrawStyleStart;
  if (is_start) builder->SetLastPoint(*layer_point);
  uint32_t result = kFailed;
  {
    CAnnoScribbleHandles handles(*builder, *dc, /*with_stroke_style=*/!is_start);
    if (!handles.Ready()) return Refuse("no colour or stroke style");
    result = is_start ? builder->DrawStart(*layer_point, dc) : builder->DrawTo(*layer_point, dc);
  }
  if (!is_start) builder->SetLastPoint(*layer_point);
  return result;
}

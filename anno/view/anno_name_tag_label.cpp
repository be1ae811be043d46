// Drawing a name tag's label: the rounded background in the outline of the auto shapes' rounded
// rectangle, then the name in the device context's default text attributes.
#include "anno/view/anno_name_tag_label.h"

#include <cstddef>
#include <string_view>

#include "anno/anno_engine.h"
#include "anno/doc/anno_float_convert.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "render/anno_compositor.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"
#include "render/anno_session_draw_routines.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

constexpr uint32_t kLabelBackgroundRgb = 0x505050;
constexpr float kLabelBackgroundAlpha = 1.0f;
constexpr uint32_t kLabelTextRgb = 0xFFFFFF;
constexpr float kLabelTextAlpha = 1.0f;
// The name keeps this far from the label's edges.
constexpr float kLabelTextInset = 2;
// How far the text rectangle is widened when it is marked as drawn.
constexpr float kLabelTextLineWidth = 2;

// The auto shapes' rounded rectangle in the unit square (x right, y down): corner curves reaching
// a ninth of the width and a sixth of the height into the edges, played by the commands below
// (M begins a figure at one point, L a line to one, C a cubic through three, Z closes).
constexpr tagAnnoPointF kRoundedRectOutline[] = {
    {0, 0.1667f},      {0, 0.0729f},      {0.0486f, 0},      {0.1111f, 0},      {0.8889f, 0},
    {0.9444f, 0},      {1, 0.0729f},      {1, 0.1667f},      {1, 0.8333f},      {1, 0.9167f},
    {0.9444f, 1},      {0.8889f, 1},      {0.1111f, 1},      {0.0486f, 1},      {0, 0.9167f},
    {0, 0.8333f},      {0, 0.1667f},
};
constexpr std::string_view kRoundedRectCommands = "MCLCLCLCLZ";

// Records the outline scaled onto the rectangle; the ORed results of the sink's steps.
uint32_t RecordRoundedRect(const tagAnnoRectF& rect, CAnnoPathGeometrySink& sink) {
  const float width = rect.right - rect.left;
  const float height = rect.bottom - rect.top;
  const auto point = [&](size_t k) {
    return tagAnnoPointF{rect.left + kRoundedRectOutline[k].x * width,
                         rect.top + kRoundedRectOutline[k].y * height};
  };
  uint32_t result = kOk;
  size_t k = 0;
  for (const char command : kRoundedRectCommands) {
    switch (command) {
      case 'M': result |= sink.BeginFigure(point(k)); k += 1; break;
      case 'L': result |= sink.AddLine(point(k)); k += 1; break;
      case 'C': result |= sink.AddBezier(point(k), point(k + 1), point(k + 2)); k += 3; break;
      case 'Z': result |= sink.Close(); break;
    }
  }
  return result;
}

// Fills the label's rounded rectangle with the fill format's colour and alpha.
uint32_t FillLabelBackground(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                             const tagAnnoFillFormat& fill) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  const tagAnnoRectF corners{static_cast<float>(rect.left), static_cast<float>(rect.top),
                             static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
  if (RecordRoundedRect(corners, sink) != kOk) return kFailed;
  return AnnoDrawFillGeometry(session, geometry, fill);
}

tagAnnoFillFormat LabelBackgroundFill() {
  tagAnnoFillFormat fill{};
  fill.kind = 1;  // colour fill
  fill.color_fill.color = kLabelBackgroundRgb;
  fill.color_fill.alpha = kLabelBackgroundAlpha;
  return fill;
}

uint32_t DrawLabelName(CAnnoDeviceContext& dc, const std::wstring& name) {
  const tagAnnoRectF text_rect{kLabelTextInset, kLabelTextInset,
                               kAnnoNameTagWidth - kLabelTextInset,
                               kAnnoNameTagHeight - kLabelTextInset};
  return DrawLabelText(dc, text_rect, kLabelTextRgb, name);
}

}  // namespace

float AnnoLabelScale() {
  const float scale = GetDpiScale().BackingScale();
  return CountsAsZero(scale) ? 1.0f : scale;
}

CAnnoTransform AnnoLabelTransform(float scale, float label_height) {
  return CAnnoTransform({scale, 0, 0, -scale, 0, label_height * scale});
}

uint32_t DrawLabelText(CAnnoDeviceContext& dc, const tagAnnoRectF& rect, uint32_t rgb,
                       const std::wstring& text) {
  CAnnoScopedColor color(dc, rgb, kLabelTextAlpha);
  AnnoDCTextAttributes* attributes = dc.CreateDefaultTextAttributes();
  const uint32_t result = dc.DrawText(rect, color.Get(), attributes, text);
  dc.InvalidateDrawnRect(rect, kLabelTextLineWidth);
  dc.ReleaseTextAttributes(&attributes);
  return result;
}

uint32_t DrawNameTagLabel(CAnnoCompositor* compositor, uint32_t layer_id,
                          const std::wstring& name) {
  CAnnoLayer* layer = compositor != nullptr ? compositor->FindLayer(layer_id) : nullptr;
  if (layer == nullptr) {
    ANNO_LOG_WARNING("[DrawNameTagLabel] no layer %u to draw the label into", layer_id);
    return kFailed;
  }
  // A layer the platform gave no bitmap has nothing to draw into.
  if (layer->Target() == nullptr) return kOk;
  CAnnoLayerDrawSession session(layer);
  const tagAnnoRect label{0, 0, static_cast<int32_t>(kAnnoNameTagWidth),
                          static_cast<int32_t>(kAnnoNameTagHeight)};
  uint32_t result = FillLabelBackground(session, label, LabelBackgroundFill());
  result |= DrawLabelName(*session.DeviceContext(), name);
  return result;
}

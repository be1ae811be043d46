// The connector label's box: its formats, its drawing with background and its redraw.
#include "anno/text/anno_line_text_box.h"

#include <cmath>

#include "anno/text/anno_text_box_draw.h"
#include "anno/tools/anno_auto_shape_draw.h"
#include "engine/anno_dpi_scale.h"
#include "render/anno_layer_draw_session.h"

namespace {

constexpr float kLabelPad = 2.0f;
constexpr uint32_t kWhite = 0x00FFFFFF;

bool FitsInt32(double v) { return v > -2147483649.0 && v < 2147483648.0; }

}  // namespace

CAnnoLineTextBox::CAnnoLineTextBox(std::shared_ptr<CAnnoTextBoxObject> object)
    : CAnnoTextBoxImpl(std::move(object), false) {
  // The fill is opaque white and the border an opaque black line of width 1. Both are set once
  // here, and the drawing methods only read them.
  label_fill_.header_length = 28;
  label_fill_.kind = 1;
  label_fill_.color_fill.color = kWhite;
  label_fill_.color_fill.alpha = 1.0f;
  label_border_.header_length = 44;
  label_border_.kind = 1;
  label_border_.color_line.dash_style = 1;
  label_border_.color_line.join = 1;
  label_border_.color_line.cap = 1;
  label_border_.color_line.width = 1;
  label_border_.color_line.color = 0;
  label_border_.color_line.alpha = 1.0f;
  inset_ = 5;
}

bool CAnnoLineTextBox::LabelRect(tagAnnoRect& rect) const {
  if (GetCharRects().empty()) return false;
  const tagAnnoRectF extent = GetTextExtent();
  const double pad = DpiScaleFloat(kLabelPad);
  // Held as doubles so that the range check sees the padded values before they are narrowed.
  // Casting an out-of-range double to int32_t is undefined behaviour.
  const double edges[4] = {extent.left - pad, extent.top - pad, extent.right + pad,
                           extent.bottom + pad};
  for (const double e : edges) {
    if (!FitsInt32(e)) return false;
  }
  // Written only after all four edges pass, so a false answer leaves rect as it was. With a pad of
  // 2, a left of 10.7 gives 8.7 and is stored as 8; a right of 50.7 gives 52.7 and is stored as
  // 52.
  rect = {static_cast<int32_t>(edges[0]), static_cast<int32_t>(edges[1]),
          static_cast<int32_t>(edges[2]), static_cast<int32_t>(edges[3])};
  return true;
}

uint32_t CAnnoLineTextBox::DrawLabel(const CAnnoLayerDrawSession& session) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return 1;
  // Must come before LabelRect, which reads the character rectangles and text extent of the
  // layout.
  dc->UpdateTextLayout(this);
  uint32_t result = 0;
  tagAnnoRect rect{};
  // The background goes down before the text, which it would otherwise cover. Without a usable
  // rectangle only the fill is skipped.
  if (LabelRect(rect)) result |= FillAutoShapeRect(session, rect, label_fill_);
  result |= AnnoDrawTextBox(session, *this);
  // Runs even if the fill or the text failed, so the layout is released either way.
  result |= AnnoDrawReleaseTextLayout(session, *this);
  return result;
}

uint32_t CAnnoLineTextBox::Redraw() {
  CAnnoTextBoxHost* host = GetHost();
  if (host == nullptr) return 1;
  if (GetEditState() == kAnnoTextBoxCleared) return ClearOnHost();
  // Done before the editing test, so a busy object's style is reloaded even when nothing is drawn.
  if (IsObjectTextBusy()) ReloadStyleFromObject();
  if (GetEditState() != kAnnoTextBoxEditing) return 0;
  CAnnoLayer* layer = host->GetLayer(kAnnoTextBoxLayerKind, kAnnoTextBoxLayerAny);
  // A missing layer counts as nothing to draw and answers 0, unlike a missing host or device
  // context.
  if (layer == nullptr) return 0;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return 1;
  dc->UpdateTextLayout(this);
  uint32_t result = 0;
  tagAnnoRect rect{};
  if (LabelRect(rect)) {
    result |= FillAutoShapeRect(session, rect, label_fill_);
    result |= StrokeAutoShapeRect(session, rect, label_border_);
  }
  result |= AnnoDrawTextBox(session, *this);
  return result;
}

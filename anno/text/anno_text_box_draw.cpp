// The text box's drawing through the device context's text-layout operations.
#include "anno/text/anno_text_box_draw.h"

#include "anno/text/anno_text_box_impl.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"

namespace {

constexpr float kBoundsMargin = 2.0f;

// first followed by second.
tagAnnoTransform Then(const tagAnnoTransform& first, const tagAnnoTransform& second) {
  // Points are row vectors, so first stands on the left of the product. Scaling by 2 and then
  // moving by 10 takes x = 3 to 16; with the arguments swapped it would give 26.
  return {first.a * second.a + first.b * second.c,   first.a * second.b + first.b * second.d,
          first.c * second.a + first.d * second.c,   first.c * second.b + first.d * second.d,
          first.tx * second.a + first.ty * second.c + second.tx,
          first.tx * second.b + first.ty * second.d + second.ty};
}

}  // namespace

uint32_t AnnoDrawTextBox(const CAnnoLayerDrawSession& session, CAnnoTextBoxImpl& box) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  const std::shared_ptr<CAnnoTextBoxObject> object = box.GetObject();
  if (dc == nullptr || !object) return 1;
  CAnnoTransform saved;
  uint32_t result = dc->GetTransform(saved);
  // The saved transform comes second: box coordinates pass through the object's transform and then
  // through whatever the context already applied.
  result |= dc->SetTransform(CAnnoTransform(Then(object->GetTransform(), saved.Matrix())));
  // Must precede the selection, whose rectangles are worked out from the glyph rectangles that the
  // layout stores in the box.
  dc->UpdateTextLayout(&box);
  {
    const CAnnoFontDescriptor& font = box.GetFontDescriptor();
    CAnnoScopedColor color(*dc, font.Color(), font.Alpha());
    result |= dc->DrawTextSelection(&box);
    // A missing colour costs only the glyphs; the caret and the restored transform still follow.
    if (color.Get() == nullptr) {
      result |= 1;
    } else {
      result |= dc->DrawTextLayout(&box, color.Get(), box.GetTextLayout());
    }
    dc->InvalidateDrawnRect(box.GetBounds(), kBoundsMargin);
  }
  if (box.IsCaretVisible()) result |= dc->DrawTextCaret(&box, box.GetTextLayout());
  result |= dc->SetTransform(saved);
  return result;
}

uint32_t AnnoDrawReleaseTextLayout(const CAnnoLayerDrawSession& session, CAnnoTextBoxImpl& box) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return 1;
  AnnoDCTextLayout* layout = box.GetTextLayout();
  // Detached before the release, so the box does not keep a freed handle.
  box.SetTextLayout(nullptr);
  return layout != nullptr ? dc->ReleaseTextLayout(&layout) : 0;
}

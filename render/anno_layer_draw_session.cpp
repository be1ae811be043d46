// The drawing pass of a layer: BeginDraw when the session opens, EndDraw and the layer's dirty
// mark when it closes.
#include "render/anno_layer_draw_session.h"

#include <atomic>

namespace {

std::atomic<const AnnoShapeTemplateTable*> g_default_shape_templates{nullptr};

}  // namespace

void AnnoSetDefaultShapeTemplates(const AnnoShapeTemplateTable* table) {
  g_default_shape_templates.store(table, std::memory_order_release);
}

const AnnoShapeTemplateTable* AnnoDefaultShapeTemplates() {
  return g_default_shape_templates.load(std::memory_order_acquire);
}

CAnnoLayerDrawSession::CAnnoLayerDrawSession(CAnnoLayer* layer)
    : CAnnoLayerDrawSession(layer, layer != nullptr ? layer->DeviceContext() : nullptr) {}

CAnnoLayerDrawSession::CAnnoLayerDrawSession(CAnnoDeviceContext* context)
    : CAnnoLayerDrawSession(nullptr, context) {}

CAnnoLayerDrawSession::CAnnoLayerDrawSession(CAnnoLayer* layer, CAnnoDeviceContext* context)
    : layer_(layer), context_(context) {
  if (context_ != nullptr) begin_result_ = context_->BeginDraw();
}

CAnnoLayerDrawSession::~CAnnoLayerDrawSession() { End(); }

uint32_t CAnnoLayerDrawSession::End() {
  if (ended_) return 0;
  ended_ = true;
  if (context_ == nullptr) return 1;
  const uint32_t result = context_->EndDraw();
  // An empty dirty rectangle means nothing visible changed: the layer stays clean.
  if (layer_ != nullptr && !context_->IsDirtyRectEmpty()) layer_->MarkDirty();
  return result;
}

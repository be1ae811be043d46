// The canvas view: created flipped, and repainted from the canvas layers when redisplayed.
#include "platform/mac/anno_canvas_view.h"

#include <new>

#include "engine/anno_log.h"

std::shared_ptr<CAnnoCanvasView> CAnnoCanvasView::Create(const port::gfx::Rect& frame) {
  if (!port::ui::is_acceptable_frame(frame, "CAnnoCanvasView::Create")) return nullptr;
  std::shared_ptr<CAnnoCanvasView> view(new (std::nothrow) CAnnoCanvasView(frame));
  if (!view) {
    ANNO_LOG_ERROR("[CAnnoCanvasView::Create] out of memory");
    return nullptr;
  }
  view->set_flipped(true);
  view->set_needs_display_everywhere();
  return view;
}

void CAnnoCanvasView::draw_rect(const port::gfx::Rect& dirty) {
  port::gfx::BitmapContext* context = focus_context();
  if (context == nullptr || !layer_painter_) return;
  // Copied first: the painter may replace itself.
  const LayerPainter painter = layer_painter_;
  painter(*context, dirty);
}

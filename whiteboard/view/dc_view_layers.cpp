// PENDING: layers, the viewport transform, resizing, image caches, page images (owner: core).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::CreateLayers() { return 0; }
uint32_t CDCView::DestroyLayers() { return 0; }
uint32_t CDCView::CreateLayer(uint32_t, uint32_t*) { return 1; }
void CDCView::RemoveLayer(uint32_t*) {}
tagAnnoTransform CDCView::GetDeviceTransform() const { return {1, 0, 0, 1, 0, 0}; }
tagAnnoTransform CDCView::GetPageDeviceTransform(float, const tagAnnoPointF&) const {
  return {1, 0, 0, 1, 0, 0};
}
void CDCView::SetLayerTransform(uint32_t, const tagAnnoTransform&) {}
uint32_t CDCView::ApplyViewTransform() { return 0; }
DCCanvasSize CDCView::GetCanvasPixelSize() const { return {}; }
void CDCView::ResizeLayers() {}
uint32_t CDCView::ResizeCapture() { return 0; }
std::vector<CAnnoLayer*> CDCView::GetLayerObjects() { return {}; }
uint32_t CDCView::CacheImage(const std::wstring&, uint64_t) { return 0; }
uint32_t CDCView::RenderPageImage(uint64_t, const std::shared_ptr<CDCPage>&, uint32_t*, uint64_t) {
  return 1;
}
uint32_t CDCView::StopCaptureThread() { return 0; }
tagAnnoRectF CDCView::GetVisiblePageRect() { return {0, 0, 0, 0}; }
void CDCView::DocToView(tagAnnoPoint&) {}
void CDCView::ViewToDoc(tagAnnoPoint&) {}
void CDCView::DocToView(float*, float*) {}

// PENDING: the tools' owner face, the file, saver, layer, capturer, controller and indicator
// faces (owner: tools and users).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::OnCmd(uint32_t, void*, bool&) { return 0; }
uint32_t CDCView::OnNotify(uint32_t, uint32_t, uintptr_t) { return 0; }
CAnnoRefPtr<CAnnoObj> CDCView::CreateObj(uint32_t) { return {}; }
CAnnoLayer* CDCView::CreateLayer(const tagAnnoLayerDesc&) { return nullptr; }
void* CDCView::GetWindowHandle() { return nullptr; }
CAnnoLayer* CDCView::GetLayer(uint32_t, uint32_t) { return nullptr; }
CAnnoNameTag* CDCView::GetNameTag(uint32_t) { return nullptr; }
std::shared_ptr<CDCObj> CDCView::CreateDCObj(uint32_t) { return nullptr; }
std::shared_ptr<CDCObjs> CDCView::GetDCSelection(bool) { return nullptr; }
uint32_t CDCView::GetFrame(tagAnnoRect* frame) {
  if (frame != nullptr) *frame = view_state_.rect;
  return 0;
}
uint32_t CDCView::OnSaveResult(tagAnnoSaveRequest&) { return 0; }
uint32_t CDCView::GetSaveSize(uint64_t& packed_size) {
  packed_size = 0;
  return 0;
}
CAnnoTransform CDCView::GetSaveTransform(float, const tagAnnoPointF&) { return {}; }
int32_t CDCView::OnLayerResized(uint64_t, uint32_t) { return 0; }
CAnnoLayer* CDCView::GetCaptureLayer() { return nullptr; }
void CDCView::OnCapturedContent(tagAnnoContent*) {}
uint32_t CDCView::OnWBControllerEvent(uint32_t, const AnnoWBControllerEvent&) { return 0; }
uint32_t CDCView::GetFrameAndCanvasView(tagAnnoRect*, CAnnoCanvasView**) { return 1; }
uint32_t CDCView::GetPageIds(std::vector<uint64_t>&) { return 0; }
uint32_t CDCView::GetPageStates(std::vector<DCPageState>&) { return 0; }
uint32_t CDCView::GetPageState(uint64_t) { return 0; }
uint32_t CDCView::RenderPageByIndex(uint32_t, uint64_t*, uint32_t*, uint64_t) { return 1; }
uint32_t CDCView::RenderPageById(uint64_t, uint32_t*, uint64_t) { return 1; }
uint32_t CDCView::GetViewState(DCViewState* view_state) {
  if (view_state != nullptr) *view_state = view_state_;
  return 0;
}
uint32_t CDCView::RequestPage(uint64_t, uint64_t) { return 1; }
uint32_t CDCView::Report783(uint64_t, uint64_t) { return 1; }
uint32_t CDCView::GetCachedAnswer(uint64_t, uint64_t) { return 1; }
uint32_t CDCView::CheckRosterComplete(uint64_t, uint64_t) { return 1; }
uint32_t CDCView::GetUserInfo(uint64_t, uint64_t) { return 1; }
uint32_t CDCView::Report781(uint64_t, uint64_t) { return 1; }
uint32_t CDCView::AppOperation6(uint64_t, uint64_t) { return 1; }
uint32_t CDCView::SetIndicatorsEnabled(bool) { return 1; }
uint32_t CDCView::GetIndicatorsEnabled(bool*) { return 1; }
uint32_t CDCView::GetDocAttr62(bool*) { return 1; }
tagAnnoRectF CDCView::GetCanvasBounds() { return {0, 0, 0, 0}; }

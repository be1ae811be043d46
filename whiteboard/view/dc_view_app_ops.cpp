// PENDING: what the application's own operations call on the view (owner: application binding).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::CreateFileSaver() { return 0; }
void CDCView::DestroyFileSaver() {}
uint32_t CDCView::SaveToFile(tagAnnoSaveRequest&, CDCDoc*) { return 1; }
uint32_t CDCView::Refresh() { return 0; }
void CDCView::SetShareRect(const uint8_t*) {}
void CDCView::SetDocId(const std::string& doc_id) { controller_.SetDocId(doc_id); }
void CDCView::ClearUsers() {}
uint32_t CDCView::ClearContentLayer(uint32_t, float) { return 0; }
void CDCView::ExpireIndicators() {}
void CDCView::SetHostWindow(uint64_t, const tagAnnoRect&) {}
void CDCView::LinkControllerObserver() { controller_.SetObserver(this); }
bool CDCView::IsDocLoading() const { return controller_.IsDocLoadingAnnounced(); }
DCCanvasGeometry CDCView::CanvasGeometry() const { return {}; }
uint32_t CDCView::SetCaptureParameter(uint64_t, uint64_t) { return 0; }
std::optional<uint32_t> CDCView::FollowedUserIndex() const { return std::nullopt; }
std::optional<uint8_t> CDCView::ControllerObserverFlag() { return std::nullopt; }

// PENDING: the document events (owner: doc events).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::OnDocEvent(uint32_t, const DCDocEventData&) { return 0; }
uint32_t CDCView::SetViewState(const DCViewState& state) {
  view_state_ = state;
  return 0;
}
uint32_t CDCView::OnObjAdded(const DCDocEventData&) { return 0; }
uint32_t CDCView::OnPageShown(uint64_t) { return 0; }
uint32_t CDCView::OnRenderRequest(const DCRenderRequest*) { return 0; }
uint32_t CDCView::OnExportImage(DCImageExportRecord*) { return 0; }
uint32_t CDCView::OnPermissionQuery(const uint32_t*) { return 0; }

// PENDING: the content and selection redraws and the coalesced refresh (owner: core).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::RedrawContent() { return 0; }
uint32_t CDCView::RedrawSelection() { return 0; }
uint32_t CDCView::RequestRefresh() {
  refresh_merge_->SetPending();
  return 0;
}

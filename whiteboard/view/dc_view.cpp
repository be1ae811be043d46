// The whiteboard view's construction and teardown, its timed steps and the small helpers every
// part of it uses.
#include "whiteboard/view/dc_view.h"

#include "wbsdk/src/util/wb_thread_check.h"

// Ties the view to its timed steps and takes it apart again. Each merge set up here holds the
// address of a transaction member whose Execute calls back into the view, so the transactions must
// stay declared before the merges: they are then built first and destroyed last.
CDCView::CDCView(CAnnoAppSettings& settings, tagDCViewFactories factories)
    : settings_(settings),
      factories_(std::move(factories)),
      refresh_merge_(std::make_unique<CAnnoTransactionMerge>(&refresh_transaction_,
                                                             kRefreshPeriodMs)),
      present_merge_(std::make_unique<CAnnoTransactionMerge>(&present_transaction_,
                                                             kPresentPeriodMs)),
      viewport_merge_(std::make_unique<CAnnoTransactionMerge>(&viewport_transaction_,
                                                              kViewportSendPeriodMs)),
      controller_(&settings) {}

CDCView::~CDCView() {
  document_ = nullptr;
  app_observer_ = nullptr;
  controller_.ClearObserver();
  // No timed step may run into a view being torn down.
  viewport_merge_->Stop();
  present_merge_->Stop();
  refresh_merge_->Stop();
  // The tool outlives the view and may already have another owner, which must not be cleared.
  if (current_tool_ != nullptr && current_tool_->Owner() == this) current_tool_->SetOwner(nullptr);
  if (file_saver_ != nullptr) file_saver_->ClearObserver();
}

uint32_t CDCView::CAnnoRefreshViewTransaction::Execute() {
  view_->RedrawContent();
  return 0;
}

uint32_t CDCView::CAnnoForcePresentTransaction::Execute() {
  // The redraw's result is dropped: the compositor is refreshed even when the content could not be
  // drawn.
  view_->RedrawContent();
  if (view_->compositor_ == nullptr) return 1;
  view_->compositor_->Refresh();
  return 0;
}

uint32_t CDCView::CAnnoViewportSendTransaction::Execute() { return view_->SendViewport(); }

uint32_t CDCView::SendViewEvent(uint32_t event_id, uint64_t data, uint64_t value) {
  if (app_observer_ == nullptr) return 1;
  // The record lives on this stack frame, so its address is valid only until OnViewEvent returns.
  tagAnnoViewEvent record{data, value};
  return app_observer_->OnViewEvent(event_id, &record);
}

CAnnoLayer* CDCView::FindLayer(uint32_t layer_id) const {
  if (compositor_ == nullptr || layer_id == kNoLayer) return nullptr;
  return compositor_->FindLayer(layer_id);
}

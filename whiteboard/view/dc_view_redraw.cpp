// The whiteboard view's drawing: the active page into the content layer, the selection's marks
// into the feedback layer, and the coalesced refresh that redraws the content at the next tick.
#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// The feedback layer is cleared to transparent before the marks go on it.
constexpr uint32_t kTransparentColor = 0xFFFFFF;
constexpr float kTransparentAlpha = 0.0f;

// The group drawable of the member's parent group; empty at the top of the page.
std::shared_ptr<CDCObjGroup> ParentGroupOf(const CDCObj& member) {
  const std::shared_ptr<wbsdk::data::IWBObjGroup> parent = member.GetParentGroup();
  if (!parent) return nullptr;
  const std::shared_ptr<wbsdk::data::IWBObj> parent_obj = parent->QueryObj();
  return std::dynamic_pointer_cast<CDCObjGroup>(CreateDCObjFromElement(parent_obj));
}

bool IsInLocalTransform(const CDCObj& obj) {
  const std::shared_ptr<wbsdk::data::IWBObj> data = obj.GetWBObj();
  bool in_state_2 = false;
  return data && data->IsSelectState2(in_state_2) == 0 && in_state_2;
}

// The marks of a selection of one object: its group's frame first when it sits in a group, then
// its own. An object the tool moves in a local transform is drawn whole with its marks, since the
// page drawing leaves it out.
uint32_t DrawSingleSelection(const std::shared_ptr<CDCObj>& member,
                             CAnnoLayerDrawSession& session) {
  uint32_t result = kOk;
  if (std::shared_ptr<CDCObjGroup> group = ParentGroupOf(*member)) {
    result |= DrawGroupFrame(*group, session);
  }
  const bool decorations_only = !IsInLocalTransform(*member);
  return result | member->DrawInteractive(session, decorations_only, nullptr, false);
}

}  // namespace

uint32_t CDCView::RedrawContent() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (compositor_ == nullptr) return kOk;
  CAnnoLayer* layer = FindLayer(content_layer_id_);
  if (document_ == nullptr || layer == nullptr) return kFailed;
  uint32_t color = 0;
  float alpha = 0;
  document_->GetPageBackground(&color, &alpha);
  CAnnoLayerDrawSession session(layer);
  uint32_t result = session.DeviceContext()->ClearAndInvalidate(&color, alpha);
  if (document_->SDKDocument()) {
    CDCDocObserver* observer = document_->Observer();
    if (observer == nullptr) {
      result |= kFailed;
    } else if (std::shared_ptr<CDCPage> page = document_->GetActivePage()) {
      result |= page->CollectObjs(session, observer->GetVisiblePageRect());
    }
  }
  return result | session.End();
}

uint32_t CDCView::RedrawSelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (document_ == nullptr) return kFailed;
  const std::shared_ptr<CDCObjs> selection = document_->GetSelection(false, false);
  if (!selection) return kOk;
  CAnnoLayer* layer = FindLayer(feedback_layer_id_);
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  uint32_t result =
      session.DeviceContext()->ClearAndInvalidate(&kTransparentColor, kTransparentAlpha);
  std::shared_ptr<CDCObj> member = CreateDCObjFromElement(selection->GetSingleWBObj());
  if (member) {
    result |= DrawSingleSelection(member, session);
  } else {
    result |= selection->DrawInteractive(session, true, nullptr, false);
  }
  // The bundle may not be there (yet): its reports do not make the redraw fail.
  controller_.ClearSelectionReport();
  const float offset[2] = {view_state_.offset.x, view_state_.offset.y};
  controller_.ReportSelection(selection, offset, view_state_.scale * magnification_);
  return result | session.End();
}

uint32_t CDCView::RequestRefresh() {
  refresh_merge_->SetPending();
  return kOk;
}

// The whiteboard view's drawing: the active page into the content layer (recording what each
// object covered), a changed object's old and new areas drawn again at the next tick, the
// selection's marks into the feedback layer, and the coalesced refresh that redraws the content
// at the next tick.
#include <algorithm>
#include <optional>
#include <span>

#include "render/anno_bitmap.h"
#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/objs/dc_obj_fallback.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_objs.h"
#include "whiteboard/view/dc_view.h"
#include "whiteboard/view/dc_view_content_record.h"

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

// The marks of a selection of one object: its group's frame first when it sits in a group, then
// its own. An object the tool moves in a local transform is drawn whole with its marks, since the
// page drawing leaves it out.
uint32_t DrawSingleSelection(const std::shared_ptr<CDCObj>& member,
                             CAnnoLayerDrawSession& session) {
  uint32_t result = kOk;
  if (std::shared_ptr<CDCObjGroup> group = ParentGroupOf(*member)) {
    result |= DrawObjPendingFrame(*group, session);
  }
  const bool decorations_only = !IsInLocalTransform(member->GetWBObj());
  return result | member->DrawInteractive(session, decorations_only, nullptr, false);
}

// ---- Drawing by area ----------------------------------------------------------------------------

// Device pixels added around every drawn rectangle: the dirty rectangle truncates the drawn
// rectangle's corners before widening it, which can leave out the last edge pixel an antialiased
// shape touches.
constexpr int32_t kAreaMargin = 2;

// What the content layer's drawing depends on besides the objects; none without a target or a
// data page.
std::optional<DCContentState> ContentStateOf(CAnnoLayer& layer, const CDCPage* page,
                                             uint32_t color, float alpha) {
  CAnnoDeviceContext* context = layer.DeviceContext();
  wbsdk::data::CWBPage* data_page = page != nullptr ? page->DataPage() : nullptr;
  if (context == nullptr || context->Target() == nullptr || data_page == nullptr) {
    return std::nullopt;
  }
  DCContentState state;
  state.layer = &layer;
  state.context = context;
  state.page = page;
  CAnnoTransform transform;
  context->GetTransform(transform);
  state.transform = transform.Matrix();
  state.target_size = context->Target()->GetSize();
  state.color = color;
  state.alpha = alpha;
  data_page->GetObjCount(state.object_count);
  return state;
}

// The page's objects meeting the rectangle (page coordinates) in drawing order, each measured
// into the record (which is started for the state,
// or forgotten without one).
uint32_t DrawAndRecordPage(CAnnoLayerDrawSession& session, const CDCPage& page,
                           const tagAnnoRectF& rect, const std::optional<DCContentState>& state,
                           CDCContentRecord& record) {
  if (state) record.Start(*state);
  const std::shared_ptr<CDCObjs> drawables = page.ObjsInDrawingOrder(rect);
  if (drawables == nullptr) return kFailed;
  uint32_t result = kOk;
  for (const std::shared_ptr<CDCObj>& member : drawables->Members()) {
    std::optional<tagAnnoRect> bounds;
    result |= DrawAndMeasure(session, member, bounds);
    if (state) record.Add(member, bounds);
  }
  return result;
}

bool StillInView(const CDCContentRecord::Entry& entry, const tagAnnoRectF& visible) {
  const std::shared_ptr<wbsdk::data::IWBObj> data = entry.obj->GetWBObj();
  return data != nullptr &&
         data->IntersectsRect({visible.left, visible.top, visible.right, visible.bottom});
}

// Where the changed object now draws, measured off the layer (its drawing there would leave its
// mark in pixels no area covers).
uint32_t MeasureChanged(CAnnoDeviceContext& layer_context, CDCContentRecord::Entry& changed) {
  std::optional<tagAnnoRect> bounds;
  const uint32_t result = MeasureOffTarget(layer_context, changed.obj, bounds);
  if (result == kDCAreaNotDrawn) return result;
  changed.drew = bounds.has_value();
  if (bounds) changed.bounds = *bounds;
  return result;
}

// The area (device pixels) drawn again: the page colour, then every recorded object whose pixels
// meet it, in drawing order.
uint32_t RedrawArea(CAnnoLayerDrawSession& session, const tagAnnoRect& area, uint32_t color,
                    float alpha, CDCContentRecord& record) {
  CAnnoDeviceContext& context = *session.DeviceContext();
  const uint64_t size = context.Target()->GetSize();
  return DrawAreaThroughScratch(context, area, color, alpha, [&](CAnnoLayerDrawSession& scratch) {
    uint32_t result = kOk;
    for (const CDCContentRecord::Entry& entry : record.Entries()) {
      if (!entry.drew) continue;
      const std::optional<tagAnnoRect> reach = PaddedInTarget(
          entry.bounds, kAreaMargin, AnnoPackedWidth(size), AnnoPackedHeight(size));
      if (!reach || !RectsMeet(*reach, area)) continue;
      std::optional<tagAnnoRect> unused;
      result |= DrawAndMeasure(scratch, entry.obj, unused);
    }
    return result;
  });
}

// Where the changed object now is measured, then its old area drawn again, and its new one when
// that reaches past the old: as one area when the two meet (one scratch instead of two), else
// each by itself.
uint32_t RedrawOldAndNewAreas(CAnnoLayerDrawSession& session, CDCContentRecord::Entry& changed,
                              uint32_t color, float alpha, CDCContentRecord& record) {
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr || context->Target() == nullptr) return kDCAreaNotDrawn;
  const uint64_t size = context->Target()->GetSize();
  const int32_t width = AnnoPackedWidth(size);
  const int32_t height = AnnoPackedHeight(size);
  std::optional<tagAnnoRect> old_area = PaddedInTarget(changed.bounds, kAreaMargin, width, height);
  if (!old_area) return kDCAreaNotDrawn;
  uint32_t result = MeasureChanged(*context, changed);
  if (result == kDCAreaNotDrawn) return result;
  std::optional<tagAnnoRect> new_area =
      changed.drew ? PaddedInTarget(changed.bounds, kAreaMargin, width, height) : std::nullopt;
  if (new_area && RectsMeet(*old_area, *new_area)) {
    *old_area = {std::min(old_area->left, new_area->left), std::min(old_area->top, new_area->top),
                 std::max(old_area->right, new_area->right),
                 std::max(old_area->bottom, new_area->bottom)};
    new_area.reset();
  }
  for (const std::optional<tagAnnoRect>& area : {old_area, new_area}) {
    if (!area) continue;
    const uint32_t drawn = RedrawArea(session, *area, color, alpha, record);
    if (drawn == kDCAreaNotDrawn) return drawn;
    result |= drawn;
  }
  return result;
}

}  // namespace

uint32_t CDCView::RedrawContent() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (compositor_ == nullptr) return kOk;
  CAnnoLayer* layer = FindLayer(content_layer_id_);
  if (document_ == nullptr || layer == nullptr) return kFailed;
  full_redraw_owed_ = false;
  waiting_area_ids_.clear();
  content_record_.Forget();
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
      const std::optional<DCContentState> state = ContentStateOf(*layer, page.get(), color, alpha);
      result |= DrawAndRecordPage(session, *page, observer->GetVisiblePageRect(), state,
                                  content_record_);
    }
  }
  return result | session.End();
}

uint32_t CDCView::RedrawObjectArea(const std::shared_ptr<CDCObj>& changed) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const uint64_t id = changed != nullptr ? changed->GetObjID() : kDCNoObjId;
  if (id == kDCNoObjId || full_redraw_owed_) return RequestRefresh();
  if (std::find(waiting_area_ids_.begin(), waiting_area_ids_.end(), id) ==
      waiting_area_ids_.end()) {
    waiting_area_ids_.push_back(id);
  }
  area_merge_->SetPending();
  return kOk;
}

uint32_t CDCView::RedrawWaitingAreas() {
  WB_ASSERT_WHITEBOARD_THREAD();
  std::vector<uint64_t> ids;
  ids.swap(waiting_area_ids_);
  // A full redraw owed covers them.
  if (full_redraw_owed_) return kOk;
  uint32_t result = kOk;
  for (uint64_t id : ids) {
    const uint32_t drawn = RedrawOneArea(id);
    // This is the refresh's tick too: the whole page now rather than a period later.
    if (drawn == kDCAreaNotDrawn) return RedrawContent();
    result |= drawn;
  }
  return result;
}

uint32_t CDCView::RedrawOneArea(uint64_t id) {
  CAnnoLayer* layer = FindLayer(content_layer_id_);
  CDCDocObserver* observer = document_ != nullptr ? document_->Observer() : nullptr;
  if (layer == nullptr || observer == nullptr) return kDCAreaNotDrawn;
  const std::shared_ptr<CDCPage> page = document_->GetActivePage();
  uint32_t color = 0;
  float alpha = 0;
  document_->GetPageBackground(&color, &alpha);
  const std::optional<DCContentState> state = ContentStateOf(*layer, page.get(), color, alpha);
  CDCContentRecord::Entry* entry =
      state && content_record_.Matches(*state) ? content_record_.Find(id) : nullptr;
  // Where the full redraw would now leave the object out, only it can say what goes.
  if (entry == nullptr || !entry->drew || !StillInView(*entry, observer->GetVisiblePageRect())) {
    return kDCAreaNotDrawn;
  }
  CAnnoLayerDrawSession session(layer);
  const uint32_t result = RedrawOldAndNewAreas(session, *entry, color, alpha, content_record_);
  return result == kDCAreaNotDrawn ? kDCAreaNotDrawn : (result | session.End());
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
  ReportSelectedObject(selection);
  return result | session.End();
}

uint32_t CDCView::RequestRefresh() {
  full_redraw_owed_ = true;
  refresh_merge_->SetPending();
  return kOk;
}

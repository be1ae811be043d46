// Pictures made outside the document: the capture states of objects the drawables do not draw
// and of images, the render requests they queue (one per distinct request), and the end of a
// captured transform.
#include <string>
#include <vector>

#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/doc/dc_doc.h"

using wbsdk::data::IWBObj;
using wbsdk::data::WBMatrix;
using wbsdk::data::kWBObjImage;

namespace {

// Past this many image pictures on one visit of a page, images wait for the next visit.
constexpr uint32_t kMaxImageRequestsPerPage = 100;

// Moves an object toward waiting for its picture; true when a request is due.
template <typename GetState, typename SetState>
bool EnterWaiting(GetState get_state, SetState set_state) {
  uint32_t state = get_state();
  if (state == kDCCaptureIdle || state == kDCCaptureFailed) {
    set_state(kDCCaptureAsked);
    state = kDCCaptureAsked;
  }
  // Waiting already, or the picture is there.
  if (state != kDCCaptureAsked) return false;
  set_state(kDCCaptureWaiting);
  return true;
}

// A reference for the walks that take shared drawables, also for one no shared pointer owns.
std::shared_ptr<CDCObj> SharedRef(CDCObj* obj) {
  if (std::shared_ptr<CDCObj> owned = obj->weak_from_this().lock()) return owned;
  return std::shared_ptr<CDCObj>(std::shared_ptr<CDCObj>(), obj);
}

WBMatrix ToMatrix(const tagAnnoTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

}  // namespace

void CDCDoc::CaptureObjectTransform(CDCObj* obj) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (obj == nullptr) return;
  const bool due = EnterWaiting([obj] { return obj->GetTransformState(); },
                                [obj](uint32_t state) { obj->SetTransformState(state); });
  if (due) QueueRenderRequest(obj, kDCRenderKindTransform);
}

void CDCDoc::CaptureImage(CDCObj* obj) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (obj == nullptr) return;
  const std::shared_ptr<IWBObj> data = obj->GetWBObj();
  const bool due = EnterWaiting([&data] { return GetObjImageLocalState(data); },
                                [&data](uint32_t state) { SetObjImageLocalState(data, state); });
  if (due) QueueRenderRequest(obj, kDCRenderKindImage);
}

void CDCDoc::QueueRenderRequest(CDCObj* obj, uint32_t kind) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (obj == nullptr) return;
  const std::string doc_id = GetWBDocId(document_);
  const uint64_t page_id = GetActivePageID();
  const uint64_t obj_id = obj->GetObjID();
  // A request names a page: none without an active one.
  if (doc_id.empty() || page_id == 0 || page_id == kDCNoElementId || obj_id == kDCNoObjId) return;
  DCRenderRequest request;
  request.kind = kind;
  request.object_id = obj_id;
  request.doc_id = doc_id;
  request.page_id = std::to_string(page_id);
  wbsdk::data::CWBData* registry = DataRegistry();
  if (registry == nullptr) return;

  if (!obj->IsRenderable()) {
    request.request_type = kDCRenderTypeObject;
    std::vector<uint64_t> ids{obj_id};
    const std::vector<uint64_t> below = CollectDescendantIds(SharedRef(obj));
    ids.insert(ids.end(), below.begin(), below.end());
    WBMatrix world{};
    const bool in_parent = obj->GetParentElement() != nullptr;
    if (in_parent) world = ToMatrix(obj->GetWorldTransform());
    if (registry->CreateWBDataAddObj(doc_id, page_id, ids, in_parent ? &world : nullptr,
                                     request.payload) != 0) {
      request.payload.clear();
    }
  } else if (obj->GetObjType() == kWBObjImage) {
    const std::shared_ptr<CDCPage> active = GetActivePage();
    if (active == nullptr || active->ImageRequestCount() > kMaxImageRequestsPerPage) return;
    const std::shared_ptr<IWBObj> data = obj->GetWBObj();
    const auto image = data != nullptr ? data->QueryImage() : nullptr;
    if (image == nullptr) return;
    request.request_type = kDCRenderTypeImage;
    if (image->GetAttr49(request.payload) != 0) request.payload.clear();
  } else {
    return;  // drawn by the drawables themselves: no picture to make
  }

  if (render_requests_.count(request) != 0) return;
  render_queue_.push_back(render_requests_.insert(std::move(request)).first);
}

void CDCDoc::EndObjTransform(const std::shared_ptr<CDCObj>& obj) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (obj != nullptr && obj->OnTransformUpdated(this, false)) {
    Notify(kDCDocEventObjectChanged, {});
  }
}

const DCRenderRequest* CDCDoc::OldestRenderRequest() const {
  return render_queue_.empty() ? nullptr : &*render_queue_.front();
}

void CDCDoc::PopRenderRequest() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (render_queue_.empty()) return;
  const auto oldest = render_queue_.front();
  render_queue_.pop_front();
  render_requests_.erase(oldest);
}

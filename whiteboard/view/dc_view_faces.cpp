// The view's small faces: the tools' owner (objects, layers, the window handle, the selection),
// the file observer and saver, the layers' resize report, the capturer, the controller's queries
// and requests, and the indicator manager's canvas bounds.
#include "whiteboard/view/dc_view.h"

#include <cmath>

#include "render/anno_bitmap.h"
#include "wbsdk/src/data/wb_doc.h"

namespace {

// The save notice of the whiteboard's mode goes to the bundle's main object.
constexpr uint32_t kEventSaveResult = 17;
// Zero means success throughout these methods and this is the plain failure value. Because it is a
// set bit, results can be joined with `|` without losing a failure.
constexpr uint32_t kFailed = 1;

using AppObserverOp = uint32_t (CAnnoViewObserver::*)(uint64_t, uint64_t);

// One of the application's slots, handed the values unchanged; 1 without observer.
uint32_t HandToApp(CAnnoViewObserver* observer, AppObserverOp op, uint64_t a, uint64_t b) {
  // The observer's own result comes back as it is, so a caller cannot tell a missing observer from
  // one that answered 1 itself.
  return observer != nullptr ? (observer->*op)(a, b) : kFailed;
}

}  // namespace

// ---- CAnnoCmdObserver ----------------------------------------------------------------------------

// The whiteboard makes drawables (CreateDCObj), never the classic objects.
CAnnoRefPtr<CAnnoObj> CDCView::CreateObj(uint32_t) { return {}; }

CAnnoLayer* CDCView::CreateLayer(const tagAnnoLayerDesc& desc) {
  return compositor_ != nullptr ? compositor_->CreateLayer(&desc) : nullptr;
}

void* CDCView::GetWindowHandle() { return window_ != nullptr ? window_->GetCanvasView() : nullptr; }

// The first three kinds use the ids the view keeps and ignore `layer_id`, which counts only for
// `kAnnoLayerById`. An unknown kind gives null, so callers must check the result.
CAnnoLayer* CDCView::GetLayer(uint32_t layer_number, uint32_t layer_id) {
  switch (layer_number) {
    case kContentLayerKind:
      return FindLayer(content_layer_id_);
    case kThirdLayerKind:
      return FindLayer(third_layer_id_);
    case kFeedbackLayerKind:
      return FindLayer(feedback_layer_id_);
    case kAnnoLayerById:
      return FindLayer(layer_id);
    default:
      return nullptr;
  }
}

CAnnoNameTag* CDCView::GetNameTag(uint32_t) { return nullptr; }

std::shared_ptr<CDCObj> CDCView::CreateDCObj(uint32_t object_type) {
  // The new object needs the document's SDK client, so without a document there is nothing to
  // build it with.
  if (document_ == nullptr) return nullptr;
  return CDCDoc::CreateObj(document_->SDKClient(), object_type);
}

std::shared_ptr<CDCObjs> CDCView::GetDCSelection(bool flag) {
  return document_ != nullptr ? document_->GetSelection(flag, false) : nullptr;
}

// ---- CAnnoFileObserver ---------------------------------------------------------------------------

uint32_t CDCView::GetFrame(tagAnnoRect* frame) {
  // The rectangle comes from the view state, whereas GetFrameAndCanvasView reads the window's
  // content rectangle. A null `frame` is accepted and still counts as success.
  if (frame != nullptr) *frame = view_state_.rect;
  return 0;
}

// ---- CAnnoFileSaverObserver ----------------------------------------------------------------------

uint32_t CDCView::OnSaveResult(tagAnnoSaveRequest& request) {
  if (settings_.mode != kAnnoModeWhiteboard) {
    return SendViewEvent(kEventSaveResult, AnnoWBBridgeWord(&request), 0);
  }
  // The result of this call is not passed on: in whiteboard mode the saver gets 0 whatever the
  // main object does with the notice.
  AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kMain), kWBMainSaveNotice,
                   {AnnoWBBridgeWord(&request)});
  return 0;
}

uint32_t CDCView::GetSaveSize(uint64_t& packed_size) {
  const DCCanvasSize size = GetCanvasPixelSize();
  // The casts cut fractions toward zero before packing, so a canvas 1920.75 wide is saved as 1920.
  packed_size = AnnoPackSize(static_cast<int32_t>(size.width), static_cast<int32_t>(size.height));
  return 0;
}

// Scale and offset are the caller's, not those of the view state, so a save can be framed
// differently from what is on screen.
CAnnoTransform CDCView::GetSaveTransform(float scale, const tagAnnoPointF& offset) {
  return CAnnoTransform(GetPageDeviceTransform(scale, offset));
}

// ---- CAnnoLayerObserver ----------------------------------------------------------------------------

int32_t CDCView::OnLayerResized(uint64_t, uint32_t layer_id) {
  // A resized layer comes with a fresh context: it needs the transform again, then the content.
  CAnnoLayer* layer = FindLayer(layer_id);
  uint32_t result = 0;
  if (layer != nullptr && layer->DeviceContext() != nullptr) {
    result |= layer->DeviceContext()->SetTransform(CAnnoTransform(GetDeviceTransform()));
  }
  // The redraw runs even when the layer was not found or its transform failed, and a failure of
  // either step stays in the joined result.
  return static_cast<int32_t>(result | RedrawContent());
}

// ---- CAnnoCapturerObserver -------------------------------------------------------------------------

CAnnoLayer* CDCView::GetCaptureLayer() { return FindLayer(content_layer_id_); }

void CDCView::OnCapturedContent(tagAnnoContent* content) {
  if (app_observer_ != nullptr) app_observer_->ViewObserverOp2(AnnoWBBridgeWord(content), 0);
}

// ---- CAnnoWBControllerObserver ---------------------------------------------------------------------

// Controller events are handled with the view's input handling.

uint32_t CDCView::GetFrameAndCanvasView(tagAnnoRect* frame, CAnnoCanvasView** canvas_view) {
  // Checked before either output is written, so a failure leaves both as the caller had them. Each
  // output may be null when it is not wanted.
  if (window_ == nullptr) return kFailed;
  if (frame != nullptr) *frame = window_->GetContentRect();
  if (canvas_view != nullptr) *canvas_view = window_->GetCanvasView();
  return 0;
}

namespace {

// The pages of a document bound to its data-model document; none otherwise.
std::vector<DCPageState> BoundPageStates(CDCDoc* document) {
  // An absent or unbound document gives an empty list, so the three queries below loop over it
  // without checks of their own.
  std::vector<DCPageState> states;
  if (document != nullptr && document->SDKDocument() != nullptr) document->GetPageStates(states);
  return states;
}

}  // namespace

uint32_t CDCView::GetPageIds(std::vector<uint64_t>& page_ids) {
  // Ids are added after what the caller's vector already holds: with two entries and three pages
  // it ends with five. No document adds nothing and still returns 0.
  for (const DCPageState& state : BoundPageStates(document_)) page_ids.push_back(state.page_id);
  return 0;
}

uint32_t CDCView::GetPageStates(std::vector<DCPageState>& states) {
  const std::vector<DCPageState> found = BoundPageStates(document_);
  states.insert(states.end(), found.begin(), found.end());
  return 0;
}

// The return value is the page's state, not a success code. An unknown page gives 0, which looks
// the same as a page whose state is 0.
uint32_t CDCView::GetPageState(uint64_t page_id) {
  for (const DCPageState& state : BoundPageStates(document_)) {
    if (state.page_id == page_id) return state.state;
  }
  return 0;
}

uint32_t CDCView::RenderPageByIndex(uint32_t index, uint64_t* page_id, uint32_t* colour,
                                    uint64_t value) {
  std::shared_ptr<CDCPage> page =
      document_ != nullptr ? document_->GetPageByVisibleIndex(index) : nullptr;
  if (page == nullptr) return kFailed;
  const uint64_t id = GetWBPageId(page->Page());
  // Written before rendering, so the caller has the id even when the image then fails. With no
  // page at this index it stays untouched.
  if (page_id != nullptr) *page_id = id;
  return RenderPageImage(id, page, colour, value);
}

uint32_t CDCView::RenderPageById(uint64_t page_id, uint32_t* colour, uint64_t value) {
  std::shared_ptr<CDCPage> page = document_ != nullptr ? document_->GetPageByID(page_id) : nullptr;
  if (page == nullptr) return kFailed;
  return RenderPageImage(page_id, page, colour, value);
}

uint32_t CDCView::GetViewState(DCViewState* view_state) {
  if (view_state != nullptr) *view_state = view_state_;
  return 0;
}

// Slots 8 to 14 are the application's: handed on unchanged.
uint32_t CDCView::RequestPage(uint64_t a, uint64_t b) {
  return HandToApp(app_observer_, &CAnnoViewObserver::ViewObserverOp7, a, b);
}
uint32_t CDCView::Report783(uint64_t a, uint64_t b) {
  return HandToApp(app_observer_, &CAnnoViewObserver::ViewObserverOp8, a, b);
}
uint32_t CDCView::GetCachedAnswer(uint64_t a, uint64_t b) {
  return HandToApp(app_observer_, &CAnnoViewObserver::ViewObserverOp9, a, b);
}
// The operation numbers drop from 9 back to 3 here, so a slot's partner cannot be worked out from
// its position in this list.
uint32_t CDCView::CheckRosterComplete(uint64_t a, uint64_t b) {
  return HandToApp(app_observer_, &CAnnoViewObserver::ViewObserverOp3, a, b);
}
uint32_t CDCView::GetUserInfo(uint64_t a, uint64_t b) {
  return HandToApp(app_observer_, &CAnnoViewObserver::ViewObserverOp4, a, b);
}
uint32_t CDCView::Report781(uint64_t a, uint64_t b) {
  return HandToApp(app_observer_, &CAnnoViewObserver::ViewObserverOp5, a, b);
}
uint32_t CDCView::AppOperation6(uint64_t a, uint64_t b) {
  return HandToApp(app_observer_, &CAnnoViewObserver::ViewObserverOp6, a, b);
}

uint32_t CDCView::SetIndicatorsEnabled(bool enabled) {
  if (indicator_mgr_ == nullptr) return kFailed;
  // Turned off, the others' indicators go at once rather than when they idle out.
  if (!enabled) indicator_mgr_->ExpireIndicators(true);
  // Comes after the expiry, which therefore runs before the manager is told to stop. Turning
  // indicators on skips the expiry.
  indicator_mgr_->SetEnabled(enabled);
  return 0;
}

uint32_t CDCView::GetIndicatorsEnabled(bool* enabled) {
  if (indicator_mgr_ == nullptr) return kFailed;
  if (enabled != nullptr) *enabled = indicator_mgr_->IsEnabled();
  return 0;
}

uint32_t CDCView::GetDocAttr62(bool* value) {
  if (document_ == nullptr) return kFailed;
  bool flag = false;
  // The cast of a null pointer is null, so an unbound document takes the same path as one of
  // another type.
  const auto* doc = dynamic_cast<const wbsdk::data::CWBDoc*>(document_->SDKDocument().get());
  // A failed read resets the flag in case the call had already written it. The caller then gets
  // false with result 0; only a missing document returns 1.
  if (doc == nullptr || doc->GetAttr62(flag) != 0) flag = false;
  if (value != nullptr) *value = flag;
  return 0;
}

// ---- CWbIndicatorMgrObserver -----------------------------------------------------------------------

tagAnnoRectF CDCView::GetCanvasBounds() {
  // The size keeps its fractions here, unlike in GetSaveSize.
  const DCCanvasSize size = GetCanvasPixelSize();
  return {0, 0, size.width, size.height};
}

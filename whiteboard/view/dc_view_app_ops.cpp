// What the whiteboard application's own operations ask of the view: the file saver and saving, the
// host window and share rectangle, leaving a document, the capturer's parameter and the state the
// application reads back (canvas geometry, followed user, loading mark, document attribute 62).
#include <cmath>
#include <cstring>

#include "engine/anno_app_base.h"
#include "engine/anno_log.h"
#include "render/anno_device_context.h"
#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/view/dc_page_to_context.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kFailed = 1;

// Pages whose hidden flag is clear, in document order: the pages a save numbers from 1.
uint32_t VisiblePageCount(CDCDoc& document) {
  uint32_t count = 0;
  while (document.GetPageByVisibleIndex(count + 1) != nullptr) ++count;
  return count;
}

}  // namespace

// ---- The file saver and saving ------------------------------------------------------------------

uint32_t CDCView::CreateFileSaver() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (file_saver_ != nullptr) return 0;
  if (factories_.file_saver) file_saver_ = factories_.file_saver();
  if (file_saver_ == nullptr) {
    ANNO_LOG_ERROR("[CDCView::CreateFileSaver] no file saver could be made");
    return kFailed;
  }
  file_saver_->SetObserver(this);
  return 0;
}

void CDCView::DestroyFileSaver() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (file_saver_ == nullptr) return;
  // An export's end may still be reading the observer: it hears nothing from now on.
  file_saver_->ClearObserver();
  file_saver_.reset();
}

uint32_t CDCView::SaveToFile(tagAnnoSaveRequest& request, CDCDoc* document) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (file_saver_ == nullptr || document == nullptr) return kFailed;
  const AnnoSavePageDrawer draw = [document](uint32_t page_number, CAnnoDeviceContext& context) {
    const std::shared_ptr<CDCPage> page = document->GetPageByVisibleIndex(page_number);
    if (page == nullptr) return kFailed;
    return DrawPageToContext(context, page, document->GetPageViewRect(GetWBPageId(page->Page())));
  };
  const tagAnnoSavePageView seen{view_state_.scale, {view_state_.offset.x, view_state_.offset.y}};
  return file_saver_->Save(request, VisiblePageCount(*document), draw, seen);
}

// ---- Presenting and the content layer -----------------------------------------------------------

uint32_t CDCView::Refresh() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (compositor_ == nullptr) return 0;  // nothing is shown yet
  uint32_t result = RedrawContent();
  if (compositor_->Refresh() != 0) result |= kFailed;
  return result;
}

uint32_t CDCView::ClearContentLayer(uint32_t color, float alpha) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CAnnoLayer* layer = FindLayer(content_layer_id_);
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return kFailed;
  uint32_t result = context->ClearAndInvalidate(&color, alpha);
  result |= session.End();
  // The objects drawn before are gone from the layer: a changed one cannot be drawn by its area.
  content_record_.Forget();
  return result;
}

void CDCView::ExpireIndicators() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (indicator_mgr_ != nullptr) indicator_mgr_->ExpireIndicators(false);
}

// ---- The host's records -------------------------------------------------------------------------

void CDCView::SetShareRect(const uint8_t* record) {
  if (record == nullptr) return;
  share_rect_.assign(record, record + kShareRectRecordSize);
  uint64_t bundle_word = 0;
  std::memcpy(&bundle_word, record + kShareRectBundleWordOffset, sizeof bundle_word);
  controller_.ForwardToProxy14(bundle_word);
}

void CDCView::SetHostWindow(uint64_t window, const tagAnnoRect& frame) {
  host_window_ = window;
  host_frame_ = frame;
}

void CDCView::SetDocId(const std::string& doc_id) { controller_.SetDocId(doc_id); }

uint32_t CDCView::SetCaptureParameter(uint64_t, uint64_t) {
  // The capturer takes the host's two words without using them: what matters is that one is set.
  return capturer_ != nullptr ? 0 : kFailed;
}

// ---- The bridge and the users -------------------------------------------------------------------

void CDCView::LinkControllerObserver() {
  controller_.SetObserver(this);
  // Linked once the bridge has been opened for this canvas: a later open leaves it as it is.
  canvas_set_up_ = true;
}

void CDCView::ClearUsers() {
  WB_ASSERT_WHITEBOARD_THREAD();
  controller_.ResetUserState();
  controller_.SetFollowState(kDCFollowNone);
}

bool CDCView::IsDocLoading() const { return controller_.IsDocLoadingAnnounced(); }

std::optional<uint32_t> CDCView::FollowedUserIndex() const {
  const std::shared_ptr<const wbsdk::user::UserInfo_s>& followed = controller_.FollowedUser();
  if (followed == nullptr) return std::nullopt;
  return followed->user_index;
}

std::optional<uint8_t> CDCView::ControllerObserverFlag() {
  CAnnoWBControllerObserver* observer = controller_.Observer();
  if (observer == nullptr) return std::nullopt;
  bool value = false;
  observer->GetDocAttr62(&value);  // false when the attribute cannot be read
  return static_cast<uint8_t>(value ? 1 : 0);
}

// ---- What the application reads -----------------------------------------------------------------

DCCanvasGeometry CDCView::CanvasGeometry() const {
  return {view_state_.offset.x, view_state_.offset.y, FrameWidth(), FrameHeight(),
          view_state_.scale};
}

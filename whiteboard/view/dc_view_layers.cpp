// The whiteboard view's canvas: making and tearing down the window, compositor, layers and
// indicators, the viewport transform from page coordinates to layer pixels, resizing, the layers'
// image caches and the offscreen page images.
#include <cmath>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "platform/mac/anno_canvas_view.h"
#include "render/anno_bitmap.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/text/dc_text_input.h"
#include "whiteboard/view/dc_page_to_context.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
constexpr tagAnnoTransform kIdentity{1, 0, 0, 1, 0, 0};
// Layers start transparent; the content layer is cleared to the page colour when drawn.
constexpr uint32_t kLayerClearColor = 0xFFFFFF;
constexpr float kLayerClearAlpha = 0.0f;
// View event 0: the canvas view the host embeds (0 when it goes).
constexpr uint32_t kViewEventCanvasView = 0;

// A scale factor that can multiply or divide: finite and not counting as zero.
bool IsUsableFactor(float value) { return std::isfinite(value) && !CountsAsZero(value); }

float BackingScale() { return GetDpiScale().BackingScale(); }

uint64_t PackFrameSize(const DCViewState& state) {
  return AnnoPackSize(state.Width(), state.Height());
}

// The window's canvas goes, then the window, which reports to nobody any more.
uint32_t DisposeWindow(std::unique_ptr<CAnnoWindow>& window) {
  const uint32_t result = window->DisposeCanvas();
  window->SetObserver(nullptr);
  window.reset();
  return result;
}

}  // namespace

// ---- Canvas window, compositor and layers -------------------------------------------------------

uint32_t CDCView::CreateLayers() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (window_ != nullptr) return kOk;
  window_ = factories_.window(settings_);
  if (window_ == nullptr) {
    ANNO_LOG_WARNING("[CDCView::CreateLayers] no canvas window could be made");
    return kFailed;
  }
  window_->SetObserver(static_cast<CAnnoWindowObserver*>(this));
  uint32_t result = window_->CreateCanvas(&view_state_);
  result |= GetDpiScale().SetScale(view_state_.scale);
  CAnnoCanvasView* canvas_view = window_->GetCanvasView();
  compositor_ = factories_.compositor(&settings_, canvas_view);
  if (compositor_ == nullptr) {
    // A window without compositor would answer every later call as made already while nothing
    // can ever be drawn: it goes again, and the next call tries anew.
    ANNO_LOG_WARNING("[CDCView::CreateLayers] no compositor for the canvas");
    DisposeWindow(window_);
    return kFailed;
  }
  result |= static_cast<uint32_t>(compositor_->Start());
  result |= static_cast<uint32_t>(compositor_->Resize(PackFrameSize(view_state_)));
  indicator_mgr_ = std::make_unique<CWbIndicatorMgr>(compositor_.get(),
                                                     static_cast<CWbIndicatorMgrObserver*>(this));
  result |= CreateLayer(kFeedbackLayerKind, &feedback_layer_id_);
  result |= CreateLayer(kContentLayerKind, &content_layer_id_);
  if (canvas_view != nullptr) {
    result |= SendViewEvent(kViewEventCanvasView, 0, reinterpret_cast<uintptr_t>(canvas_view));
  }
  return result;
}

uint32_t CDCView::DestroyLayers() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (window_ == nullptr) return kOk;
  uint32_t result = kOk;
  result |= ReleaseCurrentTool();
  current_tool_ = nullptr;
  result |= SendViewEvent(kViewEventCanvasView, 0, 0);
  if (indicator_mgr_ != nullptr) {
    // The indicators' layers belong to the compositor: they go before it does.
    indicator_mgr_->DestroyLayers();
    indicator_mgr_.reset();
  }
  RemoveLayer(&content_layer_id_);
  RemoveLayer(&third_layer_id_);
  RemoveLayer(&feedback_layer_id_);
  if (compositor_ != nullptr) {
    result |= static_cast<uint32_t>(compositor_->Stop());
    compositor_->RemoveAllLayers();
    compositor_.reset();
  }
  return result | DisposeWindow(window_);
}

uint32_t CDCView::CreateLayer(uint32_t kind, uint32_t* id) {
  if (compositor_ == nullptr || id == nullptr) return kFailed;
  if (*id == kNoLayer) {
    const DCCanvasSize size = GetCanvasPixelSize();
    // A window of no pixels yet: the layer is made once it has some.
    if (CountsAsZero(size.width) || CountsAsZero(size.height)) return kFailed;
    const tagAnnoLayerDesc desc{.rect = {0, 0, size.width, size.height},
                                .pixel_format = kAnnoPixelFormatBgra,
                                .z_order = kind,
                                .clear_color = kLayerClearColor,
                                .clear_alpha = kLayerClearAlpha,
                                .hidden = 0,
                                .scalable = 1};
    CAnnoLayer* layer = compositor_->CreateLayer(&desc);
    if (layer == nullptr) {
      ANNO_LOG_WARNING("[CDCView::CreateLayer] no layer of kind %u for %f x %f pixels", kind,
                       size.width, size.height);
      return kFailed;
    }
    *id = layer->LayerId();
    layer->SetObserver(static_cast<CAnnoLayerObserver*>(this));
  } else if (FindLayer(*id) == nullptr) {
    return kFailed;
  }
  SetLayerTransform(*id, GetDeviceTransform());
  return kOk;
}

void CDCView::RemoveLayer(uint32_t* id) {
  if (id == nullptr || *id == kNoLayer) return;
  if (CAnnoLayer* layer = FindLayer(*id)) {
    layer->SetObserver(nullptr);
    compositor_->DestroyLayer(*id);
  }
  *id = kNoLayer;
}

std::vector<CAnnoLayer*> CDCView::GetLayerObjects() {
  std::vector<CAnnoLayer*> layers;
  for (uint32_t id : {content_layer_id_, feedback_layer_id_, third_layer_id_}) {
    if (CAnnoLayer* layer = FindLayer(id)) layers.push_back(layer);
  }
  return layers;
}

// ---- The viewport transform ---------------------------------------------------------------------

tagAnnoTransform CDCView::GetDeviceTransform() const {
  return GetPageDeviceTransform(view_state_.scale, view_state_.offset);
}

tagAnnoTransform CDCView::GetPageDeviceTransform(float scale, const tagAnnoPointF& offset) const {
  if (!IsUsableFactor(scale) || !IsUsableFactor(magnification_)) return kIdentity;
  const float factor = scale * magnification_;
  tagAnnoTransform transform{factor, 0, 0, factor, offset.x, offset.y};
  if (window_ == nullptr) return transform;
  const float b = BackingScale();
  if (!IsUsableFactor(b)) return transform;
  // Layers are bitmaps whose y axis points up: flip about the canvas height, in pixels.
  const auto height = static_cast<float>(window_->GetContentRect().bottom -
                                         window_->GetContentRect().top);
  transform.tx = offset.x * b;
  transform.ty = height * b - offset.y * b;
  transform.a = factor * b;
  transform.d = -b * factor;
  return transform;
}

void CDCView::SetLayerTransform(uint32_t layer_id, const tagAnnoTransform& transform) {
  CAnnoLayer* layer = FindLayer(layer_id);
  if (layer == nullptr || layer->DeviceContext() == nullptr) return;
  layer->DeviceContext()->SetTransform(CAnnoTransform(transform));
}

uint32_t CDCView::ApplyViewTransform() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (document_ != nullptr) {
    if (std::shared_ptr<CDCPage> page = document_->GetActivePage()) {
      document_->SetPageViewState(GetWBPageId(page->Page()), view_state_.scale,
                                  view_state_.offset.x, view_state_.offset.y);
      if (wbsdk::data::CWBPage* data_page = page->DataPage()) data_page->SetDirty(true);
    }
  }
  const tagAnnoTransform transform = GetDeviceTransform();
  for (uint32_t id : {feedback_layer_id_, third_layer_id_, content_layer_id_}) {
    SetLayerTransform(id, transform);
  }
  uint32_t result = RedrawSelection();
  result |= RedrawContent();
  CDCTextInput* input = CurrentTextInput();
  if (input != nullptr && input->IsEditing()) result |= input->UpdateMagnification(view_state_);
  result |= GetDpiScale().SetScale(view_state_.scale);
  // The bundle may not be there (yet): its report does not make the step fail.
  ReportScalePercent();
  return result;
}

uint32_t CDCView::ReportScalePercent() {
  const std::optional<int32_t> percent = FloatToInt32(view_state_.scale * 100.0);
  if (!percent) {
    ANNO_LOG_WARNING("[CDCView] scale %f has no percent to report", view_state_.scale);
    return 1;
  }
  return controller_.ReportScalePercent(*percent);
}

// ---- Page and view coordinates ------------------------------------------------------------------

tagAnnoRectF CDCView::GetVisiblePageRect() {
  const float factor = view_state_.scale * magnification_;
  // Without a usable factor the layers show the page unscaled (the identity transform).
  if (!IsUsableFactor(factor)) return {0, 0, FrameWidth(), FrameHeight()};
  const float left = -view_state_.offset.x / factor;
  const float top = -view_state_.offset.y / factor;
  return {left, top, left + FrameWidth() / factor, top + FrameHeight() / factor};
}

void CDCView::DocToView(float* x, float* y) {
  if (x == nullptr || y == nullptr) return;
  if (!IsUsableFactor(view_state_.scale) || !IsUsableFactor(magnification_)) return;
  const float factor = view_state_.scale * magnification_;
  *x = *x * factor + view_state_.offset.x;
  *y = *y * factor + view_state_.offset.y;
}

void CDCView::DocToView(tagAnnoPoint& point) {
  float x = static_cast<float>(point.x);
  float y = static_cast<float>(point.y);
  DocToView(&x, &y);
  const std::optional<int32_t> view_x = FloatToInt32(x);
  const std::optional<int32_t> view_y = FloatToInt32(y);
  if (!view_x || !view_y) return;  // beyond the integer range: left as it was
  point = {*view_x, *view_y};
}

// The tools work in page coordinates already; nothing to map back.
void CDCView::ViewToDoc(tagAnnoPoint&) {}

// ---- Sizes --------------------------------------------------------------------------------------

DCCanvasSize CDCView::GetCanvasPixelSize() const {
  if (window_ == nullptr) return {};
  const tagAnnoRect content = window_->GetContentRect();
  DCCanvasSize size{static_cast<float>(content.right - content.left),
                    static_cast<float>(content.bottom - content.top)};
  const float b = BackingScale();
  if (CountsAsZero(b)) return size;
  size.width *= b;
  size.height *= b;
  return size;
}

void CDCView::ResizeLayers() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (compositor_ == nullptr) return;
  compositor_->Resize(PackFrameSize(view_state_));
  const DCCanvasSize size = GetCanvasPixelSize();
  if (CountsAsZero(size.width) || CountsAsZero(size.height)) return;
  for (uint32_t id : {feedback_layer_id_, third_layer_id_, content_layer_id_}) {
    // A layer's resize observer redraws and may change layers: each one is looked up afresh.
    if (CAnnoLayer* layer = FindLayer(id)) layer->SetRect({0, 0, size.width, size.height});
  }
}

uint32_t CDCView::ResizeCapture() {
  if (capturer_ == nullptr) return kOk;
  const tagAnnoSize frame{view_state_.Width(), view_state_.Height()};
  if (frame.width < 1 || frame.height < 1) return kOk;
  const tagAnnoSize size = AnnoCaptureSizeForCanvas(frame);
  return static_cast<uint32_t>(capturer_->SetCaptureSize(&size));
}

// ---- Image caches, page images and the capturer -------------------------------------------------

uint32_t CDCView::CacheImage(const std::wstring& key, uint64_t owner_id) {
  for (CAnnoLayer* layer : GetLayerObjects()) {
    CAnnoDeviceContext* context = layer->DeviceContext();
    if (context == nullptr) return kFailed;
    context->FindOrAddCachedImage(key, owner_id);
  }
  return kOk;
}

uint32_t CDCView::RenderPageImage(uint64_t page_id, const std::shared_ptr<CDCPage>& page,
                                  uint32_t* colour, uint64_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (colour != nullptr) *colour = GetPageBackgroundColor(page ? page->Page() : nullptr);
  if (file_saver_ == nullptr || document_ == nullptr) return kFailed;
  const tagAnnoRectF visible = document_->GetPageViewRect(page_id);
  const DCPageViewState seen = document_->GetPageViewState(page_id);
  // The saver's observer is this view: its save transform is the page's device transform.
  const tagAnnoSavePageView view{seen.scale, {seen.offset_x, seen.offset_y}};
  void* const target = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
  return file_saver_->WithSaveBitmap(view, [&](CAnnoDeviceContext& context, CAnnoBitmap& bitmap) {
    return DrawPageToContext(context, page, visible) | file_saver_->DrawImage(&bitmap, target);
  });
}

uint32_t CDCView::StopCaptureThread() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (capturer_ == nullptr) return kOk;
  capturer_->Stop();
  capturer_.reset();
  return kOk;
}

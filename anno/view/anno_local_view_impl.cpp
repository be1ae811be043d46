// The local view's structure: construction and teardown, the canvas window with its compositor,
// name tags and layers, the view geometry, tool switching, and the host's requests about the
// window and the page background.
#include "anno/view/anno_local_view_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_viewer_doc.h"
#include "anno/view/anno_local_view_impl_p.h"
#include "engine/anno_app_parts.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"
#include "platform/mac/anno_canvas_view.h"
#include "render/anno_bitmap.h"

using namespace anno_local_view;

namespace {

// Global input masks of the canvas window.
constexpr uint32_t kAnyHook = 0;  // IsInputHooked: hooked at all
// UpdateGlobalHook both tests for this mask and hooks it, so a second spotlight tool finds its
// hook in place and leaves it alone.
constexpr uint32_t kSpotlightHook =
    kAnnoHookMoves | kAnnoHookLeft | kAnnoHookRight | kAnnoHookOther;

// The title kind the canvas window shows.
constexpr uint32_t kCanvasWindowTitle = 1;

// Each view layer's kind, by its index in layer_ids.
constexpr std::array<uint32_t, CAnnoLocalView::kLayerCount> kLayerKinds = {
    kLayerKindMain, kLayerKindFade, kLayerKindFeedback};
// ResizeLayers sets the layers in this order.
constexpr std::array<size_t, CAnnoLocalView::kLayerCount> kResizeOrder = {
    CAnnoLocalView::kFeedbackLayer, CAnnoLocalView::kFadeLayer, CAnnoLocalView::kMainLayer};

// The canvas until the application gives one.
constexpr tagAnnoRect kInitialCanvasRect{0, 0, 10, 10};
constexpr float kInitialViewScale = 1.0f;

// Guards the scales before they are multiplied or divided by. NaN, infinity and values that count
// as zero are refused; a negative factor passes.
bool IsUsableFactor(float value) { return std::isfinite(value) && !CountsAsZero(value); }

// The subtraction runs in 64 bits, so left -2,000,000,000 and right 2,000,000,000 give
// 4,000,000,000 instead of overflowing. A rect whose right lies before its left counts as 0 wide.
int64_t RectWidth(const tagAnnoRect& rect) {
  return std::max<int64_t>(0, int64_t{rect.right} - rect.left);
}
int64_t RectHeight(const tagAnnoRect& rect) {
  return std::max<int64_t>(0, int64_t{rect.bottom} - rect.top);
}

// The product is truncated, so a side of 101 at factor 1.5 is 151.5 and gives 151. A product
// outside the int32 range gives 0, which callers see as an empty canvas.
int32_t ScaledSide(int64_t side, float factor) {
  return FloatToInt32(static_cast<double>(side) * factor, FloatRounding::kTowardZero).value_or(0);
}

}  // namespace

// ---- Life ---------------------------------------------------------------------------------------

CAnnoLocalViewImpl::CAnnoLocalViewImpl(const CAnnoAppSettings& settings,
                                       tagAnnoLocalViewFactories factories)
    : settings_(settings),
      factories_(std::move(factories)),
      wb_controller_(settings),
      attendee_refresh_(*this),
      refresh_now_(*this, 0, AnnoMsClockNow()),
      refresh_merge_(&refresh_now_, kRefreshMergePeriodMs),
      animation_(*this) {
  // A factory left empty by the caller is the engine's own.
  if (!factories_.window) factories_.window = &CreateAnnoWindow;
  if (!factories_.compositor) factories_.compositor = &CreateCompositor;
  if (!factories_.name_tags) factories_.name_tags = &CreateAnnoNameTagPool;
  canvas_frame.rect = kInitialCanvasRect;
  canvas_frame.scale = kInitialViewScale;
  file_saver = CAnnoFileSaver::Create(false);
  // The saver calls back into this view for the size, the transform and the result, so the
  // destructor has to clear this registration.
  file_saver->SetObserver(this);
}

CAnnoLocalViewImpl::~CAnnoLocalViewImpl() {
  // Every timer stops before what its ticks use goes: a tick on the main queue must never meet
  // a half-torn view when the view is destroyed on another thread.
  animation_.StopTimer();
  refresh_merge_.Stop();
  attendee_refresh_.StopTimer();
  // The tools outlive the view in their tool set: they must not call it any more.
  if (current_tool != nullptr && current_tool->Owner() == this) current_tool->SetOwner(nullptr);
  current_tool = nullptr;
  // Whatever the application left: tags before the compositor that holds their layers, the
  // compositor before the window whose view it presents into.
  name_tags.reset();
  if (compositor_ != nullptr) {
    // RemoveLayer writes kNoLayer into the array this loop walks. That changes values but not the
    // array's size, so the iteration stays valid, and slots without a layer are skipped there.
    for (uint32_t layer_id : layer_ids) RemoveLayer(layer_id);
    DisposeCompositor();
  }
  if (window != nullptr) {
    window->DisposeCanvas();
    window->SetObserver(nullptr);
    window.reset();
  }
  if (file_saver != nullptr) file_saver->ClearObserver();
  observer = nullptr;
  document = nullptr;
  viewer_document = nullptr;
}

// ---- Shared helpers -----------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::Report(uint32_t event, uint64_t data, uint64_t value) {
  // Callers OR this into their own result, so without an observer an operation reports failure
  // even when its other steps worked. The record lives on this stack frame: an observer that needs
  // it later must copy it.
  if (observer == nullptr) return kFailed;
  tagAnnoViewEvent record{data, value};
  return observer->OnViewEvent(event, &record);
}

uint32_t CAnnoLocalViewImpl::EndToolEditing() {
  return current_tool != nullptr ? current_tool->EndEditing() : kOk;
}

bool CAnnoLocalViewImpl::ToolIsDrawing() const {
  return current_tool != nullptr && current_tool->DrawingState() != kAnnoToolIdle;
}

uint32_t CAnnoLocalViewImpl::GetToolType() {
  return current_tool != nullptr ? current_tool->ToolType() : kToolNone;
}

// ---- Geometry -----------------------------------------------------------------------------------

float CAnnoLocalViewImpl::BackingScale() { return GetDpiScale().BackingScale(); }

// A content rect of 800 x 600 at backing factor 2 gives 1600 x 1200. An unusable factor is taken
// as 1, so the size is then that of the content rect.
tagAnnoSize CAnnoLocalViewImpl::GetWindowPixelSize() const {
  if (window == nullptr) return {0, 0};
  const tagAnnoRect content = window->GetContentRect();
  const int64_t width = RectWidth(content);
  const int64_t height = RectHeight(content);
  const float factor = BackingScale();
  if (!IsUsableFactor(factor)) return {ScaledSide(width, 1.0f), ScaledSide(height, 1.0f)};
  return {ScaledSide(width, factor), ScaledSide(height, factor)};
}

// The same size as GetWindowPixelSize but not truncated: 101 wide at factor 1.5 stays 151.5 here
// and is 151 there. Without a window it is empty, which keeps EnsureLayer from making a layer.
tagAnnoRectF CAnnoLocalViewImpl::LayerRectF() const {
  if (window == nullptr) return {0, 0, 0, 0};
  const tagAnnoRect content = window->GetContentRect();
  float factor = BackingScale();
  if (!IsUsableFactor(factor)) factor = 1.0f;
  return {0, 0, static_cast<float>(RectWidth(content)) * factor,
          static_cast<float>(RectHeight(content)) * factor};
}

uint32_t CAnnoLocalViewImpl::GetCanvasPixelSize(uint32_t& width, uint32_t& height) {
  const tagAnnoSize size = GetWindowPixelSize();
  width = static_cast<uint32_t>(size.width);
  height = static_cast<uint32_t>(size.height);
  return kOk;
}

tagAnnoTransform CAnnoLocalViewImpl::GetTransform() const {
  return ViewTransform(canvas_frame.scale, canvas_frame.offset);
}

// With scale 2, offset (10, 20), backing factor 2 and content height 600, a becomes 4, d becomes
// -4, tx 20 and ty 600 * 2 - 20 * 2 = 1160. The document point (5, 5) then lands at (40, 1140),
// which is 60 device pixels below the top edge at 1200, as its view y of 30 requires.
tagAnnoTransform CAnnoLocalViewImpl::ViewTransform(float scale, const tagAnnoPointF& offset) const {
  tagAnnoTransform transform = kAnnoIdentityTransform;
  // An unusable scale drops the offset too, but the backing factor and the flip below still apply
  // to the identity.
  if (IsUsableFactor(scale)) {
    transform.a = scale;
    transform.d = scale;
    transform.tx = offset.x;
    transform.ty = offset.y;
  }
  // Without a window there is no height to flip about, so the result stays in view units with y
  // pointing down. An unusable backing factor ends the same way.
  if (window == nullptr) return transform;
  const float factor = BackingScale();
  if (!IsUsableFactor(factor)) return transform;
  // Device pixels of a layer whose y axis points up: flip about the canvas height.
  const auto height = static_cast<float>(RectHeight(window->GetContentRect()));
  transform.tx *= factor;
  transform.ty = height * factor - transform.ty * factor;
  transform.a *= factor;
  transform.d = -factor * transform.d;
  return transform;
}

// ---- File saver ---------------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::OnSaveResult(tagAnnoSaveRequest& request) {
  // The request travels as an address inside the event's data word, so the receiver has to cast it
  // back.
  return Report(kEventFileSaver, reinterpret_cast<uintptr_t>(&request), 0);
}

uint32_t CAnnoLocalViewImpl::GetSaveSize(uint64_t& packed_size) {
  const tagAnnoSize size = GetWindowPixelSize();
  packed_size = AnnoPackSize(size.width, size.height);
  return kOk;
}

// Only the scale and offset are the caller's. The backing factor and the height for the flip still
// come from the current window, so saving depends on the window as it is at that moment.
CAnnoTransform CAnnoLocalViewImpl::GetSaveTransform(float scale, const tagAnnoPointF& offset) {
  return CAnnoTransform(ViewTransform(scale, offset));
}

// The result is in view units, without the backing factor or the y flip of ViewTransform. At scale
// 2 and offset (10, 20), the document point (5, 5) gives (20, 30).
tagAnnoPointF CAnnoLocalViewImpl::DocPointToView(const tagAnnoPointF& doc_point) {
  const float scale = canvas_frame.scale;
  if (!IsUsableFactor(scale)) return {0, 0};
  return {doc_point.x * scale + canvas_frame.offset.x, doc_point.y * scale + canvas_frame.offset.y};
}

// Maps as DocPointToView does but truncates to integers: 5 at scale 1.5 and offset 0 is 7.5 and
// gives 7. Both coordinates change or neither does.
void CAnnoLocalViewImpl::DocToView(tagAnnoPoint& point) {
  const float scale = canvas_frame.scale;
  if (!IsUsableFactor(scale)) return;
  const auto map = [&](int32_t value, float offset) {
    return FloatToInt32(static_cast<double>(value) * scale + offset, FloatRounding::kTowardZero);
  };
  const auto x = map(point.x, canvas_frame.offset.x);
  const auto y = map(point.y, canvas_frame.offset.y);
  if (!x || !y) return;  // beyond the integer range: left as it was
  point = {*x, *y};
}

// The mapping works on copies, so the caller's point stays as it was when the mapping fails. The
// caller gets no sign of that.
void CAnnoLocalViewImpl::ViewToDoc(tagAnnoPoint& point) {
  int32_t x = point.x;
  int32_t y = point.y;
  if (MapViewPoint(x, y)) point = {x, y};
}

// Inverse of DocToView: at scale 2 and offset 10, a view value of 30 gives (30 - 10) / 2 = 10.
// Integer points need not survive a round trip: at scale 0.5 and offset 0, document 5 becomes view
// 2, which maps back to 4.
bool CAnnoLocalViewImpl::MapViewPoint(int32_t& x, int32_t& y) const {
  const float scale = canvas_frame.scale;
  if (!IsUsableFactor(scale)) return false;
  const auto map = [&](int32_t value, float offset) {
    return FloatToInt32((static_cast<double>(value) - offset) / scale);
  };
  const auto mapped_x = map(x, canvas_frame.offset.x);
  const auto mapped_y = map(y, canvas_frame.offset.y);
  // Both results are checked before either is written, so a failure cannot leave a half-mapped
  // point.
  if (!mapped_x || !mapped_y) return false;
  x = *mapped_x;
  y = *mapped_y;
  return true;
}

// ---- Canvas window and layers -------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::CreateWindow(bool stop_input) {
  // An open window is taken as it is and stop_input is not applied to it. Callers that need a
  // certain input state set it themselves, as OpenWindowForTool does with RunInput.
  if (window != nullptr) return kOk;
  std::unique_ptr<CAnnoWindow> made = factories_.window(settings_);
  if (made == nullptr) {
    ANNO_LOG_WARNING("[CAnnoLocalView::CreateWindow] no canvas window could be made");
    return kFailed;
  }
  window = std::move(made);
  window->SetObserver(this);
  // The observer is already set here while compositor_ is still null, so whatever the window
  // reports during this call must cope with a missing compositor.
  uint32_t result = window->CreateCanvas(&canvas_frame);
  if (stop_input) result |= window->StopInput();
  CAnnoCanvasView* canvas_view = window->GetCanvasView();
  compositor_ = factories_.compositor(&settings_, canvas_view);
  if (compositor_ == nullptr) {
    ANNO_LOG_WARNING("[CAnnoLocalView::CreateWindow] no compositor for the canvas");
    return result | kFailed;
  }
  result |= static_cast<uint32_t>(compositor_->Start());
  // The compositor takes the unscaled canvas size while the layers are sized in device pixels: 800
  // x 600 at backing factor 2 means 800 x 600 here and 1600 x 1200 in LayerRectF.
  result |= static_cast<uint32_t>(
      compositor_->Resize(AnnoPackSize(static_cast<int32_t>(RectWidth(canvas_frame.rect)),
                                       static_cast<int32_t>(RectHeight(canvas_frame.rect)))));
  // Without tags the canvas still works; the tags' users just see no names.
  name_tags = factories_.name_tags(this, compositor_.get(), &settings_);
  result |= EnsureLayer(kFeedbackLayer);
  if (IsPresenter()) {
    result |= EnsureLayer(kMainLayer);
    if (canvas_view != nullptr) {
      result |= Report(kEventCanvasView, 0, reinterpret_cast<uint64_t>(canvas_view));
    }
  } else {
    // An attendee shows the presenter's drawing, which the presenter sends when asked.
    result |= viewer_document != nullptr ? viewer_document->RequestDraw() : kFailed;
  }
  return result;
}

// The layer is looked up by id on every call instead of being kept as a pointer. Do not hold the
// result across anything that may remove layers.
CAnnoLayer* CAnnoLocalViewImpl::ViewLayer(size_t index) const {
  if (compositor_ == nullptr || index >= kLayerCount) return nullptr;
  if (layer_ids[index] == kNoLayer) return nullptr;
  return compositor_->FindLayer(layer_ids[index]);
}

// May be called again at any time: an existing layer just takes the current transform. The index
// must be below kLayerCount, since it is used here without the check that ViewLayer makes.
uint32_t CAnnoLocalViewImpl::EnsureLayer(size_t index) {
  if (compositor_ == nullptr) return kFailed;
  CAnnoLayer* layer = nullptr;
  if (layer_ids[index] == kNoLayer) {
    const tagAnnoRectF rect = LayerRectF();
    // The id stays kNoLayer, so the next call tries again once the canvas has an area.
    if (CountsAsZero(rect.right) || CountsAsZero(rect.bottom)) return kFailed;  // made later
    const tagAnnoLayerDesc desc{.rect = rect,
                                .pixel_format = kAnnoPixelFormatBgra,
                                .z_order = kLayerKinds[index],
                                .clear_color = kClearColor,
                                .clear_alpha = kClearAlpha,
                                .hidden = 0,
                                .scalable = 1};
    layer = compositor_->CreateLayer(&desc);
    if (layer == nullptr) return kFailed;
    layer_ids[index] = layer->LayerId();
    layer->SetObserver(this);
  } else {
    // A stored id whose layer is gone fails here and no new layer is made. Layers must therefore
    // go through RemoveLayer or DisposeCompositor, which reset the id.
    layer = compositor_->FindLayer(layer_ids[index]);
    if (layer == nullptr) return kFailed;
  }
  CAnnoDeviceContext* context = layer->DeviceContext();
  if (context == nullptr) return kFailed;
  return context->SetTransform(CAnnoTransform(GetTransform()));
}

// The matrix is used as given. The backing factor and the y flip are in it only if the caller
// built it with GetTransform or ViewTransform.
void CAnnoLocalViewImpl::SetLayerTransform(const tagAnnoTransform& transform, uint32_t layer_id) {
  if (compositor_ == nullptr) return;
  CAnnoLayer* layer = compositor_->FindLayer(layer_id);
  if (layer == nullptr || layer->DeviceContext() == nullptr) return;
  layer->DeviceContext()->SetTransform(CAnnoTransform(transform));
}

// ResizeLayers sizes the compositor from this stored rect but the layers from the window's live
// one, so the rect has to be stored before it runs for the two to agree. Scale and offset are
// untouched.
void CAnnoLocalViewImpl::StoreContentRect() {
  if (window != nullptr) canvas_frame.rect = window->GetContentRect();
}

uint32_t CAnnoLocalViewImpl::ResizeLayers() {
  if (compositor_ == nullptr) return kOk;
  uint32_t result = static_cast<uint32_t>(
      compositor_->Resize(AnnoPackSize(static_cast<int32_t>(RectWidth(canvas_frame.rect)),
                                       static_cast<int32_t>(RectHeight(canvas_frame.rect)))));
  const tagAnnoRectF rect = LayerRectF();
  // For an empty canvas, such as one of zero height, the layers keep their last size.
  if (CountsAsZero(rect.right) || CountsAsZero(rect.bottom)) return result;
  for (size_t index : kResizeOrder) {
    // A layer's resize observer may take layers away: look each one up afresh.
    CAnnoLayer* layer = ViewLayer(index);
    if (layer != nullptr) result |= static_cast<uint32_t>(layer->SetRect(rect));
  }
  return result;
}

uint32_t CAnnoLocalViewImpl::Relayout() { return ResizeLayers() | Refresh(); }

// The size argument is unused because GetTransform reads the window's content rect itself.
int32_t CAnnoLocalViewImpl::OnLayerResized(uint64_t /*packed_size*/, uint32_t layer_id) {
  if (compositor_ == nullptr) return static_cast<int32_t>(kFailed);
  CAnnoLayer* layer = compositor_->FindLayer(layer_id);
  if (layer == nullptr || layer->DeviceContext() == nullptr) return static_cast<int32_t>(kFailed);
  // The new bitmap came cleared and with a fresh context: transform and content again.
  uint32_t result = layer->DeviceContext()->SetTransform(CAnnoTransform(GetTransform()));
  result |= Refresh();
  return static_cast<int32_t>(result);
}

// Also takes ids of layers the view does not list; the loop at the end then changes nothing.
void CAnnoLocalViewImpl::RemoveLayer(uint32_t layer_id) {
  if (layer_id == kNoLayer || compositor_ == nullptr) return;
  CAnnoLayer* layer = compositor_->FindLayer(layer_id);
  if (layer == nullptr) return;
  // Detached first, so that a layer being destroyed cannot call OnLayerResized on the view.
  layer->SetObserver(nullptr);
  compositor_->DestroyLayer(layer_id);
  for (uint32_t& id : layer_ids) {
    if (id == layer_id) id = kNoLayer;
  }
}

void CAnnoLocalViewImpl::DisposeCompositor() {
  if (compositor_ == nullptr) return;
  name_tags.reset();  // the tags' layers belong to the compositor
  // Presenting stops before the layers it draws from are removed.
  compositor_->Stop();
  compositor_->RemoveAllLayers();
  compositor_.reset();
  // Ids left over from this compositor would make EnsureLayer search the next one for them instead
  // of making new layers.
  layer_ids.fill(kNoLayer);
}

// Such a layer is not entered in layer_ids and gets no observer here, so ResizeLayers passes it
// by. Whoever asked for it looks after its size and transform; DisposeCompositor removes it with
// the rest.
CAnnoLayer* CAnnoLocalViewImpl::CreateLayer(const tagAnnoLayerDesc& desc) {
  return compositor_ != nullptr ? compositor_->CreateLayer(&desc) : nullptr;
}

void* CAnnoLocalViewImpl::GetWindowHandle() {
  return window != nullptr ? window->GetCanvasView() : nullptr;
}

uint32_t CAnnoLocalViewImpl::ShowCanvas() {
  uint32_t result = CreateWindow(/*stop_input=*/true);
  if (window != nullptr) {
    // Over a shared screen the host may have hidden the annotation: it stays hidden.
    const bool keep_hidden = settings_.mode == kModeOverSharedScreen && hidden;
    result |= window->SetVisible(!keep_hidden);
  }
  // The event goes out even when the window could not be made or stays hidden, so it does not
  // prove that the canvas is visible.
  return result | Report(kEventCanvasShown, 0, 0);
}

// ---- Tool switching -----------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::ReleaseTool(CAnnoTool& tool) {
  // The type is read before the tool is reset. The steps that follow run while this view is still
  // the owner, so whatever the tool commits as its edit ends can reach OnCmd and OnNotify; the
  // owner is cleared only after them.
  previous_tool_type_ = tool.ToolType();
  uint32_t result = tool.EndEditing();
  result |= tool.Deactivate();
  result |= tool.Reset();
  tool.SetOwner(nullptr);
  AnnoAppPartsFactory().ClearTextInputOwner();
  return result;
}

uint32_t CAnnoLocalViewImpl::OpenWindowForTool() {
  uint32_t result = CreateWindow(/*stop_input=*/false);
  if (window == nullptr) return result | kFailed;
  // Unlike ShowCanvas, this shows the window whatever the hidden flag says.
  result |= window->SetVisible(true);
  result |= window->RunInput();
  result |= Report(kEventToolWindow, 1, 0);
  // A presenter's newly made window has already reported its canvas view in CreateWindow, so the
  // observer can get the same pointer twice in a row and has to accept that.
  result |= Report(kEventCanvasView, 0, reinterpret_cast<uint64_t>(window->GetCanvasView()));
  return result;
}

// The tool here is the incoming one of type kToolNone; ReleaseTool has already dealt with the one
// before it. Without a window there is no input to stop, and no event is sent.
uint32_t CAnnoLocalViewImpl::StopWindowForNoTool(CAnnoTool& tool) {
  if (window == nullptr) return kOk;
  uint32_t result = kOk;
  if (window->IsInputHooked(kAnyHook)) result |= window->UnhookInput();
  result |= window->StopInput();
  result |= tool.EndEditing();
  return result | Report(kEventToolWindow, 0, 0);
}

uint32_t CAnnoLocalViewImpl::UpdateGlobalHook(uint32_t tool_type) {
  // In the modes excluded here, or with the flag set, existing hooks are left untouched.
  // StopWindowForNoTool removes a hook in any mode.
  const bool hook_managed = settings_.mode != kModeSecondAnnotation &&
                            settings_.mode != kModeWhiteboard &&
                            (settings_.flags & kFlagNoGlobalHook) == 0;
  if (!hook_managed || window == nullptr) return kOk;
  uint32_t result = kOk;
  if (tool_type == kToolSpotlight) {
    // The spotlight follows the pointer over the whole screen.
    if (window->IsInputHooked(kSpotlightHook)) return kOk;
    // A hook that does not satisfy the spotlight's mask is taken off first, so that the new one
    // replaces it.
    if (window->IsInputHooked(kAnyHook)) result |= window->UnhookInput();
    return result | window->HookInput(kSpotlightHook);
  }
  if (window->IsInputHooked(kAnyHook)) result |= window->UnhookInput();
  return result;
}

uint32_t CAnnoLocalViewImpl::SetCurrentTool(CAnnoTool* tool) {
  if (tool == current_tool) return kOk;
  uint32_t result = current_tool != nullptr ? ReleaseTool(*current_tool) : kOk;
  // Set before the window opens, so that callbacks arriving meanwhile, such as GetToolType,
  // already answer for the new tool.
  current_tool = tool;
  // A null tool leaves the window, its input and the global hook as they are and sends no tool
  // change event. Stopping the input takes a tool of type kToolNone.
  if (tool == nullptr) return kOk;
  const uint32_t tool_type = tool->ToolType();
  if (tool_type != kToolNone) {
    result |= OpenWindowForTool();
  } else {
    result |= StopWindowForNoTool(*tool);
  }
  // The owner comes before Activate, so that a tool asking for a layer or the window handle while
  // it activates finds the view.
  tool->SetOwner(this);
  result |= tool->Activate();
  if (window != nullptr) result |= window->SetToolCursor(tool_type);
  result |= UpdateGlobalHook(tool_type);
  return result | Report(kEventToolChanged, tool_type, 0);
}

// ---- Host requests ------------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::SetWindowOpacity(uint32_t color, uint32_t a, uint32_t b,
                                              float opacity) {
  // Opaqueness is all or nothing here: an opacity of 0.3 makes the window opaque and 0 does not.
  // It is applied even when there is no document and the call then fails.
  if (window != nullptr) window->SetOpaqueness(!CountsAsZero(opacity));
  if (document == nullptr) return kFailed;
  CAnnoPage* page = document->CurrentPage();
  uint32_t result = kOk;
  if (page != nullptr) result |= page->ReplaceColor(a, b, color);
  CAnnoPages* pages = document->Pages();
  // Without a current page the list's background stays unchanged too, and only the refresh runs.
  if (page != nullptr && pages != nullptr) {
    // New pages take the list's background, the shown page its own.
    pages->SetBackground(color, opacity);
    page->SetBackground(color, opacity);
  }
  return result | Refresh();
}

void CAnnoLocalViewImpl::SetWindowTitle(uint32_t kind, const std::wstring& title) {
  if (kind != kCanvasWindowTitle) return;
  if (window != nullptr) window->SetTitle(title.c_str());
  // The pointer belongs to the caller's string, so an observer that keeps the title must copy the
  // text.
  Report(kEventWindowTitle, reinterpret_cast<uint64_t>(title.c_str()), 0);
}

void CAnnoLocalViewImpl::SetShareRect(const uint8_t* record48) {
  // The caller must supply at least kShareRectRecordSize bytes; no length comes with the pointer,
  // so none can be checked.
  if (record48 == nullptr) return;
  std::copy(record48, record48 + kShareRectRecordSize, share_rect_.begin());
  Relayout();
  // The record's fourth word is the bundle's (little-endian, as the host lays the record out).
  uint64_t bundle_word = 0;
  // Copied bytewise because a byte array promises no alignment for a 64-bit read.
  std::memcpy(&bundle_word, share_rect_.data() + kShareRectBundleWordOffset, sizeof bundle_word);
  wb_controller_.ForwardToProxy14(bundle_word);
}

uint64_t CAnnoLocalViewImpl::ForwardToWBProxy(uint8_t flag, void* pointer) {
  return wb_controller_.ForwardToProxy13(flag, pointer);
}

void* CAnnoLocalViewImpl::GetWBMainProxy() { return wb_controller_.GetMainProxyObject(); }

// ---- Document reports beside the events ---------------------------------------------------------

uint32_t CAnnoLocalViewImpl::OnUndoStateChanged(bool can_undo, bool can_redo) {
  return Report(kEventUndoState, can_undo ? 1 : 0, can_redo ? 1 : 0);
}

uint32_t CAnnoLocalViewImpl::OnDocModified() { return Report(kEventDocModified, 0, 0); }

uint32_t CAnnoLocalViewImpl::OnPageNumberChanged(uint32_t page_number, uint32_t page_count) {
  return menu != nullptr ? menu->SetPageNumber(page_number, page_count) : kOk;
}

uint32_t CAnnoLocalViewImpl::OnPageEmptyChanged(bool empty, uint32_t second) {
  uint32_t result = kOk;
  if (!empty && (window == nullptr || !window->IsCanvasCreated())) {
    // Something to show: the canvas opens (without taking input) and shows.
    result |= CreateWindow(/*stop_input=*/true);
    result |= window != nullptr ? window->SetVisible(true) : kFailed;
  }
  // An empty page gives 0 with an ordinary tool but 1 while the spotlight is current; a page with
  // content gives 1. The event's second word is inverted: it is 1 when second is 0.
  const uint64_t shown = (empty && GetToolType() != kToolSpotlight) ? 0 : 1;
  return result | Report(kEventPageState, shown, second != 0 ? 0 : 1);
}

// Going through ShowCanvas means that an annotation the host has hidden over a shared screen stays
// hidden despite the request.
uint32_t CAnnoLocalViewImpl::OnDrawRequested() { return ShowCanvas(); }

// The Metal compositor, its manager of devices and hot plug, the per-device renderer and the
// Metal display link.
#include "render/anno_compositor_metal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anno_log.h"
#include "platform/mac/anno_bundle_resources.h"
#include "platform/mac/anno_canvas_view_layers.h"
#include "port/ui/window.h"
#include "render/anno_compositor_gpu.h"

namespace metal = port::gpu::metal;

namespace {

// What SaveHotPlugInfoForDevice records and HandlePossibleHotPlugEvent acts on; both removal kinds
// lead to the same handling there.
constexpr int kHotPlugAdded = 0;
constexpr int kHotPlugRemovalRequested = 1;
constexpr int kHotPlugRemoved = 2;
constexpr char kLibraryName[] = "default";
constexpr char kLibraryType[] = "metallib";
// Looked up by name in the shader library, so these two must match the function names compiled
// into it.
constexpr char kVertexFunction[] = "annoVertexShader";
constexpr char kFragmentFunction[] = "annoFragmentShader";
// Four corners of four floats each: x, y, then the texture coordinates u, v.
constexpr size_t kQuadFloats = 16;

// The backing scale of the view's window's screen, else the main screen's, else 1.
double ScreenScale(const port::ui::View& view) {
  // A view outside a window, or a window on no screen, falls through to the main screen.
  if (const port::ui::Window* window = view.window()) {
    if (const std::optional<port::ui::Screen> screen = window->screen()) {
      return screen->backing_scale_factor();
    }
  }
  if (const std::optional<port::ui::Screen> screen = port::ui::Screen::main_screen()) {
    return screen->backing_scale_factor();
  }
  return 1;
}

// Makes a pixel side from a scaled length: 1023.75 gives 1023, while negative, infinite and NaN
// values give 0. The upper clamp is needed because converting a double beyond the uint32_t range
// is undefined behaviour.
uint32_t TruncatedSide(double value) {
  if (!std::isfinite(value) || value <= 0) return 0;
  return static_cast<uint32_t>(std::min(value, 4294967295.0));
}

}  // namespace

// ---- Display link -------------------------------------------------------------------------------

CAnnoDisplayLinkMetal::CAnnoDisplayLinkMetal() {
  // The callback captures this, so the link must not deliver frames once the object is gone; the
  // destructor sees to that. A frame that arrives while no delegate is set is ignored.
  link_.set_callback([this] {
    if (delegate_ != nullptr) delegate_->OnDisplayLinkFrame();
  });
}

CAnnoDisplayLinkMetal::~CAnnoDisplayLinkMetal() {
  // Cleared before the link stops, so a frame still arriving during the stop reaches no
  // compositor.
  delegate_ = nullptr;
  link_.stop();
}

// Folds whatever non-zero code the link returns into 1, the failure value used throughout this
// code.
int32_t CAnnoDisplayLinkMetal::StartDisplayLink() { return link_.start() == 0 ? 0 : 1; }

int32_t CAnnoDisplayLinkMetal::StopDisplayLink() { return link_.stop() == 0 ? 0 : 1; }

// ---- Renderer -----------------------------------------------------------------------------------

std::unique_ptr<CAnnoMetalRenderer> CAnnoMetalRenderer::InitWithMetalDevice(
    std::shared_ptr<metal::Device> device) {
  // Builds everything that depends on the device once: queue, shader library and pipeline. Any
  // missing piece yields null, so a renderer that exists can encode frames without checking these
  // again.
  if (!device) return nullptr;
  std::unique_ptr<CAnnoMetalRenderer> renderer(new CAnnoMetalRenderer());
  renderer->device_ = device;
  renderer->command_queue_ = device->new_command_queue();
  const std::string path = AnnoResourcePath(kLibraryName, kLibraryType);
  std::shared_ptr<metal::Library> library =
      path.empty() ? nullptr : device->new_library_with_file(path);
  if (!library) {
    ANNO_LOG_WARNING("[CAnnoMetalRenderer::initWithMetalDevice] no shader library");
    return nullptr;
  }
  // The pipeline fixes the shaders, target format and blending for all layers;
  // BeginDrawInMetalView sets it once per frame.
  metal::RenderPipelineDescriptor pipeline;
  pipeline.vertex_function = library->new_function_with_name(kVertexFunction);
  pipeline.fragment_function = library->new_function_with_name(kFragmentFunction);
  metal::RenderPipelineColorAttachmentDescriptor& color = pipeline.color_attachment0;
  // Same format as the layer textures, whose bytes are uploaded in B, G, R, A order.
  color.pixel_format = metal::PixelFormat::kBGRA8Unorm;
  color.blending_enabled = true;
  color.rgb_blend_operation = metal::BlendOperation::kAdd;
  color.alpha_blend_operation = metal::BlendOperation::kAdd;
  // Premultiplied "over": result = source + destination × (1 − source alpha). Half-transparent
  // red, stored as (0.5, 0, 0, 0.5), over opaque white gives (1, 0.5, 0.5, 1). A source factor of
  // source alpha would multiply the colour by alpha a second time and darken soft edges.
  color.source_rgb_blend_factor = metal::BlendFactor::kOne;
  color.source_alpha_blend_factor = metal::BlendFactor::kOne;
  color.destination_rgb_blend_factor = metal::BlendFactor::kOneMinusSourceAlpha;
  color.destination_alpha_blend_factor = metal::BlendFactor::kOneMinusSourceAlpha;
  renderer->render_pipeline_state_ = device->new_render_pipeline_state(pipeline);
  if (!renderer->command_queue_ || !renderer->render_pipeline_state_) {
    ANNO_LOG_WARNING("[CAnnoMetalRenderer::initWithMetalDevice] no pipeline");
    return nullptr;
  }
  return renderer;
}

// Recomputes the drawable from the view's current bounds and scale; no size is passed in. A 400 ×
// 300 view on a screen of scale 2 gets an 800 × 600 drawable.
int32_t CAnnoMetalRenderer::MetalViewDrawableSizeWillChange(CAnnoMetalView* view) {
  if (view == nullptr || view->layer() == nullptr) return 1;
  const double scale = ScreenScale(*view);
  view->layer()->set_contents_scale(scale);
  // Kept in the renderer as well, because DrawTextureInFrame hands this size to the vertex shader;
  // it has to equal the drawable size set below.
  viewport_size_[0] = TruncatedSide(view->bounds().width * scale);
  viewport_size_[1] = TruncatedSide(view->bounds().height * scale);
  view->layer()->set_drawable_size({viewport_size_[0], viewport_size_[1]});
  return 0;
}

int32_t CAnnoMetalRenderer::UpdateTextureFromContext(port::gfx::BitmapContext* context,
                                                     const tagAnnoRect& rect, uint32_t layer_id) {
  // An absent or empty bitmap fails before the map is touched, so the layer keeps the texture it
  // had.
  if (context == nullptr || context->width() <= 0 || context->height() <= 0) return 1;
  const size_t width = static_cast<size_t>(context->width());
  const size_t height = static_cast<size_t>(context->height());
  const auto found = textures_.find(layer_id);
  // A texture's size is fixed when it is made, so it is reused only while the bitmap has exactly
  // the same sides; then the dirty rectangle is enough, since the rest is already there.
  if (found != textures_.end() && found->second && found->second->width() == width &&
      found->second->height() == height) {
    return DoUpdateTextureFromContext(context, rect, found->second.get());
  }
  // Removed before the replacement is made: if that fails, the layer is left without texture
  // instead of with one of the wrong size.
  if (found != textures_.end()) textures_.erase(found);
  std::shared_ptr<metal::Texture> texture =
      device_->new_texture({metal::PixelFormat::kBGRA8Unorm, width, height});
  if (!texture) return 1;
  textures_[layer_id] = texture;
  // A new texture holds nothing of the bitmap yet (a new device, a resized layer): the changed
  // rectangle alone would leave the rest of the layer blank, so the whole bitmap goes up.
  return DoUpdateTextureFromContext(context, kAnnoEmptyDirtyRect, texture.get());
}

int32_t CAnnoMetalRenderer::DoUpdateTextureFromContext(port::gfx::BitmapContext* context,
                                                       const tagAnnoRect& rect,
                                                       metal::Texture* texture) {
  // Uploads either the dirty part or the whole bitmap. Partial uploads, and whole ones of R, G, B,
  // A bitmaps, go through upload_buffer_; a whole B, G, R, A bitmap skips that copy.
  if (texture == nullptr || context == nullptr) return 1;
  const uint8_t* data = context->data();
  if (data == nullptr) return 1;
  AnnoTextureRegion region;
  // The rectangle counts y upward and the region counts rows downward. In a 100 × 80 bitmap, left
  // 10, right 30, top 5, bottom 25 becomes x 10, y 80 − 25 = 55, 20 × 20. Twice its 400 pixels is
  // below 8000, so it goes up alone.
  const bool partial =
      AnnoPartialTextureRegion(rect, context->width(), context->height(), &region);
  if (!partial) {
    // A whole upload covers the full texture, so differing sides would read past the bitmap's rows
    // or leave part of the texture stale.
    if (texture->width() != static_cast<size_t>(context->width()) ||
        texture->height() != static_cast<size_t>(context->height())) {
      return 1;
    }
    // Also the region for the copy below when the bitmap's bytes need reordering.
    region = {0, 0, context->width(), context->height()};
    // A B, G, R, A bitmap goes up from its own memory, at its own stride.
    if (AnnoBitmapIsBgra(*context)) {
      return texture->replace_region({{0, 0}, {texture->width(), texture->height()}}, 0, data,
                                     context->bytes_per_row())
                 ? 0
                 : 1;
    }
  }
  // Packs the rows without padding, so the stride passed below is the region's width × 4 and not
  // the bitmap's: 80 bytes for a region 20 pixels wide. The buffer is a member, so its memory is
  // reused between uploads.
  if (!AnnoCopyBitmapBgra(*context, region, &upload_buffer_)) return 1;
  const metal::Region target{
      {static_cast<size_t>(region.x), static_cast<size_t>(region.y)},
      {static_cast<size_t>(region.width), static_cast<size_t>(region.height)}};
  return texture->replace_region(target, 0, upload_buffer_.data(),
                                 static_cast<size_t>(region.width) * 4)
             ? 0
             : 1;
}

int32_t CAnnoMetalRenderer::BeginDrawInMetalView(CAnnoMetalView* view) {
  // Opens a frame: command buffer, drawable, then the encoder that DrawTextureInFrame and EndDraw
  // need. On failure no encoder is set, and those two return 1.
  command_buffer_ = command_queue_->command_buffer();
  if (view == nullptr) return 1;
  // The layer may have no drawable to give; the frame is then given up here.
  current_drawable_ = view->layer()->next_drawable();
  if (!current_drawable_) return 1;
  current_render_pass_descriptor_.color_texture = current_drawable_->texture();
  // Clearing to transparent makes each frame start empty, so layers that were moved or hidden
  // leave no trace; storing keeps the result for presentation.
  current_render_pass_descriptor_.load_action = metal::LoadAction::kClear;
  current_render_pass_descriptor_.clear_color = {0, 0, 0, 0};
  current_render_pass_descriptor_.store_action = metal::StoreAction::kStore;
  render_command_encoder_ = command_buffer_->render_command_encoder(current_render_pass_descriptor_);
  if (!render_command_encoder_) return 1;
  render_command_encoder_->set_render_pipeline_state(render_pipeline_state_);
  return 0;
}

// Needs a frame opened by BeginDrawInMetalView. Later calls blend over earlier ones, so the
// caller's order is the stacking order.
int32_t CAnnoMetalRenderer::DrawTextureInFrame(const tagAnnoRectF& frame, uint32_t layer_id) {
  if (!render_command_encoder_) return 1;
  // Corners in triangle-strip order: top left, top right, bottom left, bottom right; the first
  // three and the last three form the two triangles. v is 0 at frame.top because row 0 of the
  // texture is the bitmap's top row.
  const float quad[kQuadFloats] = {frame.left,  frame.top,    0, 0, frame.right, frame.top,
                                   1,           0,            frame.left, frame.bottom, 0, 1,
                                   frame.right, frame.bottom, 1, 1};
  render_command_encoder_->set_vertex_bytes(quad, sizeof(quad), 0);
  // The frame is in pixels; the vertex stage gets the drawable size at index 1, next to the
  // corners at index 0.
  render_command_encoder_->set_vertex_bytes(viewport_size_, sizeof(viewport_size_), 1);
  const auto found = textures_.find(layer_id);
  // A layer without texture on this device binds null and is still drawn and reported as 0.
  render_command_encoder_->set_fragment_texture(found != textures_.end() ? found->second : nullptr,
                                                0);
  render_command_encoder_->draw_primitives(metal::PrimitiveType::kTriangleStrip, 0, 4);
  return 0;
}

int32_t CAnnoMetalRenderer::EndDraw() {
  if (!render_command_encoder_) return 1;
  // Metal requires encoding to have ended before the command buffer is committed. The encoder
  // itself is held until Present releases it.
  render_command_encoder_->end_encoding();
  return 0;
}

int32_t CAnnoMetalRenderer::Present() {
  // Presentation is scheduled on the command buffer, which must happen before the commit: a
  // committed buffer takes no more commands.
  if (current_drawable_ && command_buffer_) command_buffer_->present_drawable(current_drawable_);
  if (!command_buffer_) return 1;
  command_buffer_->commit();
  // Drops the frame's objects, which hands the drawable back and makes DrawTextureInFrame and
  // EndDraw fail until the next frame begins.
  command_buffer_.reset();
  current_drawable_.reset();
  render_command_encoder_.reset();
  return 0;
}

// live_ids holds the layers that still exist; textures of all other ids lose this renderer's
// reference.
void CAnnoMetalRenderer::DropTexturesExcept(const std::set<uint32_t>& live_ids) {
  std::erase_if(textures_, [&](const auto& entry) { return !live_ids.contains(entry.first); });
}

// The pointer is borrowed: it lasts while the map keeps the entry, so not past a resize of the
// layer or a DropTexturesExcept without its id.
metal::Texture* CAnnoMetalRenderer::TextureFor(uint32_t layer_id) const {
  const auto found = textures_.find(layer_id);
  return found != textures_.end() ? found->second.get() : nullptr;
}

// ---- Manager ------------------------------------------------------------------------------------

std::shared_ptr<CAnnoMetalManager> CAnnoMetalManager::InitWithMetalView(CAnnoMetalView* view) {
  if (view == nullptr) return nullptr;
  std::shared_ptr<CAnnoMetalManager> manager(new CAnnoMetalManager(view));
  // The observer holds the manager weakly: a strong reference would keep it alive for as long as
  // the observer is registered, and its destructor, which removes the observer, would never run.
  const std::weak_ptr<CAnnoMetalManager> weak = manager;
  const std::vector<std::shared_ptr<metal::Device>> devices = metal::copy_all_devices_with_observer(
      [weak](const std::shared_ptr<metal::Device>& device, const std::string& name) {
        if (const std::shared_ptr<CAnnoMetalManager> strong = weak.lock()) {
          strong->SaveHotPlugInfoForDevice(device, name);
        }
      },
      &manager->device_observer_);
  // Without devices the manager is dropped here, and its destructor removes the observer just
  // registered.
  if (devices.empty()) return nullptr;
  for (const std::shared_ptr<metal::Device>& device : devices) manager->InitalizeDevice(device);
  return manager;
}

CAnnoMetalManager::~CAnnoMetalManager() { UnInitialize(); }

// devices_ and renderers_ are parallel: entry i of one belongs to entry i of the other. A device
// whose renderer cannot be made enters neither list, so it is not chosen for a display later.
void CAnnoMetalManager::InitalizeDevice(const std::shared_ptr<metal::Device>& device) {
  std::unique_ptr<CAnnoMetalRenderer> renderer = CAnnoMetalRenderer::InitWithMetalDevice(device);
  if (!renderer) return;
  // Sized at once, so a device plugged in later can draw without waiting for the next resize.
  renderer->MetalViewDrawableSizeWillChange(view_);
  renderers_.push_back(std::move(renderer));
  devices_.push_back(device);
}

void CAnnoMetalManager::RemoveDevice(const std::shared_ptr<metal::Device>& device) {
  const auto found = std::find(devices_.begin(), devices_.end(), device);
  if (found == devices_.end()) return;
  // Taken before either erase, since erasing from devices_ invalidates the iterator; both lists
  // lose the same index and stay parallel.
  const size_t index = static_cast<size_t>(found - devices_.begin());
  renderers_.erase(renderers_.begin() + static_cast<std::ptrdiff_t>(index));
  devices_.erase(found);
}

// Picks the first device and starts following screen changes. It fails, with nothing registered,
// when the view is in no window or its display's device has no renderer.
int32_t CAnnoMetalManager::Initialize() {
  std::shared_ptr<metal::Device> device = QueryForDeviceDrivingDisplay();
  if (!device) return 1;
  SelectDevice(std::move(device));
  // Weak for the same reason as in InitWithMetalView; weak_from_this needs the manager to be owned
  // by a shared_ptr already, which InitWithMetalView ensures.
  const std::weak_ptr<CAnnoMetalManager> weak = weak_from_this();
  const auto on_change = [weak](const port::rt::Notification&) {
    if (const std::shared_ptr<CAnnoMetalManager> strong = weak.lock()) {
      strong->HandleScreenChanges();
    }
  };
  port::rt::NotificationCenter& center = port::rt::NotificationCenter::default_center();
  screen_observers_.push_back(
      center.add_observer(kAnnoScreenParametersNotification, nullptr, on_change, this));
  screen_observers_.push_back(center.add_observer(port::ui::kWindowDidChangeScreenNotification,
                                                  nullptr, on_change, this));
  return 0;
}

// Removes both kinds of observer. Runs from the destructor too, so it must cope with a manager
// that never got through Initialize; a repeated call finds no tokens and returns 1.
int32_t CAnnoMetalManager::UnInitialize() {
  port::rt::NotificationCenter& center = port::rt::NotificationCenter::default_center();
  for (const port::rt::NotificationCenter::Token token : screen_observers_) {
    center.remove_observer(token);
  }
  screen_observers_.clear();
  if (device_observer_ == 0) return 1;
  metal::remove_device_observer(device_observer_);
  device_observer_ = 0;
  return 0;
}

// The device that drives the screen the window is on, or null. A screen number of 0 stands for no
// screen.
std::shared_ptr<metal::Device> CAnnoMetalManager::QueryForDeviceDrivingDisplay() const {
  if (view_ == nullptr || view_->window() == nullptr) return nullptr;
  const std::optional<port::ui::Screen> screen = view_->window()->screen();
  const uint32_t display_id = screen ? screen->screen_number() : 0;
  if (display_id == 0) return nullptr;
  std::shared_ptr<metal::Device> device = metal::display_copy_current_metal_device(display_id);
  // A device without renderer is refused, because selecting it would leave CurrentRenderer with
  // nothing to draw with.
  if (!device || std::find(devices_.begin(), devices_.end(), device) == devices_.end()) {
    return nullptr;
  }
  return device;
}

void CAnnoMetalManager::SelectDevice(std::shared_ptr<metal::Device> device) {
  if (view_ == nullptr) return;
  // Null means no suitable device was found for the display; the system default takes its place.
  view_->SetDevice(device ? std::move(device) : metal::create_system_default_device());
}

void CAnnoMetalManager::HandleScreenChanges() {
  std::shared_ptr<metal::Device> device = QueryForDeviceDrivingDisplay();
  // Moves between screens driven by the same device change nothing. If no device is found the
  // comparison fails, and SelectDevice falls back to the default.
  if (view_ != nullptr && view_->device() && view_->device() == device) return;
  SelectDevice(std::move(device));
}

void CAnnoMetalManager::SaveHotPlugInfoForDevice(const std::shared_ptr<metal::Device>& device,
                                                 const std::string& notification) {
  // Only notes the event; lists and view are changed later by HandlePossibleHotPlugEvent. The lock
  // keeps device and event kind together, so the reader cannot pair one event's device with
  // another's kind.
  const std::lock_guard<std::mutex> lock(hot_plug_mutex_);
  hot_plug_device_ = device;
  if (notification == metal::kDeviceWasAddedNotification) {
    hot_plug_event_ = kHotPlugAdded;
  } else if (notification == metal::kDeviceRemovalRequestedNotification) {
    hot_plug_event_ = kHotPlugRemovalRequested;
  } else if (notification == metal::kDeviceWasRemovedNotification) {
    hot_plug_event_ = kHotPlugRemoved;
  }
}

void CAnnoMetalManager::HandlePossibleHotPlugEvent() {
  std::shared_ptr<metal::Device> device;
  int event = kHotPlugAdded;
  {
    const std::lock_guard<std::mutex> lock(hot_plug_mutex_);
    // Taken out under the lock, so an event is handled once; the slower work on renderers runs
    // after the lock is released.
    device = std::move(hot_plug_device_);
    hot_plug_device_.reset();
    event = hot_plug_event_;
  }
  if (!device) return;
  if (event == kHotPlugRemovalRequested || event == kHotPlugRemoved) {
    // A removal request is usually followed by the removal itself; the second finds the device
    // gone and ends here.
    if (std::find(devices_.begin(), devices_.end(), device) == devices_.end()) return;
    const std::shared_ptr<metal::Device> current = view_ != nullptr ? view_->device() : nullptr;
    // Removed before the display is queried: QueryForDeviceDrivingDisplay accepts listed devices,
    // so the departing one can no longer be picked again.
    RemoveDevice(device);
    if (current == device) SelectDevice(QueryForDeviceDrivingDisplay());
    return;
  }
  // A device already listed is skipped, otherwise it would get a second renderer.
  if (event == kHotPlugAdded &&
      std::find(devices_.begin(), devices_.end(), device) == devices_.end()) {
    InitalizeDevice(device);
  }
}

CAnnoMetalRenderer* CAnnoMetalManager::RendererFor(const metal::Device* device) const {
  for (size_t i = 0; i < devices_.size() && i < renderers_.size(); ++i) {
    if (devices_[i].get() == device) return renderers_[i].get();
  }
  return nullptr;
}

// Derived from the view's device at every call, not stored, so SelectDevice is all it takes to
// switch renderers. Textures belong to a renderer and do not move along.
CAnnoMetalRenderer* CAnnoMetalManager::CurrentRenderer() const {
  if (view_ == nullptr || !view_->device()) return nullptr;
  return RendererFor(view_->device().get());
}

int32_t CAnnoMetalManager::DrawableSizeWillChange(double width, double height) {
  (void)width;
  (void)height;
  // The size given is unused: every renderer measures the view itself, including those not drawing
  // now, so a later device switch finds them at the right size.
  HandlePossibleHotPlugEvent();
  if (view_ == nullptr || devices_.size() != renderers_.size()) return 1;
  if (devices_.empty()) return 0;
  int32_t result = 0;
  for (const std::unique_ptr<CAnnoMetalRenderer>& renderer : renderers_) {
    if (!renderer) return 1;
    // Results are 0 or 1, so OR reports a failure while the remaining renderers are still resized.
    result |= renderer->MetalViewDrawableSizeWillChange(view_);
  }
  return result;
}

int32_t CAnnoMetalManager::UpdateTextureFromContext(port::gfx::BitmapContext* context,
                                                    const tagAnnoRect& rect, uint32_t layer_id) {
  CAnnoMetalRenderer* renderer = CurrentRenderer();
  return renderer != nullptr ? renderer->UpdateTextureFromContext(context, rect, layer_id) : 1;
}

int32_t CAnnoMetalManager::BeginDraw() {
  // Pending device changes are applied before the renderer is looked up, so a frame does not start
  // on a device that has just been removed.
  HandlePossibleHotPlugEvent();
  CAnnoMetalRenderer* renderer = CurrentRenderer();
  if (renderer == nullptr) return 1;
  // A frame that could not begin (no drawable, say) is a failure, not a frame without layers.
  return renderer->BeginDrawInMetalView(view_);
}

int32_t CAnnoMetalManager::DrawTextureInFrame(const tagAnnoRectF& frame, uint32_t layer_id) {
  CAnnoMetalRenderer* renderer = CurrentRenderer();
  return renderer != nullptr ? renderer->DrawTextureInFrame(frame, layer_id) : 1;
}

int32_t CAnnoMetalManager::EndDraw() {
  CAnnoMetalRenderer* renderer = CurrentRenderer();
  return renderer != nullptr ? renderer->EndDraw() : 1;
}

int32_t CAnnoMetalManager::Present() {
  CAnnoMetalRenderer* renderer = CurrentRenderer();
  return renderer != nullptr ? renderer->Present() : 1;
}

void CAnnoMetalManager::DropTexturesExcept(const std::set<uint32_t>& live_ids) {
  // Goes through all renderers, since those not current may still hold textures of deleted layers.
  for (const std::unique_ptr<CAnnoMetalRenderer>& renderer : renderers_) {
    if (renderer) renderer->DropTexturesExcept(live_ids);
  }
}

// ---- Compositor ---------------------------------------------------------------------------------

CAnnoCompositorMetal::CAnnoCompositorMetal(const CAnnoAppSettings* owner, port::ui::View* view)
    : CAnnoCompositor(owner, view), metal_view_(dynamic_cast<CAnnoMetalView*>(view)) {}

CAnnoCompositorMetal::~CAnnoCompositorMetal() {
  // The link holds a pointer to this object as its delegate; it is cleared before the members are
  // destroyed.
  if (display_link_) display_link_->SetDelegate(nullptr);
}

// Can be called again after a failure or a Stop: manager and link are made when absent and kept
// otherwise.
int32_t CAnnoCompositorMetal::Start() {
  if (!manager_) {
    manager_ = CAnnoMetalManager::InitWithMetalView(metal_view_);
    if (!manager_ || manager_->Initialize() != 0) {
      // A half-initialised manager is not kept, so the next Start begins anew.
      manager_.reset();
      return 1;
    }
  }
  if (!display_link_) {
    display_link_ = std::make_unique<CAnnoDisplayLinkMetal>();
    display_link_->SetDelegate(this);
  }
  return display_link_->StartDisplayLink();
}

int32_t CAnnoCompositorMetal::Stop() {
  int32_t result = 0;
  if (display_link_) {
    // The link goes first, so no display frame asks for a present once the manager, with its
    // renderers and textures, is dropped. Until the next Start, Resize and Present return 1.
    result = display_link_->StopDisplayLink();
    display_link_->SetDelegate(nullptr);
    display_link_.reset();
  }
  manager_.reset();
  return result;
}

int32_t CAnnoCompositorMetal::Resize(uint64_t packed_size) {
  if (!manager_) return 1;
  return manager_->DrawableSizeWillChange(AnnoPackedWidth(packed_size),
                                          AnnoPackedHeight(packed_size));
}

void CAnnoCompositorMetal::OnDisplayLinkFrame() { Refresh(); }

// Two passes: dirty shown layers are uploaded in id order, then shown layers are drawn in z-order.
// The whole drawable is redrawn, so the area is not used.
int32_t CAnnoCompositorMetal::Present(const tagAnnoRectF& area) {
  (void)area;
  if (metal_view_ == nullptr) return 1;
  std::set<uint32_t> live_ids;
  bool upload_failed = false;
  bool upload_stopped = false;
  for (const auto& [id, layer] : Layers().LayersById()) {
    if (!layer) continue;
    // Recorded before the checks below, so hidden and unchanged layers keep their textures and can
    // be drawn again without an upload.
    live_ids.insert(id);
    // A layer without bitmap has nothing to show.
    if (upload_stopped || !layer->IsDirty() || layer->IsHidden() || layer->Target() == nullptr) {
      continue;
    }
    CAnnoBitmap* target = layer->Target();
    const std::shared_ptr<port::gfx::BitmapContext> bitmap =
        target != nullptr ? target->RetainBitmapContext() : nullptr;
    // Without bitmap or manager the remaining uploads are skipped, but the loop runs on to
    // complete live_ids; otherwise the textures of later layers would be dropped.
    if (!bitmap || !manager_) {
      upload_failed = true;
      upload_stopped = true;
      continue;
    }
    if (manager_->UpdateTextureFromContext(bitmap.get(), layer->DeviceContext()->DirtyRect(),
                                           id) != 0) {
      // A failed upload does not stop the others, but the frame will not be drawn.
      upload_failed = true;
    }
  }
  if (manager_) manager_->DropTexturesExcept(live_ids);
  if (upload_failed) {
    // What was dirty has been tried; a later change uploads again rather than every frame
    // retrying a bitmap that cannot go up.
    for (const auto& [id, layer] : Layers().LayersById()) {
      // Hidden layers were not tried, so they stay dirty and are uploaded once shown.
      if (layer && layer->IsDirty() && !layer->IsHidden()) layer->ClearDirty();
    }
    return 1;
  }
  if (!manager_ || manager_->BeginDraw() != 0) return 1;
  int32_t result = 0;
  for (const auto& [z_order, layer] : Layers().LayersByZOrder()) {
    // The same conditions as for uploading, apart from dirtiness: unchanged layers are drawn from
    // the texture they already have.
    if (layer == nullptr || layer->IsHidden() || layer->Target() == nullptr) continue;
    result |= manager_->DrawTextureInFrame(layer->GetBounds(), layer->LayerId());
  }
  return result | manager_->EndDraw() | manager_->Present();
}

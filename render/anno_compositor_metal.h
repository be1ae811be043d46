// The Metal compositor: every layer becomes a texture of its bitmap's size on the Metal device
// that drives the canvas's display, updated from the bitmap's changed rectangle, and every frame
// draws all shown layers as textured quads in z-order, premultiplied "over" a transparent
// background, into the drawable of the canvas's Metal view. Four pieces: CAnnoCompositorMetal,
// CAnnoMetalManager (devices, displays and hot plug; routes calls to the renderer of the view's
// device), CAnnoMetalRenderer (one per device: queue, pipeline, textures) and
// CAnnoDisplayLinkMetal (frame pacing).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/gpu/metal_device.h"
#include "port/rt/display_link.h"
#include "port/rt/notification_center.h"
#include "render/anno_compositor.h"

class CAnnoMetalView;

// The application's notification that the screens changed.
inline constexpr char kAnnoScreenParametersNotification[] =
    "NSApplicationDidChangeScreenParametersNotification";

// Results everywhere: 0 success, 1 failure. Main thread, apart from the device notifications.

class CAnnoDisplayLinkMetalDelegate {
 public:
  virtual void OnDisplayLinkFrame() = 0;
  virtual ~CAnnoDisplayLinkMetalDelegate() = default;
};

// Frames at display rate on the main thread; frames queued before a stop never arrive.
class CAnnoDisplayLinkMetal {
 public:
  CAnnoDisplayLinkMetal();
  ~CAnnoDisplayLinkMetal();
  CAnnoDisplayLinkMetal(const CAnnoDisplayLinkMetal&) = delete;
  CAnnoDisplayLinkMetal& operator=(const CAnnoDisplayLinkMetal&) = delete;

  int32_t StartDisplayLink();
  int32_t StopDisplayLink();
  bool IsRunning() const { return link_.is_running(); }
  CAnnoDisplayLinkMetalDelegate* Delegate() const { return delegate_; }
  void SetDelegate(CAnnoDisplayLinkMetalDelegate* delegate) { delegate_ = delegate; }

 private:
  port::rt::DisplayLink link_;
  CAnnoDisplayLinkMetalDelegate* delegate_ = nullptr;
};

// One device's drawing: a command queue, the over-blending pipeline of the bundle's "default"
// library, and the textures of the layers uploaded to this device, by layer id.
class CAnnoMetalRenderer {
 public:
  // Null (logged) without device, without the library resource or its two functions, or when
  // the pipeline cannot be made.
  static std::unique_ptr<CAnnoMetalRenderer> InitWithMetalDevice(
      std::shared_ptr<port::gpu::metal::Device> device);

  const std::shared_ptr<port::gpu::metal::Device>& device() const { return device_; }
  // The viewport and the layer's drawable become the view's bounds times its screen's backing
  // scale (the size passed along the way is not used). 1 without view.
  int32_t MetalViewDrawableSizeWillChange(CAnnoMetalView* view);
  // Uploads the dirty rectangle (or the whole bitmap) into the layer's texture. When there is no
  // texture of the bitmap's size, a new one is made (the old one is dropped) and the whole bitmap
  // goes into it.
  int32_t UpdateTextureFromContext(port::gfx::BitmapContext* context, const tagAnnoRect& rect,
                                   uint32_t layer_id);
  int32_t DoUpdateTextureFromContext(port::gfx::BitmapContext* context, const tagAnnoRect& rect,
                                     port::gpu::metal::Texture* texture);
  int32_t BeginDrawInMetalView(CAnnoMetalView* view);
  int32_t DrawTextureInFrame(const tagAnnoRectF& frame, uint32_t layer_id);
  int32_t EndDraw();
  int32_t Present();

  // Drops the textures of layers that no longer exist.
  void DropTexturesExcept(const std::set<uint32_t>& live_ids);
  // The layer's texture here; null when it has none.
  port::gpu::metal::Texture* TextureFor(uint32_t layer_id) const;
  size_t TextureCount() const { return textures_.size(); }
  uint32_t ViewportWidth() const { return viewport_size_[0]; }
  uint32_t ViewportHeight() const { return viewport_size_[1]; }

 private:
  CAnnoMetalRenderer() = default;

  std::shared_ptr<port::gpu::metal::Device> device_;
  std::shared_ptr<port::gpu::metal::CommandQueue> command_queue_;
  std::shared_ptr<port::gpu::metal::RenderPipelineState> render_pipeline_state_;
  uint32_t viewport_size_[2] = {0, 0};
  std::map<uint32_t, std::shared_ptr<port::gpu::metal::Texture>> textures_;
  port::gpu::metal::RenderPassDescriptor current_render_pass_descriptor_;
  std::shared_ptr<port::gpu::metal::CommandBuffer> command_buffer_;
  std::shared_ptr<port::gpu::metal::Drawable> current_drawable_;
  std::shared_ptr<port::gpu::metal::RenderCommandEncoder> render_command_encoder_;
  std::vector<uint8_t> upload_buffer_;
};

// Knows the devices (one renderer each), follows the display the view is on and device hot plug,
// and routes every call to the renderer of the view's current device.
class CAnnoMetalManager : public std::enable_shared_from_this<CAnnoMetalManager> {
 public:
  // Observes the device list and makes a renderer for every device. Null without view or when
  // there is no device.
  static std::shared_ptr<CAnnoMetalManager> InitWithMetalView(CAnnoMetalView* view);
  // Stops observing.
  ~CAnnoMetalManager();
  CAnnoMetalManager(const CAnnoMetalManager&) = delete;
  CAnnoMetalManager& operator=(const CAnnoMetalManager&) = delete;

  // Gives the view the device driving its display and follows screen changes; 1 when no device
  // in the list drives the display.
  int32_t Initialize();
  // Stops following screens and devices; 1 when there was no device observation.
  int32_t UnInitialize();

  // Handles pending hot plug, then tells every renderer; the size is not used (see the renderer).
  int32_t DrawableSizeWillChange(double width, double height);
  int32_t UpdateTextureFromContext(port::gfx::BitmapContext* context, const tagAnnoRect& rect,
                                   uint32_t layer_id);
  // Handles pending hot plug and begins a frame on the current device's renderer: its answer, 1
  // when there is no renderer for the view's device.
  int32_t BeginDraw();
  int32_t DrawTextureInFrame(const tagAnnoRectF& frame, uint32_t layer_id);
  int32_t EndDraw();
  int32_t Present();
  void DropTexturesExcept(const std::set<uint32_t>& live_ids);

  // Any thread: keeps the device and the kind of the notification (0 added, 1 removal
  // requested, 2 removed; another name keeps the kind) until the next BeginDraw or drawable size
  // change handles it on the main thread.
  void SaveHotPlugInfoForDevice(const std::shared_ptr<port::gpu::metal::Device>& device,
                                const std::string& notification);
  void HandleScreenChanges();
  void HandlePossibleHotPlugEvent();

  // The device that drives the view's display when it is in the list; null otherwise.
  std::shared_ptr<port::gpu::metal::Device> QueryForDeviceDrivingDisplay() const;
  // Null: the system default device.
  void SelectDevice(std::shared_ptr<port::gpu::metal::Device> device);

  size_t DeviceCount() const { return devices_.size(); }
  CAnnoMetalRenderer* RendererFor(const port::gpu::metal::Device* device) const;
  // The renderer of the view's current device; null when there is none.
  CAnnoMetalRenderer* CurrentRenderer() const;

 private:
  explicit CAnnoMetalManager(CAnnoMetalView* view) : view_(view) {}
  void InitalizeDevice(const std::shared_ptr<port::gpu::metal::Device>& device);
  void RemoveDevice(const std::shared_ptr<port::gpu::metal::Device>& device);

  CAnnoMetalView* view_;  // not owned
  std::vector<std::unique_ptr<CAnnoMetalRenderer>> renderers_;
  std::vector<std::shared_ptr<port::gpu::metal::Device>> devices_;
  port::gpu::metal::DeviceObserverToken device_observer_ = 0;
  std::vector<port::rt::NotificationCenter::Token> screen_observers_;

  std::mutex hot_plug_mutex_;
  std::shared_ptr<port::gpu::metal::Device> hot_plug_device_;  // guarded
  int hot_plug_event_ = 0;                                      // guarded
};

class CAnnoCompositorMetal : public CAnnoCompositor, public CAnnoDisplayLinkMetalDelegate {
 public:
  // view: the canvas's CAnnoMetalView (not owned); any other view presents nothing (1).
  CAnnoCompositorMetal(const CAnnoAppSettings* owner, port::ui::View* view);
  ~CAnnoCompositorMetal() override;

  // Makes and initialises the manager, then starts the display link. 1 when either fails.
  int32_t Start() override;
  int32_t Stop() override;
  // The view's bounds in backing pixels become the drawable size (the size given is not used).
  int32_t Resize(uint64_t packed_size) override;
  // Uploads every dirty shown layer, then draws every shown layer in z-order into a new
  // drawable and presents it. A failed upload fails the present before anything is drawn; the
  // layers' dirty flags are consumed all the same, so the next change uploads again.
  int32_t Present(const tagAnnoRectF& area) override;
  void OnDisplayLinkFrame() override;

  CAnnoMetalManager* Manager() const { return manager_.get(); }
  CAnnoMetalView* MetalView() const { return metal_view_; }
  bool IsDisplayLinkRunning() const { return display_link_ && display_link_->IsRunning(); }

 private:
  CAnnoMetalView* metal_view_;
  std::shared_ptr<CAnnoMetalManager> manager_;
  std::unique_ptr<CAnnoDisplayLinkMetal> display_link_;
};

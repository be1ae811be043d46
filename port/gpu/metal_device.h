// A small software Metal: devices and their hot-plug notifications, the device that drives each
// display, textures with replace-region, a library of built-in shader functions looked up by name
// from a library file, render pipelines with blending, command queues and buffers, a render
// command encoder that draws textured triangle strips, and the Metal layer whose drawables are
// put on screen when presented.
//
// The built-in functions are the two a compositor needs:
//   - vertex "annoVertexShader": vertex buffer 0 holds vertices of four f32 (x, y, u, v), x and y
//     in drawable pixels from the top-left corner; vertex buffer 1 holds the viewport size as two
//     u32 (drawable pixels). It places each vertex at its pixel position.
//   - fragment "annoFragmentShader": the sample of fragment texture 0 at the interpolated (u, v)
//     (nearest texel; (0, 0) is the top-left corner of the texture).
// A library file lists the functions it holds, one "<stage> <name>" line each (stage "vertex" or
// "fragment"); names it lists that are not built in are not found.
//
// Devices, pipelines, textures, layers and command objects belong to the main thread; only the
// device list and its notifications may be touched from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace port::gpu::metal {

enum class PixelFormat : uint32_t {
  kInvalid = 0,
  kBGRA8Unorm = 80,  // bytes B, G, R, A; premultiplied by convention of the drawing
};

struct Origin {
  size_t x = 0;
  size_t y = 0;
};
struct Size {
  size_t width = 0;
  size_t height = 0;
};
struct Region {
  Origin origin;
  Size size;
};

// ---- Textures ----------------------------------------------------------------------------------

struct TextureDescriptor {
  PixelFormat pixel_format = PixelFormat::kBGRA8Unorm;
  size_t width = 0;
  size_t height = 0;
};

class Texture {
 public:
  PixelFormat pixel_format() const { return pixel_format_; }
  size_t width() const { return width_; }
  size_t height() const { return height_; }
  // Copies `region` (row 0 at the top) from `bytes`, rows `bytes_per_row` apart. False (logged,
  // nothing copied) for a region outside the texture, a level other than 0, null bytes or rows
  // shorter than the region.
  bool replace_region(const Region& region, size_t mipmap_level, const void* bytes,
                      size_t bytes_per_row);
  // The texel bytes, tightly packed rows (width × 4 bytes), row 0 at the top.
  const uint8_t* bytes() const { return texels_.data(); }
  uint8_t* mutable_bytes() { return texels_.data(); }
  size_t bytes_per_row() const { return width_ * 4; }
  // How many replace_region calls this texture took, and the last region (tests and statistics).
  size_t replace_count() const { return replace_count_; }
  const Region& last_replaced_region() const { return last_region_; }

 private:
  friend class Device;
  Texture(PixelFormat format, size_t width, size_t height);

  PixelFormat pixel_format_;
  size_t width_;
  size_t height_;
  std::vector<uint8_t> texels_;
  size_t replace_count_ = 0;
  Region last_region_;
};

// ---- Shaders and pipelines ---------------------------------------------------------------------

enum class FunctionType { kVertex, kFragment };

class Function {
 public:
  const std::string& name() const { return name_; }
  FunctionType function_type() const { return type_; }

 private:
  friend class Device;
  Function(std::string name, FunctionType type) : name_(std::move(name)), type_(type) {}
  std::string name_;
  FunctionType type_;
};

class Library {
 public:
  // The function of that name the library holds; null when it holds none.
  std::shared_ptr<Function> new_function_with_name(std::string_view name) const;

 private:
  friend class Device;
  std::vector<std::shared_ptr<Function>> functions_;
};

enum class BlendFactor { kZero, kOne, kSourceAlpha, kOneMinusSourceAlpha };
enum class BlendOperation { kAdd };

struct RenderPipelineColorAttachmentDescriptor {
  PixelFormat pixel_format = PixelFormat::kInvalid;
  bool blending_enabled = false;
  BlendOperation rgb_blend_operation = BlendOperation::kAdd;
  BlendOperation alpha_blend_operation = BlendOperation::kAdd;
  BlendFactor source_rgb_blend_factor = BlendFactor::kOne;
  BlendFactor source_alpha_blend_factor = BlendFactor::kOne;
  BlendFactor destination_rgb_blend_factor = BlendFactor::kZero;
  BlendFactor destination_alpha_blend_factor = BlendFactor::kZero;
};

struct RenderPipelineDescriptor {
  std::shared_ptr<Function> vertex_function;
  std::shared_ptr<Function> fragment_function;
  RenderPipelineColorAttachmentDescriptor color_attachment0;
};

class RenderPipelineState {
 public:
  const RenderPipelineDescriptor& descriptor() const { return descriptor_; }

 private:
  friend class Device;
  explicit RenderPipelineState(RenderPipelineDescriptor descriptor)
      : descriptor_(std::move(descriptor)) {}
  RenderPipelineDescriptor descriptor_;
};

// ---- Command submission ------------------------------------------------------------------------

enum class LoadAction { kDontCare, kLoad, kClear };
enum class StoreAction { kDontCare, kStore };
struct ClearColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
};

struct RenderPassDescriptor {
  std::shared_ptr<Texture> color_texture;  // attachment 0
  LoadAction load_action = LoadAction::kDontCare;
  StoreAction store_action = StoreAction::kDontCare;
  ClearColor clear_color;
};

enum class PrimitiveType { kTriangle, kTriangleStrip };

class Drawable;
class CommandBuffer;

// Records draws; they run when the command buffer commits.
class RenderCommandEncoder {
 public:
  void set_render_pipeline_state(std::shared_ptr<RenderPipelineState> state);
  // Copies `length` bytes as the buffer at `index` (0 or 1) of the draws that follow.
  void set_vertex_bytes(const void* bytes, size_t length, size_t index);
  // The texture at `index` 0 of the draws that follow; null samples transparent black.
  void set_fragment_texture(std::shared_ptr<Texture> texture, size_t index);
  void draw_primitives(PrimitiveType type, size_t vertex_start, size_t vertex_count);
  void end_encoding();
  bool is_ended() const { return ended_; }

 private:
  friend class CommandBuffer;
  explicit RenderCommandEncoder(CommandBuffer* buffer) : buffer_(buffer) {}

  CommandBuffer* buffer_;
  std::shared_ptr<RenderPipelineState> state_;
  std::vector<uint8_t> vertex_buffers_[2];
  std::shared_ptr<Texture> texture_;
  bool ended_ = false;
};

class CommandBuffer {
 public:
  // An encoder for the pass; null (logged) without a colour texture. The pass's load action runs
  // first when the buffer commits.
  std::shared_ptr<RenderCommandEncoder> render_command_encoder(const RenderPassDescriptor& pass);
  // Presents the drawable once the buffer's work is done.
  void present_drawable(std::shared_ptr<Drawable> drawable);
  // Runs the recorded passes in order, then presents the scheduled drawables. A buffer commits
  // once; later commits do nothing.
  void commit();
  bool is_committed() const { return committed_; }

 private:
  friend class CommandQueue;
  friend class RenderCommandEncoder;
  CommandBuffer() = default;
  struct Draw {
    std::shared_ptr<RenderPipelineState> state;
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> viewport;
    std::shared_ptr<Texture> texture;
    PrimitiveType type;
    size_t start;
    size_t count;
  };
  struct Pass {
    RenderPassDescriptor descriptor;
    std::vector<Draw> draws;
  };
  std::vector<Pass> passes_;
  std::vector<std::shared_ptr<Drawable>> drawables_;
  bool committed_ = false;
};

class CommandQueue {
 public:
  std::shared_ptr<CommandBuffer> command_buffer();

 private:
  friend class Device;
  CommandQueue() = default;
};

// ---- Devices -----------------------------------------------------------------------------------

class Device {
 public:
  const std::string& name() const { return name_; }
  // Unique in the process, never 0.
  uint64_t registry_id() const { return registry_id_; }

  std::shared_ptr<CommandQueue> new_command_queue();
  // The library listed in the file at path; null (logged) when the file cannot be read.
  std::shared_ptr<Library> new_library_with_file(const std::string& path);
  // Null (logged) without both functions of the right stages or with an attachment format other
  // than kBGRA8Unorm.
  std::shared_ptr<RenderPipelineState> new_render_pipeline_state(
      const RenderPipelineDescriptor& descriptor);
  // A texture cleared to zero; null (logged) for a side of 0 or above kMaxTextureSide, or a
  // format other than kBGRA8Unorm.
  std::shared_ptr<Texture> new_texture(const TextureDescriptor& descriptor);

  static constexpr size_t kMaxTextureSide = 16384;

  // Tests: how many textures this device has made so far.
  size_t textures_made() const { return textures_made_; }

  explicit Device(std::string name);

 private:
  std::string name_;
  uint64_t registry_id_;
  size_t textures_made_ = 0;
};

// The names of the device notifications.
inline constexpr char kDeviceWasAddedNotification[] = "MTLDeviceWasAddedNotification";
inline constexpr char kDeviceRemovalRequestedNotification[] =
    "MTLDeviceRemovalRequestedNotification";
inline constexpr char kDeviceWasRemovedNotification[] = "MTLDeviceWasRemovedNotification";

// Told on the thread that changed the device list (any thread).
using DeviceNotificationHandler =
    std::function<void(const std::shared_ptr<Device>& device, const std::string& notification)>;
using DeviceObserverToken = uint64_t;

// Every device now, in the order they were added.
std::vector<std::shared_ptr<Device>> copy_all_devices();
// The same, and from now on `handler` is told of every change until removed; *token gets the
// observation's token (null token: not stored, and the observation cannot be removed).
std::vector<std::shared_ptr<Device>> copy_all_devices_with_observer(
    DeviceNotificationHandler handler, DeviceObserverToken* token);
void remove_device_observer(DeviceObserverToken token);
// The first device of the list; null when there is none.
std::shared_ptr<Device> create_system_default_device();
// The device that drives the display of that number (a screen number); null when none is set and
// there is no device. Without a setting the system default device drives every display.
std::shared_ptr<Device> display_copy_current_metal_device(uint32_t display_id);

// ---- Configuration (hosts and tests): any thread ---------------------------------------------
// A new device at the end of the list; observers are told it was added.
std::shared_ptr<Device> add_device(const std::string& name);
// Observers are told a removal was requested; the device stays in the list.
void request_device_removal(const std::shared_ptr<Device>& device);
// Takes the device from the list (and from the displays it drove); observers are told.
void remove_device(const std::shared_ptr<Device>& device);
// Makes the device the one that drives the display; null goes back to the default.
void set_display_device(uint32_t display_id, std::shared_ptr<Device> device);
// Back to one software device driving every display; observers stay and are not told.
void reset_devices();

// ---- The Metal layer ---------------------------------------------------------------------------

class MetalLayer;

// One frame's texture of a layer; presenting it puts it on screen.
class Drawable : public std::enable_shared_from_this<Drawable> {
 public:
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // Makes the texture the layer's contents (the layer shows it); a drawable presents once.
  void present();

 private:
  friend class MetalLayer;
  Drawable(std::weak_ptr<MetalLayer> layer, std::shared_ptr<Texture> texture)
      : layer_(std::move(layer)), texture_(std::move(texture)) {}
  std::weak_ptr<MetalLayer> layer_;
  std::shared_ptr<Texture> texture_;
  bool presented_ = false;
};

class MetalLayer : public std::enable_shared_from_this<MetalLayer> {
 public:
  // Told with the presented texture whenever a drawable is presented.
  using PresentHandler = std::function<void(const Texture& contents)>;

  static std::shared_ptr<MetalLayer> create();

  const std::shared_ptr<Device>& device() const { return device_; }
  void set_device(std::shared_ptr<Device> device) { device_ = std::move(device); }
  PixelFormat pixel_format() const { return pixel_format_; }
  void set_pixel_format(PixelFormat format) { pixel_format_ = format; }
  Size drawable_size() const { return drawable_size_; }
  void set_drawable_size(Size size) { drawable_size_ = size; }
  double contents_scale() const { return contents_scale_; }
  void set_contents_scale(double scale) { contents_scale_ = scale; }
  bool is_opaque() const { return opaque_; }
  void set_opaque(bool opaque) { opaque_ = opaque; }
  bool contents_are_flipped() const { return false; }

  // A drawable of the drawable size made on the layer's device; null without device, with an
  // empty drawable size or a texture that cannot be made.
  std::shared_ptr<Drawable> next_drawable();
  void set_present_handler(PresentHandler handler) { present_handler_ = std::move(handler); }
  // The last presented texture; null before the first present.
  const std::shared_ptr<Texture>& contents() const { return contents_; }

 private:
  friend class Drawable;
  MetalLayer() = default;
  void show(const std::shared_ptr<Texture>& texture);

  std::shared_ptr<Device> device_;
  PixelFormat pixel_format_ = PixelFormat::kBGRA8Unorm;
  Size drawable_size_;
  double contents_scale_ = 1;
  bool opaque_ = true;
  PresentHandler present_handler_;
  std::shared_ptr<Texture> contents_;
};

}  // namespace port::gpu::metal

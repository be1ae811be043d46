// The software Metal device: the device list with its observers, textures, the built-in shader
// functions, and the rasteriser that runs recorded draws when a command buffer commits.
#include "port/gpu/metal_device.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "port/tkb/logger.h"

namespace port::gpu::metal {
namespace {

// Drawing is recorded first and run later: an encoder stores each draw with the state, buffers and
// texture set at that moment, and CommandBuffer::commit rasterises them on the CPU into the target
// textures, then presents the drawables. A strip that forms an upright rectangle takes a fast
// path; other shapes go triangle by triangle through fill_triangle, and both paths sample and
// blend alike. Devices, display assignments and observers live in one registry behind a mutex, and
// observers are called after it is released. A layer hands out drawables, and presenting one gives
// its texture back to the layer's handler.
constexpr char kLoggerName[] = "PORT";
constexpr char kVertexFunctionName[] = "annoVertexShader";
constexpr char kFragmentFunctionName[] = "annoFragmentShader";
constexpr size_t kFloatsPerVertex = 4;
// A vertex is x, y, u, v as packed floats, 16 bytes; commit() relies on this when it steps through
// the data.
constexpr size_t kVertexBytes = kFloatsPerVertex * sizeof(float);
// Width and height as two 32-bit integers, 8 bytes.
constexpr size_t kViewportBytes = 2 * sizeof(uint32_t);

void warn(const char* caller, const char* text) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] %s", caller, text);
}

// Atomic because devices are also constructed outside the registry's lock, as in add_device.
std::atomic<uint64_t> g_next_registry_id{1};

struct Observer {
  DeviceObserverToken token;
  DeviceNotificationHandler handler;
};

// The mutex guards all the other members. The front of `devices` is the default device, and
// `display_devices` holds only displays given a device of their own.
struct DeviceRegistry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Device>> devices;
  std::map<uint32_t, std::shared_ptr<Device>> display_devices;
  std::vector<Observer> observers;
  DeviceObserverToken next_token = 1;
};

std::shared_ptr<Device> make_software_device() {
  return std::make_shared<Device>("Software Metal Device");
}

DeviceRegistry& registry() {
  static DeviceRegistry* instance = [] {
    auto* r = new DeviceRegistry();  // lives as long as the process: devices outlive statics
    r->devices.push_back(make_software_device());
    return r;
  }();
  return *instance;
}

// Tells every observer, outside the lock (a handler may look at the list).
void notify(const std::shared_ptr<Device>& device, const char* name) {
  // The handlers are copied under the lock and called without it, so a handler may add or remove
  // devices and observers without deadlock. An observer removed after the copy was taken is still
  // told this once.
  std::vector<DeviceNotificationHandler> handlers;
  {
    DeviceRegistry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    for (const Observer& observer : r.observers) handlers.push_back(observer.handler);
  }
  const std::string notification(name);
  for (const DeviceNotificationHandler& handler : handlers) handler(device, notification);
}

// Factors are bytes in which 255 stands for 1. With a source alpha of 64, kOneMinusSourceAlpha
// gives 191.
uint8_t blend_factor_value(BlendFactor factor, uint8_t source_alpha) {
  switch (factor) {
    case BlendFactor::kZero:
      return 0;
    case BlendFactor::kOne:
      return 255;
    case BlendFactor::kSourceAlpha:
      return source_alpha;
    case BlendFactor::kOneMinusSourceAlpha:
      return static_cast<uint8_t>(255 - source_alpha);
  }
  // Reached only by a value outside the enumeration.
  return 0;
}

uint8_t blend_channel(uint8_t source, uint8_t source_factor, uint8_t destination,
                      uint8_t destination_factor) {
  // Adding 127 before the division rounds to nearest: source 100 at factor 255 over destination
  // 200 at factor 127 gives 50900, and 51027 / 255 is 200. Two full factors can exceed the range,
  // as 200 + 100 does, so the result is capped at 255.
  const uint32_t sum = uint32_t{source} * source_factor + uint32_t{destination} * destination_factor;
  return static_cast<uint8_t>(std::min<uint32_t>(255, (sum + 127) / 255));
}

// x and y are in target pixels with y growing downwards; u and v run from 0 to 1 across the
// texture.
struct ScreenVertex {
  double x;
  double y;
  double u;
  double v;
};

// Twice the signed area of (a, b, p): positive when p lies to the right of a→b in y-down space.
double edge(const ScreenVertex& a, const ScreenVertex& b, double px, double py) {
  // For a = (0, 0), b = (4, 0) and p = (0, 3) this gives 4 * 3 = 12, twice the area of that
  // triangle, and positive because p lies below an edge running right.
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Top or left edge of a triangle wound so that every edge function is positive inside.
bool is_top_left(const ScreenVertex& a, const ScreenVertex& b) {
  // With that winding the corners run clockwise on screen, so a top edge is level and runs right,
  // and a left edge runs upwards, where dy is negative.
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return (dy == 0 && dx > 0) || dy < 0;
}

void blend_texel(const uint8_t* texel, uint8_t* out,
                 const RenderPipelineColorAttachmentDescriptor& blend);

// Tests the centre of each pixel in the triangle's bounding box against the three edges. The same
// edge values, divided by the area, serve as weights for u and v.
void fill_triangle(ScreenVertex a, ScreenVertex b, ScreenVertex c, Texture& target,
                   const Texture* source, const RenderPipelineColorAttachmentDescriptor& blend) {
  double area = edge(a, b, c.x, c.y);
  // Drops a triangle without area, and one whose NaN or infinite corner makes the area non-finite;
  // the divisions and casts below rely on this.
  if (area == 0 || !std::isfinite(area)) return;
  if (area < 0) {
    // Swapping two corners reverses the winding, so inside is positive for either order. Their u
    // and v move with them, which leaves the picture unchanged.
    std::swap(b, c);
    area = -area;
  }
  const double width = static_cast<double>(target.width());
  const double height = static_cast<double>(target.height());
  // Clamping to the target keeps the writes inside the texture and stops a negative coordinate
  // from reaching the unsigned casts. A triangle wholly outside gives an empty range.
  const double min_x = std::clamp(std::floor(std::min({a.x, b.x, c.x})), 0.0, width);
  const double max_x = std::clamp(std::ceil(std::max({a.x, b.x, c.x})), 0.0, width);
  const double min_y = std::clamp(std::floor(std::min({a.y, b.y, c.y})), 0.0, height);
  const double max_y = std::clamp(std::ceil(std::max({a.y, b.y, c.y})), 0.0, height);
  // Judged after the swap, as the rule holds only for the corrected winding.
  const bool top_left_bc = is_top_left(b, c);
  const bool top_left_ca = is_top_left(c, a);
  const bool top_left_ab = is_top_left(a, b);
  uint8_t* texels = target.mutable_bytes();
  const size_t row_bytes = target.bytes_per_row();
  for (size_t y = static_cast<size_t>(min_y); y < static_cast<size_t>(max_y); ++y) {
    const double py = static_cast<double>(y) + 0.5;
    for (size_t x = static_cast<size_t>(min_x); x < static_cast<size_t>(max_x); ++x) {
      const double px = static_cast<double>(x) + 0.5;
      // Each value belongs to the corner opposite its edge: w0 weights a, w1 weights b and w2
      // weights c. Together they add up to the area.
      const double w0 = edge(b, c, px, py);
      const double w1 = edge(c, a, px, py);
      const double w2 = edge(a, b, px, py);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      // A centre exactly on an edge shared by two triangles counts for only one of them, as the
      // edge is top or left for one and not for the other. Without this, the seam would be blended
      // twice or left open.
      if ((w0 == 0 && !top_left_bc) || (w1 == 0 && !top_left_ca) || (w2 == 0 && !top_left_ab)) {
        continue;
      }
      // Stays transparent black when the draw has no texture.
      uint8_t texel[4] = {0, 0, 0, 0};
      if (source != nullptr && source->width() > 0 && source->height() > 0) {
        const double u = (w0 * a.u + w1 * b.u + w2 * c.u) / area;
        const double v = (w0 * a.v + w1 * b.v + w2 * c.v) / area;
        const double sw = static_cast<double>(source->width());
        const double sh = static_cast<double>(source->height());
        // Takes the nearest texel. On 4 texels u = 0.6 gives floor(2.4) = 2, while u = 1.0 gives 4
        // and is clamped to 3.
        const size_t tx = static_cast<size_t>(std::clamp(std::floor(u * sw), 0.0, sw - 1));
        const size_t ty = static_cast<size_t>(std::clamp(std::floor(v * sh), 0.0, sh - 1));
        std::memcpy(texel, source->bytes() + ty * source->bytes_per_row() + tx * 4, 4);
      }
      blend_texel(texel, texels + y * row_bytes + x * 4, blend);
    }
  }
}

void blend_texel(const uint8_t* texel, uint8_t* out,
                 const RenderPipelineColorAttachmentDescriptor& blend) {
  if (!blend.blending_enabled) {
    std::memcpy(out, texel, 4);
    return;
  }
  // The factors depend only on the source alpha. They are worked out before `out` is changed, so
  // the order of the channels does not matter.
  const uint8_t source_alpha = texel[3];
  const uint8_t src_rgb = blend_factor_value(blend.source_rgb_blend_factor, source_alpha);
  const uint8_t dst_rgb = blend_factor_value(blend.destination_rgb_blend_factor, source_alpha);
  const uint8_t src_a = blend_factor_value(blend.source_alpha_blend_factor, source_alpha);
  const uint8_t dst_a = blend_factor_value(blend.destination_alpha_blend_factor, source_alpha);
  for (int i = 0; i < 3; ++i) out[i] = blend_channel(texel[i], src_rgb, out[i], dst_rgb);
  out[3] = blend_channel(texel[3], src_a, out[3], dst_a);
}

// Recognises the blend for which fill_axis_rectangle may take shortcuts: source times one plus
// destination times one minus source alpha, for colour and alpha alike.
bool is_premultiplied_over(const RenderPipelineColorAttachmentDescriptor& blend) {
  return blend.blending_enabled && blend.source_rgb_blend_factor == BlendFactor::kOne &&
         blend.source_alpha_blend_factor == BlendFactor::kOne &&
         blend.destination_rgb_blend_factor == BlendFactor::kOneMinusSourceAlpha &&
         blend.destination_alpha_blend_factor == BlendFactor::kOneMinusSourceAlpha;
}

// The texel index of each pixel centre from `first` to `end` along one side of a rectangle that
// spans [from, to) on screen and [t0, t1] in texture space, over `texels` texels.
std::vector<size_t> texel_indices(size_t first, size_t end, double from, double to, double t0,
                                  double t1, size_t texels) {
  std::vector<size_t> indices;
  indices.reserve(end - first);
  const double last = static_cast<double>(texels) - 1;
  for (size_t i = first; i < end; ++i) {
    // A rectangle from 10 to 14 showing 0..1 of 8 texels gives pixel 10 the position 0.5 / 4 =
    // 0.125 and so texel 1; pixels 11 to 13 get 3, 5 and 7. When t0 is greater than t1 the indices
    // run backwards, which mirrors the picture. The caller only asks for a non-empty range, so
    // `to` differs from `from`.
    const double t = t0 + (static_cast<double>(i) + 0.5 - from) / (to - from) * (t1 - t0);
    indices.push_back(static_cast<size_t>(std::clamp(std::floor(t * static_cast<double>(texels)),
                                                     0.0, last)));
  }
  return indices;
}

// A strip of four vertices that spans an axis-parallel rectangle with u following x and v
// following y: the two triangles cover exactly the pixels whose centres lie inside (left and top
// edges in, right and bottom edges out), as the general path's fill rule gives, sampled alike.
bool fill_axis_rectangle(const std::vector<ScreenVertex>& v, Texture& target,
                         const Texture* source,
                         const RenderPipelineColorAttachmentDescriptor& blend) {
  // Vertices 0 and 1 must share one y, 2 and 3 the other, while 0 and 2 share one x and 1 and 3
  // the other, with u and v paired likewise. A rotated, skewed or longer strip returns false
  // before a pixel is touched, and so does one with a NaN coordinate, as NaN equals nothing.
  if (v.size() != 4 || v[0].y != v[1].y || v[2].y != v[3].y || v[0].x != v[2].x ||
      v[1].x != v[3].x || v[0].u != v[2].u || v[1].u != v[3].u || v[0].v != v[1].v ||
      v[2].v != v[3].v || v[0].x == v[1].x || v[0].y == v[2].y) {
    return false;
  }
  // The strip may start at any corner. Picking whole vertices keeps each side's u or v with it, so
  // a flipped picture stays flipped.
  const bool x_increases = v[0].x < v[1].x;
  const bool y_increases = v[0].y < v[2].y;
  const ScreenVertex& left_v = x_increases ? v[0] : v[1];
  const ScreenVertex& right_v = x_increases ? v[1] : v[0];
  const ScreenVertex& top_v = y_increases ? v[0] : v[2];
  const ScreenVertex& bottom_v = y_increases ? v[2] : v[0];
  const double width = static_cast<double>(target.width());
  const double height = static_cast<double>(target.height());
  // Pixel i is covered when left <= i + 0.5 < right.
  const auto first_covered = [](double edge, double limit) {
    return std::clamp(std::ceil(edge - 0.5), 0.0, limit);
  };
  const size_t x0 = static_cast<size_t>(first_covered(left_v.x, width));
  const size_t x1 = static_cast<size_t>(first_covered(right_v.x, width));
  const size_t y0 = static_cast<size_t>(first_covered(top_v.y, height));
  const size_t y1 = static_cast<size_t>(first_covered(bottom_v.y, height));
  // Covering no pixel centre still counts as handled; returning false would send the strip through
  // the general path for nothing.
  if (x0 >= x1 || y0 >= y1) return true;
  uint8_t* texels = target.mutable_bytes();
  const size_t row_bytes = target.bytes_per_row();
  const bool has_source = source != nullptr && source->width() > 0 && source->height() > 0;
  if (!has_source) {
    // Transparent texels still have an effect: with blending off they clear the rectangle.
    const uint8_t transparent[4] = {0, 0, 0, 0};
    for (size_t y = y0; y < y1; ++y) {
      for (size_t x = x0; x < x1; ++x) blend_texel(transparent, texels + y * row_bytes + x * 4, blend);
    }
    return true;
  }
  // u depends only on the column and v only on the row, so each index is worked out once rather
  // than for each pixel.
  const std::vector<size_t> columns =
      texel_indices(x0, x1, left_v.x, right_v.x, left_v.u, right_v.u, source->width());
  const std::vector<size_t> rows =
      texel_indices(y0, y1, top_v.y, bottom_v.y, top_v.v, bottom_v.v, source->height());
  const bool over = is_premultiplied_over(blend);
  for (size_t y = y0; y < y1; ++y) {
    const uint8_t* source_row = source->bytes() + rows[y - y0] * source->bytes_per_row();
    uint8_t* out = texels + y * row_bytes + x0 * 4;
    for (size_t x = x0; x < x1; ++x, out += 4) {
      const uint8_t* texel = source_row + columns[x - x0] * 4;
      // These shortcuts give the same bytes as blend_texel: at alpha 255 the destination factor is
      // 0 and the texel replaces the pixel, while an all-zero texel leaves the pixel as it was.
      if (over && texel[3] == 255) {
        std::memcpy(out, texel, 4);
      } else if (over && (texel[0] | texel[1] | texel[2] | texel[3]) == 0) {
        continue;
      } else {
        blend_texel(texel, out, blend);
      }
    }
  }
  return true;
}

}  // namespace

// ---- Textures ------------------------------------------------------------------------------------

Texture::Texture(PixelFormat format, size_t width, size_t height)
    : pixel_format_(format), width_(width), height_(height), texels_(width * height * 4, 0) {}

bool Texture::replace_region(const Region& region, size_t mipmap_level, const void* bytes,
                             size_t bytes_per_row) {
  const size_t row_length = region.size.width * 4;
  // The origin is checked before it is subtracted, so the unsigned difference cannot wrap, and no
  // sum that might overflow is formed. In a texture 8 wide, origin 6 leaves 2, so a region 3 wide
  // is refused.
  if (mipmap_level != 0 || bytes == nullptr || region.origin.x > width_ ||
      region.size.width > width_ - region.origin.x || region.origin.y > height_ ||
      region.size.height > height_ - region.origin.y || bytes_per_row < row_length) {
    warn("Texture::replace_region", "refused a region outside the texture or short rows");
    return false;
  }
  const auto* source = static_cast<const uint8_t*>(bytes);
  // The source rows are bytes_per_row apart, while the texture's own rows are packed at width_ *
  // 4.
  for (size_t row = 0; row < region.size.height; ++row) {
    std::memcpy(texels_.data() + (region.origin.y + row) * width_ * 4 +
                    region.origin.x * 4,
                source + row * bytes_per_row, row_length);
  }
  // The count and the last region change only on success; a refused call leaves both as they were.
  ++replace_count_;
  last_region_ = region;
  return true;
}

// ---- Library -------------------------------------------------------------------------------------

std::shared_ptr<Function> Library::new_function_with_name(std::string_view name) const {
  // Gives null when no function has exactly this name.
  for (const std::shared_ptr<Function>& function : functions_) {
    if (function->name() == name) return function;
  }
  return nullptr;
}

// ---- Command submission --------------------------------------------------------------------------

void RenderCommandEncoder::set_render_pipeline_state(std::shared_ptr<RenderPipelineState> state) {
  // Applies to later draws only; draws already recorded hold their own pointer.
  state_ = std::move(state);
}

// Copies the bytes, so the caller may reuse its memory at once. A refused call leaves the earlier
// bytes in place, and a length of 0 empties the buffer.
void RenderCommandEncoder::set_vertex_bytes(const void* bytes, size_t length, size_t index) {
  if (index >= 2 || (bytes == nullptr && length > 0)) {
    warn("RenderCommandEncoder::set_vertex_bytes", "refused a buffer index or null bytes");
    return;
  }
  const auto* data = static_cast<const uint8_t*>(bytes);
  vertex_buffers_[index].assign(data, data + length);
}

void RenderCommandEncoder::set_fragment_texture(std::shared_ptr<Texture> texture, size_t index) {
  // There is one texture slot; a texture for another index is ignored.
  if (index == 0) texture_ = std::move(texture);
}

void RenderCommandEncoder::draw_primitives(PrimitiveType type, size_t vertex_start,
                                           size_t vertex_count) {
  // Ignored after end_encoding, and also after a commit, which empties the list of passes.
  if (ended_ || buffer_ == nullptr || buffer_->passes_.empty()) return;
  // The draw joins the newest pass, so an encoder has to finish before the next one is made. The
  // buffers are copied into the record, but the texture is shared: texels replaced before the
  // commit show up in this draw.
  buffer_->passes_.back().draws.push_back({state_, vertex_buffers_[0], vertex_buffers_[1],
                                           texture_, type, vertex_start, vertex_count});
}

void RenderCommandEncoder::end_encoding() { ended_ = true; }

std::shared_ptr<RenderCommandEncoder> CommandBuffer::render_command_encoder(
    const RenderPassDescriptor& pass) {
  // A committed buffer takes no further passes, as commit() runs only once.
  if (!pass.color_texture || committed_) {
    warn("CommandBuffer::render_command_encoder", "no colour attachment, or already committed");
    return nullptr;
  }
  passes_.push_back({pass, {}});
  return std::shared_ptr<RenderCommandEncoder>(new RenderCommandEncoder(this));
}

void CommandBuffer::present_drawable(std::shared_ptr<Drawable> drawable) {
  if (drawable) drawables_.push_back(std::move(drawable));
}

// Runs everything on the calling thread; when it returns, the targets hold their pixels and the
// drawables have been presented.
void CommandBuffer::commit() {
  if (committed_) return;
  // Set before any work, so a second commit, even one made from a present handler, does nothing.
  committed_ = true;
  for (Pass& pass : passes_) {
    Texture& target = *pass.descriptor.color_texture;
    // With another load action the pass draws over what the texture already holds.
    if (pass.descriptor.load_action == LoadAction::kClear) {
      const ClearColor& c = pass.descriptor.clear_color;
      const auto channel = [](double value) {
        // Values outside 0..1 are clamped before scaling; 0.5 becomes 127.5 and rounds to 128.
        return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
      };
      const uint8_t bgra[4] = {channel(c.blue), channel(c.green), channel(c.red), channel(c.alpha)};
      uint8_t* texels = target.mutable_bytes();
      for (size_t i = 0; i < target.width() * target.height(); ++i) {
        std::memcpy(texels + i * 4, bgra, 4);
      }
    }
    for (const Draw& draw : pass.draws) {
      if (!draw.state || draw.viewport.size() < kViewportBytes) continue;
      // The range has to lie within the recorded bytes: start 2 and count 4 need 6 * 16 = 96. A
      // draw that asks for more is skipped whole.
      const size_t needed = (draw.start + draw.count) * kVertexBytes;
      if (draw.count < 3 || draw.vertices.size() < needed) continue;
      uint32_t viewport[2];
      std::memcpy(viewport, draw.viewport.data(), kViewportBytes);
      // A zero side would divide by zero just below.
      if (viewport[0] == 0 || viewport[1] == 0) continue;
      // The built-in vertex function: vertex pixels of the viewport, mapped onto the target.
      const double sx = static_cast<double>(target.width()) / viewport[0];
      // With a viewport 100 high and a target 200 high, sy is 2 and a vertex at y 30 lands on 60.
      const double sy = static_cast<double>(target.height()) / viewport[1];
      std::vector<ScreenVertex> vertices(draw.count);
      for (size_t i = 0; i < draw.count; ++i) {
        float f[kFloatsPerVertex];
        // The bytes are copied out because the byte buffer promises no alignment for float.
        std::memcpy(f, draw.vertices.data() + (draw.start + i) * kVertexBytes, kVertexBytes);
        vertices[i] = {f[0] * sx, f[1] * sy, f[2], f[3]};
      }
      const RenderPipelineColorAttachmentDescriptor& blend =
          draw.state->descriptor().color_attachment0;
      // The fast path returns false only before it has drawn anything, so falling through to the
      // triangles cannot blend a pixel twice.
      if (draw.type == PrimitiveType::kTriangleStrip &&
          fill_axis_rectangle(vertices, target, draw.texture.get(), blend)) {
        continue;
      }
      if (draw.type == PrimitiveType::kTriangleStrip) {
        // Each vertex after the second closes a triangle with the two before it. The winding
        // alternates along the strip, which fill_triangle evens out.
        for (size_t i = 0; i + 2 < vertices.size(); ++i) {
          fill_triangle(vertices[i], vertices[i + 1], vertices[i + 2], target, draw.texture.get(),
                        blend);
        }
      } else {
        // Takes the vertices in separate threes; leftovers are ignored, so 7 vertices make two
        // triangles.
        for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
          fill_triangle(vertices[i], vertices[i + 1], vertices[i + 2], target, draw.texture.get(),
                        blend);
        }
      }
    }
  }
  // Lets go of the textures, states and copied buffers that the recorded passes held.
  passes_.clear();
  // The list is moved out first because presenting may run a handler, and a handler that adds a
  // drawable to this buffer must not disturb the loop.
  std::vector<std::shared_ptr<Drawable>> drawables = std::move(drawables_);
  drawables_.clear();
  for (const std::shared_ptr<Drawable>& drawable : drawables) drawable->present();
}

std::shared_ptr<CommandBuffer> CommandQueue::command_buffer() {
  return std::shared_ptr<CommandBuffer>(new CommandBuffer());
}

// ---- Devices -------------------------------------------------------------------------------------

Device::Device(std::string name) : name_(std::move(name)), registry_id_(g_next_registry_id++) {}

std::shared_ptr<CommandQueue> Device::new_command_queue() {
  return std::shared_ptr<CommandQueue>(new CommandQueue());
}

std::shared_ptr<Library> Device::new_library_with_file(const std::string& path) {
  // The library is read as plain text, one function per line as a stage and a name, such as
  // "vertex annoVertexShader". Nothing is compiled: the names only select the built-in functions,
  // and other entries are passed over. A readable file without a known name gives an empty
  // library, not null.
  std::ifstream file(path);
  if (!file) {
    warn("Device::new_library_with_file", "the library file cannot be read");
    return nullptr;
  }
  std::shared_ptr<Library> library(new Library());
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string stage;
    std::string name;
    // Skips blank lines and lines with a single word; words after the second are ignored.
    if (!(words >> stage >> name)) continue;
    if (stage == "vertex" && name == kVertexFunctionName) {
      library->functions_.push_back(
          std::shared_ptr<Function>(new Function(name, FunctionType::kVertex)));
    } else if (stage == "fragment" && name == kFragmentFunctionName) {
      library->functions_.push_back(
          std::shared_ptr<Function>(new Function(name, FunctionType::kFragment)));
    }
  }
  return library;
}

std::shared_ptr<RenderPipelineState> Device::new_render_pipeline_state(
    const RenderPipelineDescriptor& descriptor) {
  // Both functions must be present and of the right stage, and the only format taken is the 4-byte
  // BGRA that the rasteriser writes.
  if (!descriptor.vertex_function || !descriptor.fragment_function ||
      descriptor.vertex_function->function_type() != FunctionType::kVertex ||
      descriptor.fragment_function->function_type() != FunctionType::kFragment ||
      descriptor.color_attachment0.pixel_format != PixelFormat::kBGRA8Unorm) {
    warn("Device::new_render_pipeline_state", "refused a pipeline description");
    return nullptr;
  }
  return std::shared_ptr<RenderPipelineState>(new RenderPipelineState(descriptor));
}

std::shared_ptr<Texture> Device::new_texture(const TextureDescriptor& descriptor) {
  // Zero sides are refused here, so a texture made by a device has at least one texel.
  if (descriptor.pixel_format != PixelFormat::kBGRA8Unorm || descriptor.width == 0 ||
      descriptor.height == 0 || descriptor.width > kMaxTextureSide ||
      descriptor.height > kMaxTextureSide) {
    warn("Device::new_texture", "refused a texture description");
    return nullptr;
  }
  // Counts accepted descriptions only.
  ++textures_made_;
  return std::shared_ptr<Texture>(
      new Texture(descriptor.pixel_format, descriptor.width, descriptor.height));
}

std::vector<std::shared_ptr<Device>> copy_all_devices() {
  DeviceRegistry& r = registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  // Returns a copy, so the caller can walk the list without the lock.
  return r.devices;
}

std::vector<std::shared_ptr<Device>> copy_all_devices_with_observer(
    DeviceNotificationHandler handler, DeviceObserverToken* token) {
  DeviceRegistry& r = registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  // The observer is added and the list copied under one lock, so no device slips between them. A
  // device being added at that moment may appear in the list and be announced as well. Without a
  // handler or a token pointer the call only returns the list.
  if (handler && token != nullptr) {
    *token = r.next_token++;
    r.observers.push_back({*token, std::move(handler)});
  }
  return r.devices;
}

void remove_device_observer(DeviceObserverToken token) {
  DeviceRegistry& r = registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  // An unknown token removes nothing.
  std::erase_if(r.observers, [token](const Observer& o) { return o.token == token; });
}

std::shared_ptr<Device> create_system_default_device() {
  DeviceRegistry& r = registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  // The first device in the list is the default; null once the last has been removed.
  return r.devices.empty() ? nullptr : r.devices.front();
}

std::shared_ptr<Device> display_copy_current_metal_device(uint32_t display_id) {
  DeviceRegistry& r = registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  const auto found = r.display_devices.find(display_id);
  // A display without a device of its own falls back to the default device.
  if (found != r.display_devices.end()) return found->second;
  return r.devices.empty() ? nullptr : r.devices.front();
}

std::shared_ptr<Device> add_device(const std::string& name) {
  auto device = std::make_shared<Device>(name);
  {
    DeviceRegistry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.devices.push_back(device);
  }
  // Called after the inner block has released the lock, because notify takes the same mutex, which
  // is not recursive.
  notify(device, kDeviceWasAddedNotification);
  return device;
}

void request_device_removal(const std::shared_ptr<Device>& device) {
  // Only tells the observers; the device stays in the list until remove_device.
  if (device) notify(device, kDeviceRemovalRequestedNotification);
}

void remove_device(const std::shared_ptr<Device>& device) {
  if (!device) return;
  {
    DeviceRegistry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    std::erase(r.devices, device);
    // Displays that used the device go back to the default one.
    std::erase_if(r.display_devices, [&](const auto& entry) { return entry.second == device; });
  }
  // Sent even if the device was not in the list. Holders of the pointer keep the device alive
  // beyond this.
  notify(device, kDeviceWasRemovedNotification);
}

void set_display_device(uint32_t display_id, std::shared_ptr<Device> device) {
  DeviceRegistry& r = registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  // A null device removes the display's entry. The device need not be in the device list.
  if (device) {
    r.display_devices[display_id] = std::move(device);
  } else {
    r.display_devices.erase(display_id);
  }
}

void reset_devices() {
  DeviceRegistry& r = registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  // Observers and the token counter stay, and nobody is notified. The fresh device gets a new
  // registry id, so it can be told from the old one.
  r.devices.clear();
  r.devices.push_back(make_software_device());
  r.display_devices.clear();
}

// ---- The Metal layer -----------------------------------------------------------------------------

void Drawable::present() {
  // Only the first present counts.
  if (presented_) return;
  presented_ = true;
  // The layer is held weakly: if it is gone by now, nothing is shown.
  if (const std::shared_ptr<MetalLayer> layer = layer_.lock()) layer->show(texture_);
}

std::shared_ptr<MetalLayer> MetalLayer::create() {
  return std::shared_ptr<MetalLayer>(new MetalLayer());
}

std::shared_ptr<Drawable> MetalLayer::next_drawable() {
  // Null until the layer has a device and both sides of its size are above zero.
  if (!device_ || drawable_size_.width == 0 || drawable_size_.height == 0) return nullptr;
  // Each call makes a new texture at the current size, so earlier drawables keep theirs after a
  // resize.
  std::shared_ptr<Texture> texture =
      device_->new_texture({pixel_format_, drawable_size_.width, drawable_size_.height});
  if (!texture) return nullptr;
  // weak_from_this works only on a layer owned by a shared_ptr, which create() ensures.
  return std::shared_ptr<Drawable>(new Drawable(weak_from_this(), std::move(texture)));
}

void MetalLayer::show(const std::shared_ptr<Texture>& texture) {
  // Keeps the shown texture alive until the next one replaces it. A null texture empties the
  // contents without calling the handler.
  contents_ = texture;
  if (present_handler_ && contents_) present_handler_(*contents_);
}

}  // namespace port::gpu::metal

// The OpenGL-layer compositor: every layer becomes a 2D texture of its bitmap's size in the
// OpenGL context of the canvas's OpenGL layer, updated from the bitmap's changed rectangle; each
// present clears the drawable to transparent and draws every shown layer as a textured quad in
// z-order with premultiplied "over" blending, then flushes the drawable onto the view. It has no
// display link: the layer asks for a present at its display frames (when the changed area is not
// empty), and so may anyone through Refresh.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "port/gpu/gl_context.h"
#include "render/anno_compositor.h"
#include "render/anno_compositor_gpu.h"

class CAnnoOpenGLLayerView;

// Context, program, geometry and textures. Results: 0 success, 1 failure. OpenGL errors are
// drained after every step and dropped, shader and program logs read and dropped.
class CAnnoOpenGLRenderer {
 public:
  // Null without context. The context is not owned and must outlive the renderer.
  static std::unique_ptr<CAnnoOpenGLRenderer> InitWithContext(port::gpu::gl::Context* context);
  // Deletes the textures, the geometry and the program in the context.
  ~CAnnoOpenGLRenderer();
  CAnnoOpenGLRenderer(const CAnnoOpenGLRenderer&) = delete;
  CAnnoOpenGLRenderer& operator=(const CAnnoOpenGLRenderer&) = delete;

  tagAnnoSize DrawableSize() const { return {drawable_width_, drawable_height_}; }
  // Both sides truncated; a new size takes effect at the next BeginRender. 0.
  int32_t ResizeDrawable(double width, double height);

  // Initialises on first use (1 when the shaders or the program cannot be made: nothing is drawn
  // then, and the next present tries again); sets the viewport after a resize and clears the
  // drawable to transparent.
  int32_t BeginRender();
  // Flushes the drawable onto the view; 0 and nothing done before initialisation.
  int32_t EndRender();
  // The layer's first upload makes its texture from the whole bitmap; later ones replace the
  // dirty rectangle, or the whole bitmap when the rectangle is empty, reaches outside the bitmap,
  // covers more than half of it or the bitmap's size changed. 0 and nothing done before
  // initialisation.
  int32_t UpdateTexture(uint32_t layer_id, const tagAnnoRect& rect, CAnnoBitmap* bitmap);
  // Draws the layer's texture over the frame (drawable pixels, top-down). 0 and nothing done
  // before initialisation; 1 for a layer without texture.
  int32_t DrawTexture(uint32_t layer_id, const tagAnnoRectF& frame);
  // Deletes the textures of layers that no longer exist.
  void DropTexturesExcept(const std::set<uint32_t>& live_ids);

  bool IsInitialized() const { return initialized_; }
  // The texture of a layer; 0 when it has none.
  uint32_t TextureFor(uint32_t layer_id) const;
  size_t TextureCount() const { return textures_.size(); }

  // What the last upload and the last draw did (tests and statistics).
  struct Upload {
    uint32_t layer_id = 0;
    bool whole = false;
    AnnoTextureRegion region;
  };
  const std::vector<Upload>& Uploads() const { return uploads_; }
  void ClearUploads() { uploads_.clear(); }
  const std::array<float, 16>& LastMatrix() const { return last_matrix_; }
  int32_t LastTextureUnit() const { return last_texture_unit_; }

  // Tests: shader texts to compile instead of the renderer's own (null: its own).
  static void SetShaderSourcesForTesting(const char* vertex, const char* fragment);

 private:
  explicit CAnnoOpenGLRenderer(port::gpu::gl::Context* context) : gl_context_(context) {}
  int32_t InitializeRenderer();
  uint32_t LoadShader(uint32_t type, const char* source);
  uint32_t BuildGLProgram(uint32_t vertex_shader, uint32_t fragment_shader);
  uint32_t LoadVertexArrayObj();
  int32_t AddLayerTexture(uint32_t layer_id, port::gfx::BitmapContext& context);
  int32_t RefreshTexture(uint32_t texture, port::gfx::BitmapContext& context);
  int32_t UpdateTextureArea(uint32_t texture, const AnnoTextureRegion& region,
                            port::gfx::BitmapContext& context);
  // Uploads the whole bitmap into the bound texture at its own stride and byte order.
  bool UploadWholeBitmap(port::gfx::BitmapContext& context);

  port::gpu::gl::Context* gl_context_;
  std::map<uint32_t, uint32_t> textures_;
  bool initialized_ = false;
  uint32_t gl_program_ = 0;
  int32_t drawable_width_ = 0;
  int32_t drawable_height_ = 0;
  bool drawable_changed_ = false;
  uint32_t vertex_array_obj_ = 0;
  uint32_t vertex_buffer_ = 0;
  uint32_t element_buffer_ = 0;
  std::vector<uint8_t> upload_buffer_;
  std::vector<Upload> uploads_;
  std::array<float, 16> last_matrix_{};
  int32_t last_texture_unit_ = -1;
};

class CAnnoOpenGLLayerCompositorMac : public CAnnoCompositor {
 public:
  // view: the canvas's CAnnoOpenGLLayerView (not owned); with any other view presents fail (1).
  CAnnoOpenGLLayerCompositorMac(const CAnnoAppSettings* owner, port::ui::View* view);
  ~CAnnoOpenGLLayerCompositorMac() override;

  // Nothing to start or stop: 0.
  int32_t Start() override { return 0; }
  int32_t Stop() override { return 0; }
  // The view's frame in backing pixels becomes the drawable size (the size given is not used);
  // 0 before the first present.
  int32_t Resize(uint64_t packed_size) override;
  // Makes the renderer at the first present, uploads every dirty shown layer and draws every
  // shown layer in z-order. A failed upload does not stop the present; its failure is reported.
  int32_t Present(const tagAnnoRectF& area) override;

  CAnnoOpenGLRenderer* Renderer() const { return renderer_.get(); }

 private:
  CAnnoOpenGLLayerView* gl_view_;
  std::unique_ptr<CAnnoOpenGLRenderer> renderer_;
};

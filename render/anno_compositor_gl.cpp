// The OpenGL-layer compositor and its renderer: the program built from the two shader texts, the
// one quad all layers share, texture uploads whole or by rectangle, and the draw of each layer
// with its own matrix.
#define GL_GLEXT_PROTOTYPES 1
#include "render/anno_compositor_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_log.h"
#include "platform/mac/anno_canvas_view_layers.h"

namespace {

// The quad supplies only x and y for inPosition; GL fills the missing z with 0. The attribute
// names must match those bound in BuildGLProgram, and the uniform name the one DrawTexture looks
// up.
constexpr char kVertexShaderText[] =
    "attribute vec3 inPosition;\n"
    "attribute vec2 inTexcoord;\n"
    "uniform mat4 uViewMatrix;\n"
    "varying vec2 vTexcoord;\n"
    "void main(void)\n"
    "{\n"
    "    gl_Position = uViewMatrix * vec4(inPosition, 1.0);\n"
    "    vTexcoord = inTexcoord;\n"
    "}\n";

// The texel goes out unchanged, so its colour must already be multiplied by its alpha for the
// blend function set in InitializeRenderer.
constexpr char kFragmentShaderText[] =
    "uniform sampler2D uTexture;\n"
    "varying vec2 vTexcoord;\n"
    "void main(void)\n"
    "{\n"
    "    gl_FragColor = texture2D(uTexture, vTexcoord);\n"
    "}\n";

// Four vertices (x, y, u, v) covering clip space, texture row 0 at the top; two triangles.
constexpr GLfloat kQuadVertices[] = {-1, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1};
// Top left, top right, bottom right, then bottom right, bottom left, top left. The type matches
// GL_UNSIGNED_INT in the draw call.
constexpr GLuint kQuadIndices[] = {0, 1, 2, 2, 3, 0};
constexpr GLsizei kQuadStride = 4 * sizeof(GLfloat);
// Every layer is drawn from this unit: one texture is bound at a time.
constexpr GLint kTextureUnit = 0;
// A context reports a bounded number of errors; the bound keeps a lost context from looping.
constexpr int kMaxDrainedErrors = 64;

// Null selects the built-in text. The pointers are kept, not the text, so a replacement must stay
// alive until InitializeRenderer has compiled it.
const char* g_vertex_source_for_testing = nullptr;
const char* g_fragment_source_for_testing = nullptr;

// GL errors stay pending until they are read. Emptying them after each group of calls lets the
// glGetError that follows an upload speak for that upload alone.
void DrainErrors() {
  for (int i = 0; i < kMaxDrainedErrors && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// The returned reference keeps the pixels alive while GL reads them.
std::shared_ptr<port::gfx::BitmapContext> BitmapContextOf(CAnnoBitmap* bitmap) {
  return bitmap != nullptr ? bitmap->RetainBitmapContext() : nullptr;
}

}  // namespace

// ---- Renderer -----------------------------------------------------------------------------------

void CAnnoOpenGLRenderer::SetShaderSourcesForTesting(const char* vertex, const char* fragment) {
  // Looked at only while a renderer is being initialized; one that already has its program is not
  // affected.
  g_vertex_source_for_testing = vertex;
  g_fragment_source_for_testing = fragment;
}

std::unique_ptr<CAnnoOpenGLRenderer> CAnnoOpenGLRenderer::InitWithContext(
    port::gpu::gl::Context* context) {
  // No GL call is made here: buffers and program are made by the first BeginRender.
  if (context == nullptr) return nullptr;
  return std::unique_ptr<CAnnoOpenGLRenderer>(new CAnnoOpenGLRenderer(context));
}

CAnnoOpenGLRenderer::~CAnnoOpenGLRenderer() {
  initialized_ = false;
  // Texture, buffer and program names mean something only in their own context. If it cannot be
  // made current, deleting them could hit objects of another context, so nothing is deleted.
  if (gl_context_ == nullptr || !gl_context_->make_current()) return;
  for (const auto& [id, texture] : textures_) glDeleteTextures(1, &texture);
  textures_.clear();
  glBindVertexArray(0);
  if (vertex_array_obj_ != 0) glDeleteVertexArrays(1, &vertex_array_obj_);
  if (vertex_buffer_ != 0) glDeleteBuffers(1, &vertex_buffer_);
  if (element_buffer_ != 0) glDeleteBuffers(1, &element_buffer_);
  if (gl_program_ != 0) glDeleteProgram(gl_program_);
  DrainErrors();
  gl_context_ = nullptr;
}

int32_t CAnnoOpenGLRenderer::ResizeDrawable(double width, double height) {
  // 800.9 becomes 800, and 0.5, negative, infinite or NaN sides become 0. The cap comes before the
  // cast, because converting a double beyond the int32 range is undefined.
  const auto side = [](double value) {
    if (!std::isfinite(value) || value <= 0) return int32_t{0};
    return static_cast<int32_t>(std::min(value, 2147483647.0));
  };
  const int32_t w = side(width);
  const int32_t h = side(height);
  if (w == drawable_width_ && h == drawable_height_) return 0;
  drawable_width_ = w;
  drawable_height_ = h;
  // Only noted here; the next BeginRender applies it with the context current, so a resize needs
  // no GL call of its own.
  drawable_changed_ = true;
  return 0;
}

uint32_t CAnnoOpenGLRenderer::LoadShader(uint32_t type, const char* source) {
  // 0 stands for failure throughout, as GL never gives a shader that name. A shader that did not
  // compile is deleted here, so the caller has to release only non-zero results.
  if (source == nullptr) return 0;
  const GLuint shader = glCreateShader(type);
  if (shader == 0) {
    DrainErrors();
    return 0;
  }
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  DrainErrors();
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_FALSE) {
    DrainErrors();
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
      std::vector<GLchar> log(static_cast<size_t>(length));
      glGetShaderInfoLog(shader, length, nullptr, log.data());
    }
    glDeleteShader(shader);
    DrainErrors();
    return 0;
  }
  return shader;
}

uint32_t CAnnoOpenGLRenderer::BuildGLProgram(uint32_t vertex_shader, uint32_t fragment_shader) {
  const GLuint program = glCreateProgram();
  if (program == 0) {
    DrainErrors();
    return 0;
  }
  glAttachShader(program, vertex_shader);
  glAttachShader(program, fragment_shader);
  // Locations take effect at link time, so they are bound before it. They must stay 0 and 1, the
  // indices LoadVertexArrayObj enables.
  glBindAttribLocation(program, 0, "inPosition");
  glBindAttribLocation(program, 1, "inTexcoord");
  glLinkProgram(program);
  DrainErrors();
  const auto read_log = [program] {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
      std::vector<GLchar> log(static_cast<size_t>(length));
      glGetProgramInfoLog(program, length, nullptr, log.data());
    }
  };
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_FALSE) {
    DrainErrors();
    read_log();
    glDeleteProgram(program);
    DrainErrors();
    return 0;
  }
  // Validation judges the program against the GL state of this moment, which need not be that of a
  // later draw, so a negative answer does not reject a linked program.
  glValidateProgram(program);
  GLint valid = GL_FALSE;
  glGetProgramiv(program, GL_VALIDATE_STATUS, &valid);
  if (valid == GL_FALSE) {
    DrainErrors();
    read_log();
  }
  DrainErrors();
  return program;
}

uint32_t CAnnoOpenGLRenderer::LoadVertexArrayObj() {
  glGenVertexArrays(1, &vertex_array_obj_);
  // While it is bound, the vertex array records the attribute layout and the element buffer, so
  // DrawTexture has to bind only this one object.
  glBindVertexArray(vertex_array_obj_);
  glGenBuffers(1, &vertex_buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(kQuadVertices), kQuadVertices, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kQuadStride, nullptr);
  glEnableVertexAttribArray(1);
  // Texture coordinates start 8 bytes into each 16-byte vertex, after x and y.
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kQuadStride,
                        reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
  glGenBuffers(1, &element_buffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, element_buffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuadIndices), kQuadIndices, GL_STATIC_DRAW);
  // Unbound so that later buffer or attribute calls cannot alter the recorded quad.
  glBindVertexArray(0);
  DrainErrors();
  return vertex_array_obj_;
}

int32_t CAnnoOpenGLRenderer::InitializeRenderer() {
  // Runs to the end once. After a failure `initialized_` stays false and the next BeginRender
  // tries again, keeping the vertex array made before.
  if (initialized_) return 0;
  if (!gl_context_->make_current()) return 1;
  if (vertex_array_obj_ == 0) LoadVertexArrayObj();
  const char* vertex_text =
      g_vertex_source_for_testing != nullptr ? g_vertex_source_for_testing : kVertexShaderText;
  const char* fragment_text = g_fragment_source_for_testing != nullptr
                                  ? g_fragment_source_for_testing
                                  : kFragmentShaderText;
  const GLuint vertex_shader = LoadShader(GL_VERTEX_SHADER, vertex_text);
  const GLuint fragment_shader = LoadShader(GL_FRAGMENT_SHADER, fragment_text);
  if (vertex_shader == 0 || fragment_shader == 0) {
    if (vertex_shader != 0) glDeleteShader(vertex_shader);
    if (fragment_shader != 0) glDeleteShader(fragment_shader);
    DrainErrors();
    return 1;
  }
  const GLuint program = BuildGLProgram(vertex_shader, fragment_shader);
  // Once linked, the program no longer needs our hold on the shaders; GL frees them when the
  // program they are attached to goes. They are dropped here whether or not the link succeeded.
  glDeleteShader(vertex_shader);
  glDeleteShader(fragment_shader);
  DrainErrors();
  if (program == 0) return 1;
  gl_program_ = program;
  glUseProgram(gl_program_);
  glEnable(GL_BLEND);
  // Source-over for premultiplied colour: half-transparent red (0.5, 0, 0, 0.5) over opaque white
  // gives (1, 0.5, 0.5, 1). With plain alpha colours the layers would come out too bright.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(0, 0, 0, 0);
  DrainErrors();
  initialized_ = true;
  return 0;
}

int32_t CAnnoOpenGLRenderer::BeginRender() {
  if (gl_context_ == nullptr) return 1;
  // Nothing can be drawn without the program; that is a failure, and the next present retries.
  if (InitializeRenderer() != 0) return 1;
  if (!gl_context_->make_current()) return 1;
  glUseProgram(gl_program_);
  // The flag is cleared only after the new size and the viewport are in place, so a failure on the
  // way is retried by the next present. A zero side skips the context's resize, and DrawTexture
  // then refuses to draw.
  if (drawable_changed_) {
    if (drawable_width_ > 0 && drawable_height_ > 0 &&
        !gl_context_->set_drawable_size(drawable_width_, drawable_height_)) {
      return 1;
    }
    // The resize went through the context object, so the context is made current again before the
    // viewport is set.
    if (!gl_context_->make_current()) return 1;
    glViewport(0, 0, drawable_width_, drawable_height_);
    drawable_changed_ = false;
  }
  // The whole drawable is cleared, so all visible layers must be drawn again in each frame, not
  // only the changed ones.
  glClear(GL_COLOR_BUFFER_BIT);
  DrainErrors();
  return 0;
}

int32_t CAnnoOpenGLRenderer::EndRender() {
  if (!initialized_) return 0;
  if (gl_context_ == nullptr) return 1;
  if (!gl_context_->make_current()) return 1;
  return gl_context_->flush_drawable() ? 0 : 1;
}

// Fills the texture bound at the moment, so callers bind it first. They also drain older errors,
// which makes the check at the end an answer about this upload.
bool CAnnoOpenGLRenderer::UploadWholeBitmap(port::gfx::BitmapContext& context) {
  const size_t stride = context.bytes_per_row();
  const GLenum format = AnnoBitmapIsBgra(context) ? GL_BGRA : GL_RGBA;
  const uint8_t* data = context.data();
  if (data == nullptr) return false;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (stride % 4 == 0) {
    // The row length is counted in pixels: a bitmap 100 pixels wide with a stride of 416 bytes
    // gives 104, so GL skips the four padding pixels after each row.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(stride / 4));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, context.width(), context.height(), 0, format,
                 GL_UNSIGNED_BYTE, data);
    // Unpack settings belong to the context, not to the call; a row length left behind would skew
    // the next packed upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    // Rows that are not whole pixels apart go up through a packed copy.
    if (!AnnoCopyBitmapBgra(context, {0, 0, context.width(), context.height()}, &upload_buffer_)) {
      return false;
    }
    // The copy is in BGRA order whatever the bitmap's own order is, so the format chosen above
    // does not apply here.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, context.width(), context.height(), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, upload_buffer_.data());
  }
  const bool ok = glGetError() == GL_NO_ERROR;
  DrainErrors();
  return ok;
}

int32_t CAnnoOpenGLRenderer::AddLayerTexture(uint32_t layer_id,
                                             port::gfx::BitmapContext& context) {
  if (context.width() == 0 || context.height() == 0) return 1;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (texture == 0) {
    DrainErrors();
    return 1;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Only level 0 is ever uploaded. GL's default minifying filter expects mipmaps, and without this
  // line the texture would count as incomplete and not show the layer.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  DrainErrors();
  // Entered before the upload on purpose of ownership: if the upload fails, the name is still
  // known, so it can be deleted, and the next UpdateTexture finds it without the right size and
  // uploads it whole.
  textures_[layer_id] = texture;
  uploads_.push_back({layer_id, true, {0, 0, context.width(), context.height()}});
  return UploadWholeBitmap(context) ? 0 : 1;
}

int32_t CAnnoOpenGLRenderer::RefreshTexture(uint32_t texture, port::gfx::BitmapContext& context) {
  if (context.width() == 0 || context.height() == 0 || texture == 0) return 1;
  // The layer is logged as 0 because only the texture is known here; UpdateTexture puts in the id.
  uploads_.push_back({0, true, {0, 0, context.width(), context.height()}});
  return UploadWholeBitmap(context) ? 0 : 1;
}

int32_t CAnnoOpenGLRenderer::UpdateTextureArea(uint32_t texture, const AnnoTextureRegion& region,
                                               port::gfx::BitmapContext& context) {
  if (texture == 0 || context.data() == nullptr) return 1;
  // The copy holds just the region's pixels, packed, hence the row length of 0 below. The existing
  // storage is overwritten in place, so the bound texture must already have the bitmap's size.
  if (!AnnoCopyBitmapBgra(context, region, &upload_buffer_)) return 1;
  uploads_.push_back({0, false, region});
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, region.x, region.y, region.width, region.height, GL_BGRA,
                  GL_UNSIGNED_BYTE, upload_buffer_.data());
  const bool ok = glGetError() == GL_NO_ERROR;
  DrainErrors();
  return ok ? 0 : 1;
}

int32_t CAnnoOpenGLRenderer::UpdateTexture(uint32_t layer_id, const tagAnnoRect& rect,
                                           CAnnoBitmap* bitmap) {
  if (!initialized_) return 0;
  const std::shared_ptr<port::gfx::BitmapContext> context = BitmapContextOf(bitmap);
  if (!context || context->width() == 0 || context->height() == 0 || gl_context_ == nullptr) {
    return 1;
  }
  if (!gl_context_->make_current()) return 1;
  const auto found = textures_.find(layer_id);
  // The first upload of a layer takes the whole bitmap, as there are no older pixels for a dirty
  // rectangle to build on.
  if (found == textures_.end()) return AddLayerTexture(layer_id, *context);
  const GLuint texture = found->second;
  if (texture == 0) return 1;
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint width = 0;
  GLint height = 0;
  // The size is asked of GL, not remembered, so a resized bitmap shows up here: a 200 by 100
  // texture for a 300 by 100 bitmap gets new storage.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  DrainErrors();
  const auto record_layer = [&](int32_t result) {
    if (!uploads_.empty()) uploads_.back().layer_id = layer_id;
    return result;
  };
  if (width != context->width() || height != context->height()) {
    return record_layer(RefreshTexture(texture, *context));
  }
  AnnoTextureRegion region;
  // False means the rectangle gives no usable part, and the whole bitmap goes up instead.
  if (!AnnoPartialTextureRegion(rect, context->width(), context->height(), &region)) {
    return record_layer(RefreshTexture(texture, *context));
  }
  return record_layer(UpdateTextureArea(texture, region, *context));
}

int32_t CAnnoOpenGLRenderer::DrawTexture(uint32_t layer_id, const tagAnnoRectF& frame) {
  if (!initialized_) return 0;
  const auto found = textures_.find(layer_id);
  if (found == textures_.end() || found->second == 0 || gl_context_ == nullptr) return 1;
  if (drawable_width_ <= 0 || drawable_height_ <= 0) return 1;
  if (!gl_context_->make_current()) return 1;
  const float width = static_cast<float>(drawable_width_);
  const float height = static_cast<float>(drawable_height_);
  const float frame_width = frame.right - frame.left;
  const float frame_height = frame.bottom - frame.top;
  std::array<float, 16> m{};
  // Column-major: 0 and 5 scale the quad, 12 and 13 move its centre. On an 800 by 600 drawable, a
  // frame (0, 0, 400, 300) gives scales 0.5 and 0.5, x = 400/800 - 1 = -0.5 and y = 1 - 300/600 =
  // 0.5, so the quad fills the top left quarter. The y term is subtracted because frames are
  // top-down and clip space is y-up.
  m[0] = frame_width / width;
  m[5] = frame_height / height;
  m[10] = 1;
  m[15] = 1;
  // Always placed: a layer as large as the drawable may still sit away from the origin.
  m[12] = (2 * frame.left + frame_width) / width - 1;
  m[13] = 1 - (2 * frame.top + frame_height) / height;
  last_matrix_ = m;
  last_texture_unit_ = kTextureUnit;
  glUseProgram(gl_program_);
  glUniformMatrix4fv(glGetUniformLocation(gl_program_, "uViewMatrix"), 1, GL_FALSE, m.data());
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, found->second);
  glUniform1i(glGetUniformLocation(gl_program_, "uTexture"), kTextureUnit);
  glBindVertexArray(vertex_array_obj_);
  // The null pointer is an offset of 0 into the element buffer recorded in the vertex array.
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  DrainErrors();
  return 0;
}

void CAnnoOpenGLRenderer::DropTexturesExcept(const std::set<uint32_t>& live_ids) {
  bool current = false;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (live_ids.contains(it->first)) {
      ++it;
      continue;
    }
    // Made current at most once, and only if there is something to delete. Without a context the
    // entry is still removed, so the id no longer finds a texture.
    if (!current) current = gl_context_ != nullptr && gl_context_->make_current();
    if (current) glDeleteTextures(1, &it->second);
    it = textures_.erase(it);
  }
  if (current) DrainErrors();
}

uint32_t CAnnoOpenGLRenderer::TextureFor(uint32_t layer_id) const {
  const auto found = textures_.find(layer_id);
  // 0 is never a texture name in GL, so it can mean "none".
  return found != textures_.end() ? found->second : 0;
}

// ---- Compositor ---------------------------------------------------------------------------------

CAnnoOpenGLLayerCompositorMac::CAnnoOpenGLLayerCompositorMac(const CAnnoAppSettings* owner,
                                                             port::ui::View* view)
    : CAnnoCompositor(owner, view), gl_view_(dynamic_cast<CAnnoOpenGLLayerView*>(view)) {}

CAnnoOpenGLLayerCompositorMac::~CAnnoOpenGLLayerCompositorMac() = default;

int32_t CAnnoOpenGLLayerCompositorMac::Resize(uint64_t packed_size) {
  (void)packed_size;
  // Before the first present there is nothing to resize; Present reads the view's size itself when
  // it makes the renderer.
  if (!renderer_) return 0;
  if (gl_view_ == nullptr) return 1;
  const port::gfx::Rect pixels = gl_view_->FrameInBackingPixels();
  return renderer_->ResizeDrawable(pixels.width, pixels.height);
}

int32_t CAnnoOpenGLLayerCompositorMac::Present(const tagAnnoRectF& area) {
  (void)area;
  // Made on first use, since the layer's context may not exist earlier. Each missing piece fails
  // the present, so the changes stay flagged and a later cycle tries again.
  if (!renderer_) {
    if (gl_view_ == nullptr || gl_view_->layer() == nullptr) return 1;
    port::gpu::gl::Context* context = gl_view_->layer()->OpenGLContext();
    if (context == nullptr) return 1;
    renderer_ = CAnnoOpenGLRenderer::InitWithContext(context);
    if (!renderer_) return 1;
    const port::gfx::Rect pixels = gl_view_->FrameInBackingPixels();
    renderer_->ResizeDrawable(pixels.width, pixels.height);
  }
  if (renderer_->BeginRender() != 0) return 1;
  int32_t result = 0;
  std::set<uint32_t> live_ids;
  for (const auto& [id, layer] : Layers().LayersById()) {
    if (!layer) continue;
    // Hidden and unchanged layers count as live too, so their textures survive; only those of
    // destroyed layers are dropped below.
    live_ids.insert(id);
    // A layer without bitmap has nothing to show.
    if (!layer->IsDirty() || layer->IsHidden() || layer->Target() == nullptr) continue;
    // Results are ORed and the loop goes on, so one failing layer does not keep the others from
    // being updated.
    result |= renderer_->UpdateTexture(id, layer->DeviceContext()->DirtyRect(), layer->Target());
  }
  renderer_->DropTexturesExcept(live_ids);
  // Drawing starts after all uploads and follows the z-order, since each layer blends over those
  // drawn before it.
  for (const auto& [z_order, layer] : Layers().LayersByZOrder()) {
    if (layer == nullptr || layer->IsHidden() || layer->Target() == nullptr) continue;
    result |= renderer_->DrawTexture(layer->LayerId(), layer->GetBounds());
  }
  // The frame is flushed even when a layer failed, but the non-zero result makes the base keep its
  // change flags and present again.
  return renderer_->EndRender() | result;
}

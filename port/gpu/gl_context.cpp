// The surfaceless EGL display (one per process), desktop OpenGL compatibility contexts on it, and
// the framebuffer each context draws into and reads back at a flush.
#define GL_GLEXT_PROTOTYPES 1
#include "port/gpu/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <mutex>
#include <new>

#include "port/tkb/logger.h"

namespace port::gpu::gl {
namespace {

// One EGL display is set up on first use and shared, while each Context owns its EGL context, a
// framebuffer backed by a renderbuffer, and a readback buffer. The usual path is create,
// set_drawable_size, the caller's own OpenGL calls, then flush_drawable, which reads the pixels,
// turns them top-down and passes them to the handler. Until a size is set there is no framebuffer
// and a flush returns false. OpenGL objects are touched only with their context current. The last
// failure text is shared by the process and guarded by a mutex.
constexpr char kLoggerName[] = "PORT";

void warn(const char* caller, const std::string& text) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] %s", caller, text.c_str());
}

// Either `display` is usable or `failure` says why not.
struct DisplayState {
  EGLDisplay display = EGL_NO_DISPLAY;
  std::string failure;
};

// The surfaceless display, initialised once; it lives as long as the process.
const DisplayState& surfaceless_display() {
  // Runs once, even when threads race to it. A failure is kept as well, so later calls do not try
  // again.
  static const DisplayState state = [] {
    DisplayState s;
    // Asking without a display returns the client extensions, or null where EGL does not support
    // that query.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr || std::strstr(extensions, "EGL_MESA_platform_surfaceless") == nullptr) {
      s.failure = "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless)";
      return s;
    }
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display == nullptr) {
      s.failure = "EGL has no eglGetPlatformDisplayEXT";
      return s;
    }
    EGLDisplay display =
        get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
      s.failure = "the surfaceless EGL display cannot be initialised";
      return s;
    }
    const char* display_extensions = eglQueryString(display, EGL_EXTENSIONS);
    // The first extension allows a context without a config, as create() makes it; the second
    // allows it to be current without a surface, as make_current needs.
    if (display_extensions == nullptr ||
        std::strstr(display_extensions, "EGL_KHR_no_config_context") == nullptr ||
        std::strstr(display_extensions, "EGL_KHR_surfaceless_context") == nullptr) {
      s.failure = "the surfaceless EGL display cannot make contexts without surface";
      return s;
    }
    s.display = display;
    return s;
  }();
  return state;
}

std::mutex& failure_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& failure_text() {
  static std::string text;
  return text;
}

void set_failure(const std::string& text) {
  const std::lock_guard<std::mutex> lock(failure_mutex());
  failure_text() = text;
}

}  // namespace

std::unique_ptr<Context> Context::create() {
  const DisplayState& state = surfaceless_display();
  if (state.display == EGL_NO_DISPLAY) {
    warn("gl::Context::create", state.failure);
    set_failure(state.failure);
    return nullptr;
  }
  // The bound API belongs to the calling thread and decides what eglCreateContext makes, so it is
  // bound on each call; EGL's default is OpenGL ES.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    const std::string text = "EGL has no desktop OpenGL";
    warn("gl::Context::create", text);
    set_failure(text);
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  EGLContext egl_context =
      eglCreateContext(state.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (egl_context == EGL_NO_CONTEXT) {
    const std::string text = "EGL made no compatibility context";
    warn("gl::Context::create", text);
    set_failure(text);
    return nullptr;
  }
  std::unique_ptr<Context> context(new (std::nothrow) Context());
  if (!context) {
    // No Context owns the EGL context yet, so it has to be destroyed by hand here.
    eglDestroyContext(state.display, egl_context);
    set_failure("out of memory");
    return nullptr;
  }
  // From here the destructor owns the EGL context. The new context is not current and has no
  // drawable.
  context->context_ = egl_context;
  set_failure("");
  return context;
}

bool Context::is_available() {
  // The probe makes a real context and destroys it at once, so the first call also overwrites what
  // last_failure() returns.
  static const bool available = [] { return create() != nullptr; }();
  return available;
}

std::string Context::last_failure() {
  const std::lock_guard<std::mutex> lock(failure_mutex());
  return failure_text();
}

Context::~Context() {
  const EGLDisplay display = surfaceless_display().display;
  if (context_ == nullptr) return;
  // OpenGL names can be deleted only while their context is current; if EGL refuses, they go with
  // the context.
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE) {
    delete_drawable();
  }
  // A context that is still current is only marked for destruction, so it is released first. The
  // calling thread is left with no current context.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context_);
}

bool Context::make_current() {
  if (eglMakeCurrent(surfaceless_display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) !=
      EGL_TRUE) {
    warn("gl::Context::make_current", "EGL refused to make the context current");
    return false;
  }
  // Without a drawable, drawing goes to no framebuffer at all (and is dropped).
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return true;
}

// Needs the context to be current. The size goes back to 0 x 0 along with the names, so
// set_drawable_size will not mistake a deleted drawable for a matching one.
void Context::delete_drawable() {
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  if (color_buffer_ != 0) glDeleteRenderbuffers(1, &color_buffer_);
  framebuffer_ = 0;
  color_buffer_ = 0;
  width_ = 0;
  height_ = 0;
}

bool Context::set_drawable_size(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxDrawableSide || height > kMaxDrawableSide) {
    warn("gl::Context::set_drawable_size", "refused a drawable size outside 1..16384");
    return false;
  }
  // The same size keeps the drawable and its contents: nothing is cleared and the context is not
  // made current.
  if (width == width_ && height == height_) return true;
  if (!make_current()) return false;
  // The new drawable is built and checked under local names, so a failure leaves the old one
  // whole.
  GLuint framebuffer = 0;
  GLuint color_buffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &color_buffer);
  glBindRenderbuffer(GL_RENDERBUFFER, color_buffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_buffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color_buffer);
    // Deleting the bound framebuffer falls back to binding 0, so the old drawable is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    warn("gl::Context::set_drawable_size", "the framebuffer cannot be made");
    return false;
  }
  // Must come before the assignments below, since it deletes what the fields name and zeroes them.
  // The new framebuffer stays bound.
  delete_drawable();
  framebuffer_ = framebuffer;
  color_buffer_ = color_buffer;
  width_ = width;
  height_ = height;
  // The viewport does not follow the framebuffer's size by itself.
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

bool Context::flush_drawable() {
  if (framebuffer_ == 0 || !make_current()) return false;
  const size_t bytes_per_row = static_cast<size_t>(width_) * 4;
  const size_t size = bytes_per_row * static_cast<size_t>(height_);
  // The buffer is reused while the byte count stays the same: 200 x 100 and 100 x 200 both need
  // 80000 bytes.
  if (size != readback_size_) {
    readback_.reset(new (std::nothrow) uint8_t[size]);
    // Zero after a failed allocation, so the next flush tries again.
    readback_size_ = readback_ ? size : 0;
    if (!readback_) {
      warn("gl::Context::flush_drawable", "out of memory");
      return false;
    }
  }
  glFinish();
  // Drawing code may have changed the packing state; these two calls bring back rows exactly width
  // * 4 bytes apart.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, readback_.get());
  // OpenGL's row 0 is the bottom one; the handler's is the top.
  std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[bytes_per_row]);
  if (!row) return false;
  // Swaps rows from the outside inwards. A height of 5 swaps 0 with 4 and 1 with 3, and leaves row
  // 2 alone.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = readback_.get() + bytes_per_row * static_cast<size_t>(top);
    uint8_t* b = readback_.get() + bytes_per_row * static_cast<size_t>(bottom);
    std::memcpy(row.get(), a, bytes_per_row);
    std::memcpy(a, b, bytes_per_row);
    std::memcpy(b, row.get(), bytes_per_row);
  }
  // The next flush reuses or replaces this buffer, so a handler that keeps the pixels must copy
  // them.
  if (flush_handler_) flush_handler_(readback_.get(), width_, height_, bytes_per_row);
  return true;
}

}  // namespace port::gpu::gl

// An OpenGL context of the platform's kind over Mesa: a desktop OpenGL compatibility context on
// the surfaceless EGL platform, drawing into an offscreen framebuffer (the drawable) whose flush
// hands the drawn pixels to whoever shows them, as an OpenGL layer's flush puts its drawable on
// screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace port::gpu::gl {

// Contexts belong to the thread that uses them (the main thread); each step that draws makes its
// context current first, as on the platform.
class Context {
 public:
  // Told at every flush with the drawable's pixels: premultiplied B, G, R, A, row 0 at the top,
  // `bytes_per_row` apart.
  using FlushHandler =
      std::function<void(const uint8_t* pixels, int width, int height, size_t bytes_per_row)>;

  // A new context, or null (logged) when EGL offers no surfaceless display or no desktop OpenGL
  // context on this machine.
  static std::unique_ptr<Context> create();
  // Whether create() can succeed here: the first answer is kept for the process.
  static bool is_available();
  // Why the last create() failed; empty after a success.
  static std::string last_failure();

  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Makes the context current on the calling thread with its drawable bound as the framebuffer.
  // False (logged) when EGL refuses.
  bool make_current();

  // The drawable's size in pixels: 0 x 0 until set. A new size makes a new drawable, cleared to
  // transparent. False (logged; the old drawable stays) for a side outside 1..kMaxDrawableSide or
  // when the framebuffer cannot be made.
  bool set_drawable_size(int width, int height);
  int drawable_width() const { return width_; }
  int drawable_height() const { return height_; }

  // Finishes the drawing and reads the drawable back into the flush handler. False without
  // drawable or when the context cannot be made current.
  bool flush_drawable();
  void set_flush_handler(FlushHandler handler) { flush_handler_ = std::move(handler); }

  static constexpr int kMaxDrawableSide = 16384;

 private:
  Context() = default;
  void delete_drawable();

  void* context_ = nullptr;  // EGLContext
  uint32_t framebuffer_ = 0;
  uint32_t color_buffer_ = 0;
  int width_ = 0;
  int height_ = 0;
  FlushHandler flush_handler_;
  std::unique_ptr<uint8_t[]> readback_;
  size_t readback_size_ = 0;
};

}  // namespace port::gpu::gl

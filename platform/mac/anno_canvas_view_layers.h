// The layer-backed canvas views of the Metal and OpenGL-layer compositors: CAnnoMetalView, backed
// by a Metal layer that shows the drawables the compositor presents, and CAnnoOpenGLLayerView,
// backed by a CAnnoOpenGLLayer whose OpenGL context the compositor draws with when the layer asks
// its view's delegate to draw. Both show what their layer last put on screen, also when the
// window server redisplays them.
#pragma once

#include <memory>

#include "platform/mac/anno_canvas_view.h"
#include "port/gpu/gl_context.h"
#include "port/gpu/metal_device.h"
#include "port/rt/display_link.h"

class CAnnoMetalView final : public CAnnoCanvasView {
 public:
  // A flipped view backed by a transparent Metal layer of pixel format 80 without device. Null
  // (logged) for a frame the window server refuses.
  static std::shared_ptr<CAnnoMetalView> Create(const port::gfx::Rect& frame);
  // Clears the layer's device.
  ~CAnnoMetalView() override;

  const std::shared_ptr<port::gpu::metal::Device>& device() const { return device_; }
  // Keeps the device and hands it to the layer; nothing when it is the one kept.
  void SetDevice(std::shared_ptr<port::gpu::metal::Device> device);
  // Never null.
  port::gpu::metal::MetalLayer* layer() const { return metal_layer_.get(); }

 private:
  explicit CAnnoMetalView(const port::gfx::Rect& frame);

  std::shared_ptr<port::gpu::metal::MetalLayer> metal_layer_;
  std::shared_ptr<port::gpu::metal::Device> device_;
};

class CAnnoOpenGLLayerView;

// The OpenGL layer: draws asynchronously, that is, at every display frame it asks whether its view
// can draw and, when it can, has the view's delegate draw into its context and flushes the
// context's drawable into the view. Its pixel format and context are made on first request.
class CAnnoOpenGLLayer {
 public:
  explicit CAnnoOpenGLLayer(CAnnoOpenGLLayerView* view);
  ~CAnnoOpenGLLayer();
  CAnnoOpenGLLayer(const CAnnoOpenGLLayer&) = delete;
  CAnnoOpenGLLayer& operator=(const CAnnoOpenGLLayer&) = delete;

  // The pixel attributes asked for (accelerated, no recovery, 24-bit colour, 8-bit alpha, double
  // buffer, offline renderers allowed); kept once made.
  struct PixelFormat {
    int color_size = 24;
    int alpha_size = 8;
    bool double_buffer = true;
  };
  const PixelFormat* OpenGLPixelFormat();
  // The context, made on first request; null (logged) when OpenGL cannot give one here.
  port::gpu::gl::Context* OpenGLContext();

  // False without a view or without a delegate on the view; otherwise the delegate's answer.
  bool CanDrawInOpenGLContext() const;
  // Main thread only (elsewhere nothing): makes the context current, has the view's delegate draw
  // into it and flushes it.
  void DrawInOpenGLContext();
  // What a display frame does: draws when the view can.
  void OnDisplayFrame();

  bool IsAsynchronous() const { return asynchronous_; }
  // Asynchronous layers are asked at every display frame while the view is in a window.
  void SetAsynchronous(bool asynchronous);
  double ContentsScale() const { return contents_scale_; }
  void SetContentsScale(double scale) { contents_scale_ = scale; }
  // Lets go of the pixel format and the context.
  void CleanUp();

 private:
  CAnnoOpenGLLayerView* view_;  // not owned: the view owns the layer
  std::optional<PixelFormat> pixel_format_;
  std::unique_ptr<port::gpu::gl::Context> context_;
  bool asynchronous_ = false;
  double contents_scale_ = 1;
  port::rt::DisplayLink frames_;
};

class CAnnoOpenGLLayerView final : public CAnnoCanvasView {
 public:
  // A flipped view backed by a transparent asynchronous OpenGL layer. Null (logged) for a frame
  // the window server refuses.
  static std::shared_ptr<CAnnoOpenGLLayerView> Create(const port::gfx::Rect& frame);
  // Cleans the layer up.
  ~CAnnoOpenGLLayerView() override;

  // Never null.
  CAnnoOpenGLLayer* layer() const { return opengl_layer_.get(); }
  // The frame in backing pixels (points times the backing scale factor).
  port::gfx::Rect FrameInBackingPixels() const;
  // The layer's contents scale follows the window's backing scale.
  void ViewDidChangeBackingProperties();
  void view_did_move_to_window() override;

 private:
  friend class CAnnoOpenGLLayer;
  explicit CAnnoOpenGLLayerView(const port::gfx::Rect& frame);
  // The layer flushed its drawable: show those pixels.
  void ShowDrawable(const uint8_t* pixels, int width, int height, size_t bytes_per_row);

  std::unique_ptr<CAnnoOpenGLLayer> opengl_layer_;
};

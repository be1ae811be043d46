// The Metal-layer and OpenGL-layer canvas views and the OpenGL layer: their layers' set-up, the
// device hand-over, the display frames of the asynchronous OpenGL layer, and the contents each
// layer puts on screen.
#include "platform/mac/anno_canvas_view_layers.h"

#include <cmath>
#include <new>

#include "engine/anno_log.h"
#include "port/rt/main_queue.h"
#include "port/ui/window.h"

namespace {

// A main queue that is not attached counts as being on the main thread, so drawing is not held
// back then.
bool OnMainThread() {
  const port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  return !queue.is_attached() || queue.is_main_thread();
}

}  // namespace

// ---- Metal view ---------------------------------------------------------------------------------

CAnnoMetalView::CAnnoMetalView(const port::gfx::Rect& frame)
    : CAnnoCanvasView(frame), metal_layer_(port::gpu::metal::MetalLayer::create()) {
  metal_layer_->set_opaque(false);
  metal_layer_->set_device(nullptr);
  // Four bytes a pixel in the order B, G, R, A, the layout ShowLayerContents takes, so presented
  // bytes pass on without conversion.
  metal_layer_->set_pixel_format(port::gpu::metal::PixelFormat::kBGRA8Unorm);
  // The layer never reports flipped contents here: its gravity is top-left, which the contents
  // already are (row 0 at the top).
  metal_layer_->set_present_handler([this](const port::gpu::metal::Texture& contents) {
    ShowLayerContents(contents.bytes(), static_cast<int>(contents.width()),
                      static_cast<int>(contents.height()), contents.bytes_per_row());
  });
}

std::shared_ptr<CAnnoMetalView> CAnnoMetalView::Create(const port::gfx::Rect& frame) {
  if (!port::ui::is_acceptable_frame(frame, "CAnnoMetalView::Create")) return nullptr;
  std::shared_ptr<CAnnoMetalView> view(new (std::nothrow) CAnnoMetalView(frame));
  if (!view) {
    ANNO_LOG_ERROR("[CAnnoMetalView::Create] out of memory");
    return nullptr;
  }
  view->SetUpCanvasView();
  return view;
}

CAnnoMetalView::~CAnnoMetalView() {
  // The handler captures this view by plain pointer and the layer is shared, so it is taken off
  // before the view goes; a later present would otherwise call into a destroyed object.
  metal_layer_->set_present_handler(nullptr);
  metal_layer_->set_device(nullptr);
}

void CAnnoMetalView::SetDevice(std::shared_ptr<port::gpu::metal::Device> device) {
  if (device == device_) return;
  device_ = std::move(device);
  // Reads the member because the parameter has been moved from.
  metal_layer_->set_device(device_);
}

// ---- OpenGL layer -------------------------------------------------------------------------------

CAnnoOpenGLLayer::CAnnoOpenGLLayer(CAnnoOpenGLLayerView* view) : view_(view) {
  frames_.set_callback([this] { OnDisplayFrame(); });
  // A view fresh from Create has no window yet, so this only records the wish; the frames start
  // when the view enters one.
  SetAsynchronous(true);
}

CAnnoOpenGLLayer::~CAnnoOpenGLLayer() {
  // Stopped first, so that no frame asks for a context while CleanUp lets it go.
  frames_.stop();
  CleanUp();
}

const CAnnoOpenGLLayer::PixelFormat* CAnnoOpenGLLayer::OpenGLPixelFormat() {
  if (!pixel_format_) pixel_format_ = PixelFormat{};
  return &*pixel_format_;
}

port::gpu::gl::Context* CAnnoOpenGLLayer::OpenGLContext() {
  // A failure is not remembered: the next request, possibly the next display frame, tries and logs
  // again.
  if (!context_) {
    if (OpenGLPixelFormat() == nullptr) return nullptr;
    context_ = port::gpu::gl::Context::create();
    if (!context_) {
      ANNO_LOG_WARNING("[CAnnoOpenGLLayer::OpenGLContext] no OpenGL context: %s",
                       port::gpu::gl::Context::last_failure().c_str());
      return nullptr;
    }
    CAnnoOpenGLLayerView* view = view_;
    context_->set_flush_handler(
        [view](const uint8_t* pixels, int width, int height, size_t bytes_per_row) {
          view->ShowDrawable(pixels, width, height, bytes_per_row);
        });
  }
  return context_.get();
}

bool CAnnoOpenGLLayer::CanDrawInOpenGLContext() const {
  if (view_ == nullptr) return false;
  const std::shared_ptr<CAnnoCanvasViewDelegate> delegate = view_->delegate();
  return delegate && delegate->CanDrawInOpenGLContext();
}

void CAnnoOpenGLLayer::DrawInOpenGLContext() {
  if (!OnMainThread() || view_ == nullptr) return;
  port::gpu::gl::Context* context = OpenGLContext();
  // Which context is current is a per-thread state that other code may have changed, so it is set
  // at each draw.
  if (context == nullptr || !context->make_current()) return;
  if (const std::shared_ptr<CAnnoCanvasViewDelegate> delegate = view_->delegate()) {
    delegate->ViewDrawInGLContext(*view_, context);
  }
  // Reaches the screen through the flush handler: ShowDrawable, then ShowLayerContents. It runs
  // without a delegate too.
  context->flush_drawable();
}

void CAnnoOpenGLLayer::OnDisplayFrame() {
  if (CanDrawInOpenGLContext()) DrawInOpenGLContext();
}

void CAnnoOpenGLLayer::SetAsynchronous(bool asynchronous) {
  asynchronous_ = asynchronous;
  // The flag is kept even without a window, which lets view_did_move_to_window apply it again
  // later.
  if (asynchronous_ && view_ != nullptr && view_->window() != nullptr) {
    frames_.start();
  } else {
    frames_.stop();
  }
}

void CAnnoOpenGLLayer::CleanUp() {
  context_.reset();
  pixel_format_.reset();
}

// ---- OpenGL-layer view --------------------------------------------------------------------------

CAnnoOpenGLLayerView::CAnnoOpenGLLayerView(const port::gfx::Rect& frame)
    : CAnnoCanvasView(frame) {}

std::shared_ptr<CAnnoOpenGLLayerView> CAnnoOpenGLLayerView::Create(const port::gfx::Rect& frame) {
  if (!port::ui::is_acceptable_frame(frame, "CAnnoOpenGLLayerView::Create")) return nullptr;
  std::shared_ptr<CAnnoOpenGLLayerView> view(new (std::nothrow) CAnnoOpenGLLayerView(frame));
  if (!view) {
    ANNO_LOG_ERROR("[CAnnoOpenGLLayerView::Create] out of memory");
    return nullptr;
  }
  view->SetUpCanvasView();
  view->opengl_layer_ = std::make_unique<CAnnoOpenGLLayer>(view.get());
  return view;
}

CAnnoOpenGLLayerView::~CAnnoOpenGLLayerView() {
  // The layer's own destructor cleans up again, which then finds nothing left.
  if (opengl_layer_) opengl_layer_->CleanUp();
}

port::gfx::Rect CAnnoOpenGLLayerView::FrameInBackingPixels() const {
  // The origin scales along with the size: at scale 2, a frame at (10, 20) of 300 by 200 points
  // becomes (20, 40) and 600 by 400.
  const double scale = backing_scale_factor();
  const port::gfx::Rect& f = frame();
  return {f.x * scale, f.y * scale, f.width * scale, f.height * scale};
}

void CAnnoOpenGLLayerView::ViewDidChangeBackingProperties() {
  // Outside a window the last scale is kept.
  if (opengl_layer_ && window() != nullptr) {
    opengl_layer_->SetContentsScale(backing_scale_factor());
  }
}

void CAnnoOpenGLLayerView::view_did_move_to_window() {
  CAnnoCanvasView::view_did_move_to_window();
  if (!opengl_layer_) return;
  // Setting the flag to its own value is no empty step: SetAsynchronous looks at the window again,
  // starting the frames on entry and stopping them on leaving.
  opengl_layer_->SetAsynchronous(opengl_layer_->IsAsynchronous());
  ViewDidChangeBackingProperties();
}

void CAnnoOpenGLLayerView::ShowDrawable(const uint8_t* pixels, int width, int height,
                                        size_t bytes_per_row) {
  // The result is dropped: a drawable that cannot be kept leaves the previous one on show.
  ShowLayerContents(pixels, width, height, bytes_per_row);
}

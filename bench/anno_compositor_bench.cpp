// The cost of one composition cycle of the CoreGraphics compositor on a 1920 x 1080 canvas of four
// layers: with nothing changed, with one 200 x 200 changed area, and with everything changed. The
// changed-area cycle should cost in proportion to the area, not to the canvas.
//
// Then the present of N layers (256 x 256 each, spread over a 1280 x 720 canvas, each with a
// 32 x 32 change) by each kind of compositor: the CoreGraphics one, the Metal one on the software
// device, and the OpenGL-layer one on Mesa (skipped where EGL gives no context). The GPU kinds
// upload the changed rectangles and draw every layer whole, so their cost grows with N.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_canvas_view_layers.h"
#include "port/gpu/gl_context.h"
#include "port/ui/window.h"
#include "render/anno_compositor_cg.h"
#include "render/anno_compositor_gl.h"
#include "render/anno_compositor_metal.h"
#include "render/anno_layer.h"

namespace {

// Times Refresh on compositors attached to a real window and view. One fixture stacks four
// canvas-sized layers under the CoreGraphics compositor; the other spreads a chosen number of
// small layers under a chosen kind. Both refresh once while being built, so the first full paint
// stays out of the timings. A benchmark checks Ready before it touches the compositor, then in the
// timed loop marks the changed rectangles, if it has any, and refreshes. Marking draws no pixels,
// so drawing costs are not measured.
constexpr int kCanvasWidth = 1920;
constexpr int kCanvasHeight = 1080;
constexpr int kLayerCount = 4;
constexpr int kDirtySide = 200;

class Canvas {
 public:
  Canvas() {
    window_ = port::ui::Window::create({0, 0, kCanvasWidth, kCanvasHeight});
    view_ = CAnnoCanvasView::Create({0, 0, kCanvasWidth, kCanvasHeight});
    // Leaving early keeps compositor_ null, which Ready reports; Compositor() must not be called
    // then.
    if (!window_ || !view_ || !window_->set_content_view(view_)) return;
    compositor_ = std::make_unique<CAnnoContextCompositorMac>(nullptr, view_.get());
    for (int i = 0; i < kLayerCount; ++i) {
      // The layers cover the whole canvas at quarter opacity, so none hides the ones below. The
      // colour stays within 24 bits: the fourth layer gets 4 × 0x3060C0 = 0xC18300.
      const tagAnnoLayerDesc desc{{0, 0, kCanvasWidth, kCanvasHeight},
                                  kAnnoPixelFormatBgra,
                                  static_cast<uint32_t>(i),
                                  0x3060C0u * static_cast<uint32_t>(i + 1),
                                  0.25f,
                                  0,
                                  0};
      CAnnoLayer* layer = compositor_->CreateLayer(&desc);
      // A refused layer is left out, so the count falls short and Ready answers false.
      if (layer != nullptr) layers_.push_back(layer);
    }
    compositor_->Refresh();  // the first present paints the whole view
  }

  bool Ready() const { return compositor_ && layers_.size() == kLayerCount; }
  CAnnoContextCompositorMac& Compositor() { return *compositor_; }
  const std::vector<CAnnoLayer*>& Layers() const { return layers_; }

  // Marks the rectangle (layer device pixels) changed, as drawing there would.
  static void Touch(CAnnoLayer& layer, const tagAnnoRect& rect) {
    // Two marks are made: the rectangle joins the context's dirty area, and the layer itself is
    // flagged as changed.
    layer.DeviceContext()->UniteDirtyRect(rect);
    layer.MarkDirty();
  }

 private:
  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<CAnnoCanvasView> view_;
  // Declared after the view so that it is destroyed before it: the compositor was given only a raw
  // pointer to the view.
  std::unique_ptr<CAnnoContextCompositorMac> compositor_;
  std::vector<CAnnoLayer*> layers_;
};

void BM_CompositorRefreshNothingChanged(benchmark::State& state) {
  Canvas canvas;
  if (!canvas.Ready()) return state.SkipWithError("no canvas");
  for (auto _ : state) benchmark::DoNotOptimize(canvas.Compositor().Refresh());
}
BENCHMARK(BM_CompositorRefreshNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_CompositorRefreshOneDirtyArea(benchmark::State& state) {
  Canvas canvas;
  if (!canvas.Ready()) return state.SkipWithError("no canvas");
  const tagAnnoRect area{800, 400, 800 + kDirtySide, 400 + kDirtySide};
  for (auto _ : state) {
    // The second of the four layers by z-order, so the area has one layer beneath it and two
    // above.
    Canvas::Touch(*canvas.Layers()[1], area);
    benchmark::DoNotOptimize(canvas.Compositor().Refresh());
  }
  // Items are pixels: 40,000 here against 2,073,600 when everything is dirty. If cost follows
  // area, the two item rates come out close.
  state.SetItemsProcessed(state.iterations() * kDirtySide * kDirtySide);
}
BENCHMARK(BM_CompositorRefreshOneDirtyArea)->Unit(benchmark::kMicrosecond);

void BM_CompositorRefreshEverythingDirty(benchmark::State& state) {
  Canvas canvas;
  if (!canvas.Ready()) return state.SkipWithError("no canvas");
  const tagAnnoRect whole{0, 0, kCanvasWidth, kCanvasHeight};
  for (auto _ : state) {
    for (CAnnoLayer* layer : canvas.Layers()) Canvas::Touch(*layer, whole);
    benchmark::DoNotOptimize(canvas.Compositor().Refresh());
  }
  // Canvas pixels are counted once, although four layers of that size are marked.
  state.SetItemsProcessed(state.iterations() * kCanvasWidth * kCanvasHeight);
}
BENCHMARK(BM_CompositorRefreshEverythingDirty)->Unit(benchmark::kMicrosecond);

// ---- The present of N layers, by kind ---------------------------------------------------------

constexpr int kManyCanvasWidth = 1280;
constexpr int kManyCanvasHeight = 720;
constexpr int kManyLayerSide = 256;
constexpr int kManyDirtySide = 32;

enum class Kind { kCoreGraphics, kMetal, kOpenGL };

class ManyLayerCanvas {
 public:
  ManyLayerCanvas(Kind kind, int layer_count) {
    window_ = port::ui::Window::create({0, 0, kManyCanvasWidth, kManyCanvasHeight});
    const port::gfx::Rect frame{0, 0, kManyCanvasWidth, kManyCanvasHeight};
    // The view class has to match the compositor made in the second switch, so a new kind needs a
    // case in both.
    switch (kind) {
      case Kind::kCoreGraphics:
        view_ = CAnnoCanvasView::Create(frame);
        break;
      case Kind::kMetal:
        view_ = CAnnoMetalView::Create(frame);
        break;
      case Kind::kOpenGL:
        view_ = CAnnoOpenGLLayerView::Create(frame);
        break;
    }
    if (!window_ || !view_ || !window_->set_content_view(view_)) return;
    switch (kind) {
      case Kind::kCoreGraphics:
        compositor_ = std::make_unique<CAnnoContextCompositorMac>(nullptr, view_.get());
        break;
      case Kind::kMetal:
        compositor_ = std::make_unique<CAnnoCompositorMetal>(nullptr, view_.get());
        break;
      case Kind::kOpenGL:
        compositor_ = std::make_unique<CAnnoOpenGLLayerCompositorMac>(nullptr, view_.get());
        break;
    }
    // Either failure drops the compositor, and Ready then answers false for any layer count.
    if (compositor_->Start() != 0 ||
        compositor_->Resize(AnnoPackSize(kManyCanvasWidth, kManyCanvasHeight)) != 0) {
      compositor_.reset();
      return;
    }
    // (1280 − 256) / 16 = 64 columns, spaced 16 pixels apart. The largest x is 63 × 16 = 1008, so
    // a layer's right edge reaches 1264 at most and stays on the canvas.
    const int columns = (kManyCanvasWidth - kManyLayerSide) / 16;
    for (int i = 0; i < layer_count; ++i) {
      const float x = static_cast<float>((i * 37) % columns * 16);
      // (720 − 256) / 16 = 29 rows, so y is at most 448 and the bottom edge 704. Layer 1 lands at
      // x = 37 × 16 = 592 and y = 53 % 29 × 16 = 384.
      const float y = static_cast<float>((i * 53) % ((kManyCanvasHeight - kManyLayerSide) / 16) * 16);
      const tagAnnoLayerDesc desc{{x, y, x + kManyLayerSide, y + kManyLayerSide},
                                  kAnnoPixelFormatBgra,
                                  static_cast<uint32_t>(i),
                                  0x3060C0u * static_cast<uint32_t>(i % 5 + 1),
                                  0.25f,
                                  0,
                                  0};
      CAnnoLayer* layer = compositor_->CreateLayer(&desc);
      if (layer != nullptr) layers_.push_back(layer);
    }
    if (compositor_->Refresh() != 0) compositor_.reset();  // the first uploads are whole
  }
  ~ManyLayerCanvas() {
    // The pointer is null when construction gave up, and then there is nothing to stop.
    if (compositor_) compositor_->Stop();
    compositor_.reset();  // before the view it presents into
  }

  bool Ready(int layer_count) const {
    return compositor_ && static_cast<int>(layers_.size()) == layer_count;
  }
  CAnnoCompositor& Compositor() { return *compositor_; }
  const std::vector<CAnnoLayer*>& Layers() const { return layers_; }

 private:
  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<CAnnoCanvasView> view_;
  std::unique_ptr<CAnnoCompositor> compositor_;
  std::vector<CAnnoLayer*> layers_;
};

void PresentManyLayers(benchmark::State& state, Kind kind) {
  // Asked before the canvas is built, so an unavailable OpenGL shows as a skip with its own
  // reason.
  if (kind == Kind::kOpenGL && !port::gpu::gl::Context::is_available()) {
    return state.SkipWithError("EGL gives no OpenGL context here");
  }
  const int layer_count = static_cast<int>(state.range(0));
  ManyLayerCanvas canvas(kind, layer_count);
  if (!canvas.Ready(layer_count)) return state.SkipWithError("no canvas");
  // In the layer's own pixels: 100 to 132 both ways, well inside 256. The same rectangle is marked
  // in each layer, but it falls on different parts of the canvas.
  const tagAnnoRect area{100, 100, 100 + kManyDirtySide, 100 + kManyDirtySide};
  for (auto _ : state) {
    for (CAnnoLayer* layer : canvas.Layers()) Canvas::Touch(*layer, area);
    benchmark::DoNotOptimize(canvas.Compositor().Refresh());
  }
  // Items are layers, so a steady item rate from 1 to 64 layers means the time grows in proportion
  // to their number.
  state.SetItemsProcessed(state.iterations() * layer_count);
}

void BM_PresentLayersCoreGraphics(benchmark::State& state) {
  PresentManyLayers(state, Kind::kCoreGraphics);
}
void BM_PresentLayersMetal(benchmark::State& state) { PresentManyLayers(state, Kind::kMetal); }
void BM_PresentLayersOpenGL(benchmark::State& state) { PresentManyLayers(state, Kind::kOpenGL); }
BENCHMARK(BM_PresentLayersCoreGraphics)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentLayersMetal)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentLayersOpenGL)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

// The cost of one composition cycle of the CoreGraphics compositor on a 1920 x 1080 canvas of four
// layers: with nothing changed, with one 200 x 200 changed area, and with everything changed. The
// changed-area cycle should cost in proportion to the area, not to the canvas.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/mac/anno_canvas_view.h"
#include "port/ui/window.h"
#include "render/anno_compositor_cg.h"
#include "render/anno_layer.h"

namespace {

constexpr int kCanvasWidth = 1920;
constexpr int kCanvasHeight = 1080;
constexpr int kLayerCount = 4;
constexpr int kDirtySide = 200;

class Canvas {
 public:
  Canvas() {
    window_ = port::ui::Window::create({0, 0, kCanvasWidth, kCanvasHeight});
    view_ = CAnnoCanvasView::Create({0, 0, kCanvasWidth, kCanvasHeight});
    if (!window_ || !view_ || !window_->set_content_view(view_)) return;
    compositor_ = std::make_unique<CAnnoContextCompositorMac>(nullptr, view_.get());
    for (int i = 0; i < kLayerCount; ++i) {
      const tagAnnoLayerDesc desc{{0, 0, kCanvasWidth, kCanvasHeight},
                                  kAnnoPixelFormatBgra,
                                  static_cast<uint32_t>(i),
                                  0x3060C0u * static_cast<uint32_t>(i + 1),
                                  0.25f,
                                  0,
                                  0};
      CAnnoLayer* layer = compositor_->CreateLayer(&desc);
      if (layer != nullptr) layers_.push_back(layer);
    }
    compositor_->Refresh();  // the first present paints the whole view
  }

  bool Ready() const { return compositor_ && layers_.size() == kLayerCount; }
  CAnnoContextCompositorMac& Compositor() { return *compositor_; }
  const std::vector<CAnnoLayer*>& Layers() const { return layers_; }

  // Marks the rectangle (layer device pixels) changed, as drawing there would.
  static void Touch(CAnnoLayer& layer, const tagAnnoRect& rect) {
    layer.DeviceContext()->UniteDirtyRect(rect);
    layer.MarkDirty();
  }

 private:
  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<CAnnoCanvasView> view_;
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
    Canvas::Touch(*canvas.Layers()[1], area);
    benchmark::DoNotOptimize(canvas.Compositor().Refresh());
  }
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
  state.SetItemsProcessed(state.iterations() * kCanvasWidth * kCanvasHeight);
}
BENCHMARK(BM_CompositorRefreshEverythingDirty)->Unit(benchmark::kMicrosecond);

}  // namespace

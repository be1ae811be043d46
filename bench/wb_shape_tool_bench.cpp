// The cost of one preview move of a whiteboard path shape tool on a 1920 x 1080 feedback layer:
// the whole layer cleared, then the shape's outline filled and stroked into the drag rectangle.
// Goal: under 2 ms, an eighth of a 60 Hz frame. The clear alone is timed beside it to show its
// share of the move.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool.h"
#include "anno/tools/anno_tool_message.h"
#include "engine/anno_app_settings.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "whiteboard/tools/dc_tool_path_auto_shape.h"

namespace {

constexpr int32_t kLayerWidth = 1920;
constexpr int32_t kLayerHeight = 1080;
// The drag alternates between two corners so that every move is a new point.
constexpr tagAnnoPoint kAnchor{400, 200};
constexpr tagAnnoPoint kCornerA{1400, 800};
constexpr tagAnnoPoint kCornerB{1401, 801};

// The owner as the whiteboard view is to a shape tool during a drag: it lends the feedback layer
// and hears the drawing state and pointer positions.
class CFeedbackOwner final : public CAnnoCmdObserver {
 public:
  CFeedbackOwner()
      : layer_(CAnnoLayer::Create(nullptr, nullptr,
                                  {{0, 0, kLayerWidth, kLayerHeight},
                                   kAnnoPixelFormatBgra,
                                   kAnnoFeedbackLayer,
                                   0,
                                   0.0f,
                                   0,
                                   0})) {}

  bool Ready() const { return layer_ != nullptr; }

  uint32_t OnCmd(uint32_t /*command*/, void* /*parameter*/, bool& /*handled*/) override {
    return 0;
  }
  uint32_t OnNotify(uint32_t /*code*/, uint32_t /*parameter*/, uintptr_t /*value*/) override {
    return 0;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t /*object_type*/) override { return nullptr; }
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc& /*desc*/) override { return nullptr; }
  void* GetWindowHandle() override { return nullptr; }
  tagAnnoWindow GetViewTransform() override { return {}; }
  CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t /*layer_id*/) override {
    return layer_number == kAnnoFeedbackLayer ? layer_.get() : nullptr;
  }
  CAnnoNameTag* GetNameTag(uint32_t /*user_id*/) override { return nullptr; }
  void DocToView(tagAnnoPoint& /*point*/) override {}
  void ViewToDoc(tagAnnoPoint& /*point*/) override {}

 private:
  std::unique_ptr<CAnnoLayer> layer_;
};

uint32_t Send(CAnnoTool& tool, uint32_t message, const tagAnnoPoint& point) {
  bool handled = false;
  return tool.HandleMouseEvent({message, 0, AnnoPackMessagePoint(point.x, point.y)}, handled);
}

// A filled and stroked preview: the heaviest a drag draws.
void FillPreview(CAnnoTool& tool) {
  tagAnnoToolFormat format = tool.Format();
  format.fill.kind = 1;
  format.fill.color_fill.color = 0x99EBFF;
  format.fill.color_fill.alpha = 1.0f;
  tool.SetFormat(tool.SizeRect(), format);
}

template <typename Tool>
void BM_PathShapePreviewMove(benchmark::State& state) {
  CAnnoAppSettings settings;
  settings.mode = kAnnoModeWhiteboard;
  CFeedbackOwner owner;
  if (!owner.Ready()) return state.SkipWithError("no feedback layer");
  Tool tool(&settings);
  tool.SetOwner(&owner);
  tool.UpdateCursor();
  tool.InitFormat();
  tool.InitFlags();
  FillPreview(tool);
  Send(tool, kAnnoMsgLButtonDown, kAnchor);
  uint32_t results = 0;
  bool at_a = false;
  for (auto _ : state) {
    at_a = !at_a;
    results |= Send(tool, kAnnoMsgMouseMove, at_a ? kCornerA : kCornerB);
  }
  if (results != 0) state.SkipWithError("a move failed");
  state.SetItemsProcessed(state.iterations());
}

// The first step of every preview move on its own.
void BM_FeedbackLayerClear(benchmark::State& state) {
  CFeedbackOwner owner;
  if (!owner.Ready()) return state.SkipWithError("no feedback layer");
  uint32_t results = 0;
  for (auto _ : state) results |= CAnnoTool::ClearFeedbackLayer(&owner);
  if (results != 0) state.SkipWithError("a clear failed");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_PathShapePreviewMove, CDCToolPathAutoEllipse)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PathShapePreviewMove, CDCToolPathAutoRoundedRectangle)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PathShapePreviewMove, CDCToolPathAutoNotEqual)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedbackLayerClear)->Unit(benchmark::kMicrosecond);

}  // namespace

// The cost of one preview move of a whiteboard path shape tool on a 1920 x 1080 feedback layer:
// the whole layer cleared, then the shape's outline filled and stroked into the drag rectangle.
// Goal: under 2 ms, an eighth of a 60 Hz frame. A move that only clears, and the clear call alone,
// are timed beside it to show the clear's share of the move.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "anno/tools/anno_tool.h"
#include "anno/tools/anno_tool_message.h"
#include "bench/anno_feedback_owner_bench.h"
#include "engine/anno_app_settings.h"
#include "whiteboard/tools/dc_tool_path_auto_shape.h"

namespace {

// The drag alternates between two corners so that every move is a new point.
constexpr tagAnnoPoint kAnchor{400, 200};
constexpr tagAnnoPoint kCornerA{1400, 800};
constexpr tagAnnoPoint kCornerB{1401, 801};

using anno_bench::CFeedbackOwner;

uint32_t Send(CAnnoTool& tool, uint32_t message, const tagAnnoPoint& point) {
  bool handled = false;
  return tool.HandleMouseEvent({message, 0, AnnoPackMessagePoint(point.x, point.y)}, handled);
}

enum class Preview { kFilledAndStroked, kNothing };

// A filled and stroked preview is the heaviest a drag draws; with neither the move only clears.
void SetPreview(CAnnoTool& tool, Preview preview) {
  tagAnnoToolFormat format = tool.Format();
  format.fill.kind = preview == Preview::kFilledAndStroked ? 1 : 0;
  format.line.kind = preview == Preview::kFilledAndStroked ? 1 : 0;
  format.fill.color_fill.color = 0x99EBFF;
  format.fill.color_fill.alpha = 1.0f;
  tool.SetFormat(tool.SizeRect(), format);
}

template <typename Tool, Preview kPreview = Preview::kFilledAndStroked>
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
  SetPreview(tool, kPreview);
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

// The layer's clear call on its own (the clear may be left to the next drawing).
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
// A move that clears the layer and draws nothing: the clear's share of a move.
BENCHMARK_TEMPLATE(BM_PathShapePreviewMove, CDCToolPathAutoEllipse, Preview::kNothing)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedbackLayerClear)->Unit(benchmark::kMicrosecond);

}  // namespace

// The cost of one whiteboard pen move through the tool's mouse messages (the point appended, the
// renderer's newest piece drawn on the 1920 x 1080 feedback layer, the draw session ended) at the
// 10th and at the 7000th point of a stroke, measured as the classic pens' moves are.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/pen_move_bench.h"
#include "engine/anno_app_settings.h"
#include "whiteboard/tools/dc_tool_pens.h"

namespace {

using pen_move_bench::CFeedbackOwner;
using pen_move_bench::kMovesAtLongStroke;
using pen_move_bench::kMovesAtShortStroke;
using pen_move_bench::TimeMoveAt;

constexpr uint32_t kWhiteboardMode = 2;

enum class PenKind { kScribble, kSmoothPen, kFadePen };

std::unique_ptr<CDCToolScribble> MakePen(PenKind kind, const CAnnoAppSettings& settings) {
  switch (kind) {
    case PenKind::kSmoothPen:
      return std::make_unique<CDCToolSmoothPen>(&settings);
    case PenKind::kFadePen:
      return std::make_unique<CDCToolFadePen>(&settings);
    case PenKind::kScribble:
      break;
  }
  return std::make_unique<CDCToolScribble>(&settings);
}

void BM_WhiteboardPenMove(benchmark::State& state, PenKind kind, int32_t point_number) {
  CAnnoAppSettings settings;
  settings.mode = kWhiteboardMode;
  settings.sharer = 0;  // the feedback stays on the layer
  CFeedbackOwner owner;  // makes no drawable: the releases between runs commit nothing
  if (!owner.Ready()) return state.SkipWithError("no feedback layer");
  std::unique_ptr<CDCToolScribble> pen = MakePen(kind, settings);
  pen->SetOwner(&owner);
  pen->UpdateCursor();
  pen->InitFormat();
  pen->InitFlags();
  TimeMoveAt(state, *pen, point_number);
}

PEN_MOVE_BENCH(BM_WhiteboardPenMove, wb_scribble_point_10, PenKind::kScribble, 10,
               kMovesAtShortStroke);
PEN_MOVE_BENCH(BM_WhiteboardPenMove, wb_scribble_point_7000, PenKind::kScribble, 7000,
               kMovesAtLongStroke);
PEN_MOVE_BENCH(BM_WhiteboardPenMove, wb_smooth_pen_point_10, PenKind::kSmoothPen, 10,
               kMovesAtShortStroke);
PEN_MOVE_BENCH(BM_WhiteboardPenMove, wb_smooth_pen_point_7000, PenKind::kSmoothPen, 7000,
               kMovesAtLongStroke);
PEN_MOVE_BENCH(BM_WhiteboardPenMove, wb_fade_pen_point_10, PenKind::kFadePen, 10,
               kMovesAtShortStroke);
PEN_MOVE_BENCH(BM_WhiteboardPenMove, wb_fade_pen_point_7000, PenKind::kFadePen, 7000,
               kMovesAtLongStroke);

}  // namespace
